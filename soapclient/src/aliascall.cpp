/*
 * Turns an alias text describing a SOAP call into a parameter signature, then uses that signature
 * to move script arguments into a request and response elements back into the arguments and the
 * return value. SplitAlias separates the method, parameter list, namespace, action and array
 * element name. ReadSignature scans the list into entries, each with a direction, type, array form
 * and name. BuildRequest, or BuildSimpleRequest for lists of single simple values, encodes the
 * sent entries; ReadResponse decodes the received ones and the result. Entry i is paired with
 * argument i throughout, and a signature cut short by a scanner failure is still used for the
 * entries it holds before that failure is raised.
 */
#include "kf/soap/aliascall.h"

#include <cstdint>
#include <stdexcept>

#include "kf/soap/aliasscanner.h"
#include "kf/soap/calldeadline.h"
#include "kf/soap/marshal.h"
#include "kf/soap/text.h"
#include "kf/soap/xmlcontent.h"
#include "kf/soap/xmltypes.h"

namespace kf::soap {
namespace {

using K = AliasTokenKind;

// Copies argument `index`, or gives an empty slot when there is no frame, no argument list or
// fewer arguments, so trailing entries without a passed argument still get a slot.
ValueSlot ArgumentSlot(rt::CallFrame* frame, std::int32_t index) {
    rt::ArgumentList* args = frame ? frame->GetArguments() : nullptr;
    if (!args || index >= args->GetCount())
        return ValueSlot{};
    return CopyValue(args->GetAt(index));
}

// The argument itself, where ReadResponse writes decoded values back; nullptr without a frame or
// argument list.
rt::ScriptValue* Argument(rt::CallFrame* frame, std::int32_t index) {
    rt::ArgumentList* args = frame ? frame->GetArguments() : nullptr;
    return args ? args->GetAt(index) : nullptr;
}

// After the type name: an optional array marker, then the parameter (or result) name.
void ReadMarkerAndName(AliasScanner& scanner, AliasEntry& entry) {
    AliasToken t = scanner.Next();
    // Inside the brackets a SoapElementName token turns the literal array into a SOAP-encoded one,
    // and "=" takes the following token as the item element name; the entry's name comes after
    // "]".
    if (t.kind == K::LeftBracket) {
        entry.form = ElementForm::LiteralArray;
        for (t = scanner.Next(); t.kind != K::RightBracket; t = scanner.Next()) {
            if (t.kind == K::SoapElementName)
                entry.form = ElementForm::SoapEncodedArray;
            if (t.kind == K::Equals)
                entry.elementName = scanner.Next().text;
        }
        t = scanner.Next();
    }
    entry.name = t.text;
}

// One entry of the parameter list from its first token `t`: the attribute list ("in" marks
// the entry sent, "out" received), the type, the array marker and the name. An entry without
// an attribute list starts with its type and is received only.
AliasEntry ReadEntry(AliasScanner& scanner, AliasToken t) {
    AliasEntry entry;
    // Entries with an attribute list are neither sent nor received unless "in" or "out" appears in
    // it.
    if (t.kind == K::LeftBracket) {
        for (t = scanner.Next(); t.kind != K::RightBracket; t = scanner.Next()) {
            if (t.kind == K::In)
                entry.sent = true;
            if (t.kind == K::Out)
                entry.received = true;
        }
        entry.type = scanner.Next().text;
    } else {
        entry.received = true;
        entry.type = t.text;
    }
    ReadMarkerAndName(scanner, entry);
    return entry;
}

} // namespace

AliasSignature ReadSignature(std::u16string_view parameters) {
    AliasSignature signature;
    AliasScanner scanner(parameters);
    auto finish = [](AliasEntry& entry) {
        entry.nameUtf8 = ToUtf8(entry.name);
        return entry;
    };
    // Any scanner failure in this block ends the list: the entries already read stay, and the
    // return part is not looked for.
    try {
        // The list ends at ")" or at anything but "," after an entry.
        if (scanner.Next().kind != K::LeftParen)
            return signature;
        // Set once "(" is seen, even for an empty list; ReadResponse reads a return value only for
        // a listed signature.
        signature.listed = true;
        for (;;) {
            AliasToken t = scanner.Next();
            if (t.kind == K::RightParen)
                break;
            AliasEntry entry = ReadEntry(scanner, t);
            signature.entries.push_back(finish(entry));
            // After each entry only "," continues, so a closing ")" ends the list here without
            // being read by the loop's check.
            if (scanner.Next().kind != K::Comma)
                break;
        }
    } catch (const SoapScannerException&) {
        // BuildRequest, BuildSimpleRequest and ReadResponse still handle these entries, then raise
        // SoapScannerException.
        signature.cutShort = true;
        return signature;
    }
    try {
        // The return part has a type, an optional array marker and a name, read as for a parameter
        // but without an attribute list.
        if (scanner.Next().kind != K::Return)
            return signature;
        AliasEntry result;
        result.type = scanner.Next().text;
        ReadMarkerAndName(scanner, result);
        signature.result = finish(result);
    } catch (const SoapScannerException&) {
        // no return part
    }
    return signature;
}

namespace {

void Decode(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, const AliasEntry& entry,
            const easysoap::SOAPParameter& element, ValueSlot& slot) {
    // A nil element leaves the slot as the argument passed it in.
    if (element.IsNull())
        return;
    // The decoders only read the element (the context's reference is mutable for encoding),
    // so the response stays as it came for the entries after this one.
    MarshalContext context{const_cast<easysoap::SOAPParameter&>(element),
                           runtime,
                           proxy,
                           entry.type,
                           slot,
                           entry.form,
                           entry.elementName};
    DecodeValue(context);
}

} // namespace

AliasParts SplitAlias(std::u16string_view alias) {
    AliasParts parts;
    // Example: "Add(in int a)@urn:x@act*item" gives call "Add(in int a)" and header
    // "urn:x@act*item", which splits further at "*" and "@".
    const std::size_t at = alias.find(u'@');
    std::u16string_view call = alias.substr(0, at);
    std::u16string_view header = at == std::u16string_view::npos ? alias : alias.substr(at + 1);
    const std::size_t star = header.find(u'*');
    // Text after the first "*" is the element name, and after a second "*" its namespace; both are
    // cut off before the namespace and action are read.
    if (star != std::u16string_view::npos) {
        const std::u16string_view element = header.substr(star + 1);
        const std::size_t star2 = element.find(u'*');
        parts.elementName = element.substr(0, star2);
        if (star2 != std::u16string_view::npos)
            parts.elementNs = element.substr(star2 + 1);
        header = header.substr(0, star);
    }
    const std::size_t at2 = header.find(u'@');
    if (at2 != std::u16string_view::npos) {
        parts.ns = header.substr(0, at2);
        std::u16string action(header.substr(at2 + 1));
        // A quoted empty string in the alias stands for an empty action.
        if (action == u"\"\"")
            action.clear();
        parts.action = action;
    } else {
        parts.ns = header;
    }
    // Without "(" there is no method name to split off, so the alias is refused.
    const std::size_t paren = call.find(u'(');
    if (paren == std::u16string_view::npos) {
        throw std::invalid_argument("alias text without a parameter list");
    }
    parts.method = call.substr(0, paren);
    parts.parameters = call.substr(paren);
    return parts;
}

void BuildRequest(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                  const AliasSignature& signature, easysoap::SOAPMethod& method) {
    for (std::size_t i = 0; i < signature.entries.size(); ++i) {
        const AliasEntry& entry = signature.entries[i];
        // Fetched by entry index so that argument positions stay aligned with entries, whether or
        // not an entry is sent.
        ValueSlot slot = ArgumentSlot(frame, static_cast<std::int32_t>(i));
        if (!entry.sent)
            continue;
        easysoap::SOAPParameter& element = method.AddParameter("");
        // Each parameter element takes the method's namespace.
        element.SetName(entry.nameUtf8, method.GetName().ns);
        MarshalContext context{element,    runtime,          proxy, entry.type, slot,
                               entry.form, entry.elementName};
        try {
            EncodeValue(context);
        } catch (const NonXmlCharacter& e) {
            // The parameter's name is put in front of the character message so the caller can tell
            // which argument held it.
            throw easysoap::SOAPException("Parameter '" + entry.nameUtf8 + "' " + e.what());
        }
    }
    if (signature.cutShort)
        throw SoapScannerException();
}

bool BuildSimpleRequest(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                        const AliasSignature& signature, easysoap::SimpleMethod& method) {
    // The parameter vector is kept between calls and only its first `count` items are valid, so
    // their strings' room is reused.
    method.count = 0;
    // Parameters mostly share their type: within one call the proxy's variables cannot change,
    // so the row found for the one before serves a parameter of the same declared and script
    // type.
    std::optional<RowMatch> last;
    std::u16string_view lastType;
    for (std::size_t i = 0; i < signature.entries.size(); ++i) {
        const AliasEntry& entry = signature.entries[i];
        const ValueSlot slot = ArgumentSlot(frame, static_cast<std::int32_t>(i));
        if (!entry.sent)
            continue;
        // Arrays and objects need the full SOAPMethod path; the caller gets false and the method
        // may already hold some parameters.
        if (entry.form != ElementForm::Single || slot.isObject)
            return false;
        if (method.count == method.parameters.size())
            method.parameters.emplace_back();
        easysoap::SimpleParameter& p = method.parameters[method.count++];
        p.name = entry.nameUtf8;
        // What EncodeValue and EncodeScalar do for a single simple value, with the same
        // failures in the same order.
        try {
            // Looks the row up again only when the declared type or script type differs from the
            // previous sent parameter's.
            if (!last || lastType != entry.type || last->row->type != slot.type) {
                last = LookupRow(runtime, proxy, entry.type, slot.type);
                lastType = entry.type;
            }
            const RowMatch& match = *last;
            p.null = slot.isNull;
            if (p.null)
                continue;
            p.text = match.row->toText(runtime, slot);
            // A derived simple type goes out as declared, as EncodeScalar sends it.
            const bool derived = !match.declaredLocal.empty();
            AssignUtf8(p.typeName, derived ? match.declaredLocal : match.row->localName);
            AssignUtf8(p.typeNs, derived ? match.declaredNs : match.ns);
        } catch (const NonXmlCharacter& e) {
            throw easysoap::SOAPException("Parameter '" + entry.nameUtf8 + "' " + e.what());
        }
    }
    if (signature.cutShort)
        throw SoapScannerException();
    return true;
}

void BuildRequest(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                  std::u16string_view parameters, easysoap::SOAPMethod& method) {
    BuildRequest(runtime, proxy, frame, ReadSignature(parameters), method);
}

void ReadResponse(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                  const AliasSignature& signature, const easysoap::SOAPResponse& response) {
    const easysoap::SOAPParameter& result = response.GetMethod();
    for (std::size_t i = 0; i < signature.entries.size(); ++i) {
        const AliasEntry& entry = signature.entries[i];
        const auto index = static_cast<std::int32_t>(i);
        ValueSlot slot = ArgumentSlot(frame, index);
        // Checked once per entry before decoding, so a long list of outputs can run past the
        // deadline by no more than one entry.
        CheckCallDeadline(0);
        if (entry.received) {
            Decode(runtime, proxy, entry, result.GetParameter(entry.nameUtf8), slot);
        } else {
            // An argument not received is written back with no type.
            slot.type = rt::ValueType::None;
        }
        WriteValue(Argument(frame, index), slot);
    }
    // Raised only after the entries read have been written back.
    if (signature.cutShort)
        throw SoapScannerException();
    if (!signature.listed || !signature.result)
        return;

    const AliasEntry& ret = *signature.result;
    rt::ScriptValue* value = frame ? frame->GetReturnValue() : nullptr;
    ValueSlot slot;
    if (value) {
        slot.isNull = value->IsNull();
        slot.isObject = value->IsObject();
        // A return value of type Any is decoded as though it could hold an array.
        slot.isArray = value->IsArray() || value->GetType() == rt::ValueType::Any;
        slot.type = value->GetType();
    }
    CheckCallDeadline(0);
    // A result element not found under the declared name is looked for under "return".
    const easysoap::SOAPParameter* element = result.FindParameter(ret.nameUtf8);
    if (!element)
        element = result.FindParameter("return");
    if (!element)
        (void)result.GetParameter(ret.nameUtf8); // raises the first failure
    // A nil result element does not reach the decoders.
    if (element->IsNull()) {
        slot.isNull = true; // a nil result is a null return value
    } else {
        slot.isNull = false;
        Decode(runtime, proxy, ret, *element, slot);
    }
    WriteValue(value, slot);
}

void ReadResponse(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                  std::u16string_view parameters, const easysoap::SOAPResponse& response) {
    ReadResponse(runtime, proxy, frame, ReadSignature(parameters), response);
}

} // namespace kf::soap
