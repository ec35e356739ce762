#include "kf/soap/arrays.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/xmlcomposer.h"
#include "kf/soap/calldeadline.h"
#include "kf/soap/messages.h"
#include "kf/soap/runtimeaccess.h"
#include "kf/soap/text.h"
#include "kf/soap/xmlcontent.h"

namespace kf::soap {
namespace {

using easysoap::SOAPException;
using easysoap::SOAPParameter;
using easysoap::SOAPQName;

// A declared size may leave gaps for offset and positions, but not so many that one short
// response makes the script array hold a great many empty items.
constexpr std::uint64_t kMaxDeclaredGap = std::uint64_t{1} << 16;

struct ArrayInfoHold {
    rt::RuntimeContext* runtime;
    rt::ArrayInfo* info;
    ~ArrayInfoHold() {
        if (info)
            runtime->ReleaseArrayInfo(info);
    }
};

// "[" digits "]" at the end of the text (the last "["). Empty brackets give `empty`;
// nothing for any other text.
struct Bracket {
    bool empty = false;
    std::uint64_t value = 0;
};
std::optional<Bracket> ReadBracket(std::string_view text) {
    const std::size_t open = text.rfind('[');
    if (open == std::string_view::npos || text.size() < open + 2 || text.back() != ']')
        return std::nullopt;
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    Bracket b;
    if (digits.empty()) {
        b.empty = true;
        return b;
    }
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        b.value = b.value * 10 + static_cast<std::uint64_t>(c - '0');
        if (b.value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return b;
}

// The attribute's text. The parser has already resolved a prefix into the namespace, so what
// is left is the text after the prefix, which holds the brackets.
std::string AttributeText(const SOAPQName& value) {
    return value.name;
}

const SOAPQName* EncodingAttribute(const SOAPParameter& element, const char* name) {
    return element.GetAttribute(name, easysoap::kSoapEncNs);
}

[[noreturn]] void InvalidTag(const char* name, const SOAPQName& value) {
    throw SOAPException(FormattedMessage("Invalid value for array encoding tag '%s': %s", name,
                                         AttributeText(value).c_str()));
}

rt::ArrayHandle TargetArray(MarshalContext& c, rt::ValueType itemType) {
    // A fresh array: a longer array passed in must not keep stale items after the received ones.
    const rt::ArrayHandle array = c.runtime->NewUnboundedArray(itemType);
    if (array == rt::kNoHandle)
        throw SOAPException("Can't map the XML data type: " + ToUtf8(c.typeName));
    c.slot.isNull = false;
    c.slot.isArray = true;
    c.slot.type = itemType;
    c.slot.data.handle = array;
    return array;
}

} // namespace

void ReserveItems(rt::RuntimeContext* runtime, rt::ArrayHandle array, std::size_t count) {
    if (count == 0 || count > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return;
    const auto last = static_cast<std::int32_t>(count);
    runtime->SetArrayItemNull(array, &last);
}

ArrayElementName ResolveArrayElementName(rt::RuntimeContext* runtime, rt::ObjectHandle proxy,
                                         std::u16string_view elementName) {
    ArrayElementName result;
    result.local = LocalPart(elementName);
    if (elementName.find(u':') != std::u16string_view::npos) {
        result.ns = PrefixNamespace(runtime, proxy, elementName);
        return result;
    }
    const rt::ClassHandle cls = runtime->GetClass(proxy);
    for (const char16_t* name : {u"kf__schematargetnamespace", u"kf__targetnamespace"}) {
        if (cls != rt::kNoHandle && runtime->GetFieldId(cls, name) != rt::kNoField) {
            result.ns = StringField(runtime, proxy, name).value_or(u"");
            break;
        }
    }
    return result;
}

void RefuseBoundedArray(rt::RuntimeContext* runtime, const ValueSlot& slot, const char* message) {
    if (slot.isNull || slot.data.handle == rt::kNoHandle)
        return;
    ArrayInfoHold hold{runtime, runtime->GetArrayInfo(slot.data.handle)};
    if (hold.info && hold.info->kind == rt::ArrayKind::Bounded)
        throw SOAPException(message);
}

std::uint32_t ArrayLength(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    if (slot.isNull || slot.data.handle == rt::kNoHandle)
        return 0;
    return runtime->GetArrayLength(slot.data.handle);
}

void MarkEncodedArray(SOAPParameter& element, std::string_view itemType,
                      std::string_view itemTypeNs, std::size_t count) {
    element.ClearValue();
    element.AddAttribute(SOAPQName("type", easysoap::kXsiNs)).Set("Array", easysoap::kSoapEncNs);
    element.AddAttribute(SOAPQName("arrayType", easysoap::kSoapEncNs))
        .Set(std::string(itemType) + "[" + std::to_string(count) + "]", itemTypeNs);
    element.SetIsStruct();
}

namespace {

// What an encoded array declares, checked against the number of its items: its size and where
// the items begin; nothing for a nil array.
struct EncodedLayout {
    std::uint64_t size = 0, offset = 0;
};
std::optional<EncodedLayout> ReadEncodedLayout(const SOAPParameter& element, std::size_t found) {
    if (element.GetAttribute("nil", easysoap::kXsiNs)) {
        if (found != 0)
            throw SOAPException("Got xsi:nil attribute on array but parameter has values..");
        return std::nullopt;
    }
    EncodedLayout layout;
    layout.size = found;
    if (const SOAPQName* arrayType = EncodingAttribute(element, "arrayType")) {
        const auto b = ReadBracket(AttributeText(*arrayType));
        if (!b || (!b->empty && b->value > found + kMaxDeclaredGap))
            InvalidTag("arrayType", *arrayType);
        if (!b->empty)
            layout.size = b->value;
    }
    if (layout.size < found) {
        throw SOAPException(FormattedMessage(
            "Error de-serializing array.  Too many values in array.  Array specified %u, found %u.",
            static_cast<unsigned>(layout.size), static_cast<unsigned>(found)));
    }
    if (const SOAPQName* offset = EncodingAttribute(element, "offset")) {
        const auto b = ReadBracket(AttributeText(*offset));
        if (!b || b->empty)
            InvalidTag("offset", *offset);
        layout.offset = b->value;
    }
    // Items of a block have no position: they follow the offset one by one.
    if (element.HasItemBlock() && found > 0 && layout.offset + found > layout.size) {
        throw SOAPException(FormattedMessage(
            "Error decoding array, position out of range. "
            "Current size: [%d], requested position: [%d]",
            static_cast<int>(layout.size), static_cast<int>(std::max(layout.size, layout.offset))));
    }
    return layout;
}

} // namespace

std::vector<DecodedItem> ReadEncodedArrayItems(const SOAPParameter& element,
                                               std::u16string_view itemType) {
    // Items held as a block of texts are read from it, without elements made for them.
    const std::optional<EncodedLayout> layout = ReadEncodedLayout(element, element.ItemCount());
    if (!layout)
        return {};
    const std::uint64_t size = layout->size;
    std::uint64_t current = layout->offset;
    std::vector<DecodedItem> items(static_cast<std::size_t>(size));
    if (element.HasItemBlock()) {
        element.ForEachItemText(
            [&](std::string_view text) { items[static_cast<std::size_t>(current++)].text = text; });
        return items;
    }
    for (const auto& child : element.GetArray()) {
        if (const SOAPQName* position = EncodingAttribute(*child, "position")) {
            const auto b = ReadBracket(AttributeText(*position));
            if (!b || b->empty)
                InvalidTag("position", *position);
            if (b->value < current) {
                throw SOAPException(FormattedMessage(
                    "Error decoding array, position attribute cannot point to a "
                    "previous element. Current position: [%d], next position: [%d]",
                    static_cast<int>(current), static_cast<int>(b->value)));
            }
            current = b->value;
        }
        // Also an offset that pushes the children past the declared size.
        if (current >= size) {
            throw SOAPException(FormattedMessage("Error decoding array, position out of range. "
                                                 "Current size: [%d], requested position: [%d]",
                                                 static_cast<int>(size),
                                                 static_cast<int>(current)));
        }
        DecodedItem& item = items[static_cast<std::size_t>(current)];
        item.null = child->IsNull();
        if (!item.null) {
            RequireSimpleValue(*child, itemType);
            item.text = child->GetString();
        }
        ++current;
    }
    return items;
}

void EncodeSoapArray(MarshalContext& c, const RowMatch& match) {
    RefuseBoundedArray(c.runtime, c.slot, kBoundedArrayMessage);
    const std::uint32_t count = ArrayLength(c.runtime, c.slot);
    const std::string name =
        ToUtf8(ResolveArrayElementName(c.runtime, c.proxy, c.elementName).local);
    // Every item is converted (range checks included) before the element changes: the items
    // are held apart until then. Plain items after the first go into one block of texts: a
    // large array would otherwise make an element per item only to write it and free it.
    SOAPParameter items;
    const SOAPParameter like(name);
    std::string text;
    for (std::uint32_t i = 1; i <= count; ++i) {
        const ValueSlot item = CopyArrayItem(c.runtime, c.slot.data.handle,
                                             static_cast<std::int32_t>(i), match.row->type);
        if (item.isNull) {
            items.AddParameter(name).SetNull(true);
            continue;
        }
        RowTextInto(*match.row, c.runtime, item, text);
        if (items.TakesItem(like))
            items.AppendItemText(like, text);
        else
            items.AddParameter(name).SetValue(text);
    }
    MarkEncodedArray(c.element, ToUtf8(match.row->localName), ToUtf8(match.ns), count);
    c.element.TakeChildren(items);
}

void DecodeSoapArray(MarshalContext& c, const XmlTypeRow& row) {
    RefuseBoundedArray(c.runtime, c.slot, kBoundedArrayMessage);
    if (c.element.HasItemBlock()) {
        // Plain items straight from the block into the script array; the gaps the declared
        // offset and size leave around them are empty texts, as in the list of items.
        const EncodedLayout layout = *ReadEncodedLayout(c.element, c.element.ItemCount());
        const rt::ArrayHandle array = TargetArray(c, row.type);
        ReserveItems(c.runtime, array, static_cast<std::size_t>(layout.size));
        std::int32_t index = 1;
        const auto write = [&](std::string_view text) {
            CheckCallDeadline(index);
            ValueSlot value;
            value.type = row.type;
            row.fromText(c.runtime, text, value);
            WriteArrayItem(c.runtime, array, index++, value);
        };
        for (std::uint64_t i = 0; i < layout.offset; ++i)
            write({});
        std::as_const(c.element).ForEachItemText(write);
        while (static_cast<std::uint64_t>(index) <= layout.size)
            write({});
        return;
    }
    const std::vector<DecodedItem> items = ReadEncodedArrayItems(c.element, c.typeName);
    const rt::ArrayHandle array = TargetArray(c, row.type);
    ReserveItems(c.runtime, array, items.size());
    std::int32_t index = 1;
    for (const DecodedItem& item : items) {
        CheckCallDeadline(index);
        ValueSlot value;
        value.type = row.type;
        if (item.null)
            value.isNull = true;
        else
            row.fromText(c.runtime, item.text, value);
        WriteArrayItem(c.runtime, array, index++, value);
    }
}

void EncodeLiteralArray(MarshalContext& c, const RowMatch& match) {
    RefuseBoundedArray(c.runtime, c.slot, kBoundedArrayMessage);
    const std::uint32_t count = ArrayLength(c.runtime, c.slot);
    const ArrayElementName name = ResolveArrayElementName(c.runtime, c.proxy, c.elementName);
    const std::string local = ToUtf8(name.local), ns = ToUtf8(name.ns);
    for (std::uint32_t i = 1; i <= count; ++i) {
        ValueSlot item = CopyArrayItem(c.runtime, c.slot.data.handle, static_cast<std::int32_t>(i),
                                       match.row->type);
        SOAPParameter& child = c.element.AddParameter("item");
        child.SetName(local, ns);
        MarshalContext itemContext{child, c.runtime, c.proxy, c.typeName, item};
        EncodeScalar(itemContext, match);
    }
}

void DecodeLiteralArray(MarshalContext& c, const XmlTypeRow& row) {
    RefuseBoundedArray(c.runtime, c.slot, kBoundedArrayMessage);
    const rt::ArrayHandle array = TargetArray(c, row.type);
    ReserveItems(c.runtime, array, c.element.ItemCount());
    std::int32_t index = 1;
    if (c.element.HasItemBlock()) {
        // Plain items: a text each, never nil nor compound.
        std::as_const(c.element).ForEachItemText([&](std::string_view text) {
            CheckCallDeadline(index);
            ValueSlot item;
            item.type = row.type;
            row.fromText(c.runtime, text, item);
            WriteArrayItem(c.runtime, array, index++, item);
        });
        return;
    }
    for (auto& child : c.element.GetArray()) {
        CheckCallDeadline(index);
        ValueSlot item;
        item.type = row.type;
        MarshalContext itemContext{*child, c.runtime, c.proxy, c.typeName, item};
        DecodeScalar(itemContext, row);
        WriteArrayItem(c.runtime, array, index++, item);
    }
}

} // namespace kf::soap
