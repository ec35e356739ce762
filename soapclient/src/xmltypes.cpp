// The XML type table: 22 rows, each a script type and its text conversions.
#include "kf/soap/xmltypes.h"

#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "kf/easysoap/soapbase64.h"
#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/xmlcomposer.h"
#include "kf/soap/runtimeaccess.h"
#include "kf/soap/scalartext.h"
#include "kf/soap/text.h"
#include "kf/soap/xmlcontent.h"
#include "kf/support/utf16.h"

namespace kf::soap {
namespace {

using easysoap::SOAPException;
using easysoap::SOAPQName;

// Compares the namespace exactly with each listed spelling, with and without a trailing slash; any
// group other than Xsd is checked against the SOAP encoding namespace.
bool InGroup(NamespaceGroup group, std::u16string_view ns) {
    static constexpr std::array<std::u16string_view, 4> kXsd = {
        u"http://www.w3.org/1999/XMLSchema", u"http://www.w3.org/1999/XMLSchema/",
        u"http://www.w3.org/2001/XMLSchema", u"http://www.w3.org/2001/XMLSchema/"};
    static constexpr std::array<std::u16string_view, 2> kSoapEnc = {
        u"http://schemas.xmlsoap.org/soap/encoding", u"http://schemas.xmlsoap.org/soap/encoding/"};
    if (group == NamespaceGroup::Xsd) {
        for (auto n : kXsd) {
            if (n == ns)
                return true;
        }
        return false;
    }
    for (auto n : kSoapEnc) {
        if (n == ns)
            return true;
    }
    return false;
}

// Every failing row conversion surfaces as a SOAPException that carries only the given message.
[[noreturn]] void Fail(const std::string& message) {
    throw SOAPException(message);
}

// Integer rows: the slot member that the row's script type uses.
template <typename T> T& Member(ValueSlot& slot);
template <> std::int16_t& Member(ValueSlot& s) {
    return s.data.int16;
}
template <> std::uint16_t& Member(ValueSlot& s) {
    return s.data.uint16;
}
template <> std::int32_t& Member(ValueSlot& s) {
    return s.data.int32;
}
template <> std::uint32_t& Member(ValueSlot& s) {
    return s.data.uint32;
}
template <> std::int64_t& Member(ValueSlot& s) {
    return s.data.int64;
}
// The const overload reads through the non-const specialisation and returns a copy, so the slot is
// never written through it.
template <typename T> T Member(const ValueSlot& slot) {
    return Member<T>(const_cast<ValueSlot&>(slot));
}

// One integer row: the range received texts must keep, its message, and the range that
// values sent must keep (only some rows check what they send).
template <typename T, rt::ValueType Type, std::int64_t Min, std::int64_t Max, std::int64_t SendMin,
          std::int64_t SendMax>
struct IntegerRow {
    // Thrown when received text falls outside Min..Max.
    static const char* message;
    // Thrown when a value to send falls outside SendMin..SendMax.
    static const char* sendMessage;

    // The member is widened to int64 before the range test, so signed and unsigned members compare
    // alike; e.g. UnsignedByteRow with 300 in its uint16 member fails, while ShortRow, whose send
    // range is all of int64, never reaches Fail.
    static std::string ToText(rt::RuntimeContext*, const ValueSlot& slot) {
        const auto value = static_cast<std::int64_t>(Member<T>(slot));
        if (value < SendMin || value > SendMax)
            Fail(sendMessage);
        return FormatInteger(value);
    }
    // Plain decimal texts take the quick path with an explicit range test, and any other form goes
    // to DecimalTextReader with the same bounds and message; e.g. "300" into ByteRow throws "Value
    // exceeds XML byte". For every row defined here Min..Max fits T, so the final cast keeps the
    // value.
    static void FromText(rt::RuntimeContext*, std::string_view text, ValueSlot& slot) {
        std::int64_t value = 0;
        if (const auto plain = PlainInteger(text)) {
            value = *plain;
            if (value < Min || value > Max)
                throw SOAPException(message);
        } else {
            value = DecimalTextReader(text).ToInteger(Min, Max, message);
        }
        slot.type = Type;
        Member<T>(slot) = static_cast<T>(value);
    }
};

// Full int64 bounds serve as the send range of the rows that check nothing on send, and as both
// ranges of long.
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

using UnsignedByteRow = IntegerRow<std::uint16_t, rt::ValueType::UInt, 0, 255, 0, 255>;
using ByteRow = IntegerRow<std::int16_t, rt::ValueType::Int, -128, 127, -128, 127>;
using ShortRow = IntegerRow<std::int16_t, rt::ValueType::Int, -32768, 32767, kI64Min, kI64Max>;
using UnsignedShortRow = IntegerRow<std::uint16_t, rt::ValueType::UInt, 0, 65535, kI64Min, kI64Max>;
using IntRow =
    IntegerRow<std::int32_t, rt::ValueType::Long, -2147483648LL, 2147483647, kI64Min, kI64Max>;
using UnsignedIntRow =
    IntegerRow<std::uint32_t, rt::ValueType::ULong, 0, 4294967295LL, kI64Min, kI64Max>;
using LongRow =
    IntegerRow<std::int64_t, rt::ValueType::LongLong, kI64Min, kI64Max, kI64Min, kI64Max>;
using UnsignedLongRow = IntegerRow<std::int64_t, rt::ValueType::LongLong, 0, kI64Max, 0, kI64Max>;

// "integer" would be the same type as LongRow; its message differs, so it reads with a
// handler of its own below.
template <> const char* UnsignedByteRow::message = "Value exceeds XML unsignedByte";
template <> const char* UnsignedByteRow::sendMessage = "Value exceeds XML unsignedByte";
template <> const char* ByteRow::message = "Value exceeds XML byte";
template <> const char* ByteRow::sendMessage = "Value exceeds XML byte";
template <> const char* ShortRow::message = "Value exceeds XML short";
// An empty send message belongs to a row whose send range spans all of int64, where ToText cannot
// reach Fail.
template <> const char* ShortRow::sendMessage = "";
template <> const char* UnsignedShortRow::message = "Value exceeds XML unsignedShort";
template <> const char* UnsignedShortRow::sendMessage = "";
template <> const char* IntRow::message = "Value exceeds XML int";
template <> const char* IntRow::sendMessage = "";
template <> const char* UnsignedIntRow::message = "Value exceeds XML unsigned int";
template <> const char* UnsignedIntRow::sendMessage = "";
template <> const char* LongRow::message = "Value exceeds XML long";
template <> const char* LongRow::sendMessage = "";
template <>
const char* UnsignedLongRow::message = "Can't handle XML unsignedLong > 9223372036854775807";
// unsignedLong stores into the int64 member, so it refuses negative values on send and, on
// receipt, any text above the int64 maximum.
template <> const char* UnsignedLongRow::sendMessage = "XML unsigned long can't < 0";

// Reads xsd:integer over the whole int64 range into the int64 member; apart from the failure
// message it matches LongRow::FromText.
void IntegerFromText(rt::RuntimeContext*, std::string_view text, ValueSlot& slot) {
    const auto plain = PlainInteger(text);
    slot.data.int64 =
        plain ? *plain
              : DecimalTextReader(text).ToInteger(
                    kI64Min, kI64Max,
                    "Can't handle XML integer which >9223372036854775807 or <-9223372036854775808");
    slot.type = rt::ValueType::LongLong;
}

std::string BooleanToText(rt::RuntimeContext*, const ValueSlot& slot) {
    return slot.data.boolean ? "true" : "false";
}
void BooleanFromText(rt::RuntimeContext*, std::string_view text, ValueSlot& slot) {
    slot.data.boolean = ReadBoolean(text);
    slot.type = rt::ValueType::Boolean;
}

std::string FloatToText(rt::RuntimeContext*, const ValueSlot& slot) {
    return FormatFloat(slot.data.real);
}
void FloatFromText(rt::RuntimeContext*, std::string_view text, ValueSlot& slot) {
    slot.data.real = ReadFloat(text);
    slot.type = rt::ValueType::Real;
}

std::string DoubleToText(rt::RuntimeContext*, const ValueSlot& slot) {
    return FormatDouble(slot.data.dbl);
}
void DoubleFromText(rt::RuntimeContext*, std::string_view text, ValueSlot& slot) {
    slot.data.dbl = ReadDoubleRow(text);
    slot.type = rt::ValueType::Double;
}

// Copies the runtime's decimal text to UTF-8 before handing the buffer back to the runtime; a
// handle without text throws std::runtime_error, not a SOAPException.
std::string DecimalToText(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    const char16_t* text = runtime->GetDecimalText(slot.data.handle);
    if (text == nullptr)
        throw std::runtime_error("decimal without text");
    std::string out = ToUtf8(text);
    runtime->ReleaseDecimalText(text);
    return out;
}
void DecimalFromText(rt::RuntimeContext* runtime, std::string_view text, ValueSlot& slot) {
    const DecimalTextReader reader(text);
    // Magnitudes beyond eighteen nines are refused before any runtime decimal is made; e.g.
    // "1000000000000000000" compares greater than kLimit and fails.
    constexpr std::int64_t kLimit = 999999999999999999;
    if (reader.Compare(-kLimit) < 0 || reader.Compare(kLimit) > 0)
        Fail("Can't handle XML decimal >999999999999999999 or <-999999999999999999");
    // The runtime parses the trimmed text, but its refusal is reported with the text as received.
    const rt::DecimalHandle decimal = runtime->NewDecimal();
    if (runtime->SetDecimalText(decimal, FromAscii(reader.trimmed()).c_str()) != rt::Status::Ok)
        Fail("Invalid number format: " + std::string(text));
    slot.data.handle = decimal;
    slot.type = rt::ValueType::Decimal;
}

std::string StringToText(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    // A handle that yields no string view is sent as empty text; a character XML cannot carry
    // stops the send before conversion.
    const std::u16string_view text = StringView(runtime, slot.data.handle).value_or(u"");
    RefuseNonXmlCharacters(text);
    return ToUtf8(text);
}
// Received UTF-8 that cannot become UTF-16 is refused; otherwise the runtime gets a new string
// from the NUL-terminated buffer.
void StringFromText(rt::RuntimeContext* runtime, std::string_view text, ValueSlot& slot) {
    std::u16string utf16;
    if (!AssignUtf16(utf16, text))
        Fail("Can't convert UTF8 to UCS");
    slot.type = rt::ValueType::String;
    slot.data.handle = runtime->NewString(utf16.c_str());
}

std::string DateToText(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    DateFields d;
    runtime->SplitDate(slot.data.handle, d.year, d.month, d.day);
    return FormatDate(d);
}
// ReadDate parses the fields and the runtime then judges them; a date the runtime refuses fails
// with the whole received text in the message.
void DateFromText(rt::RuntimeContext* runtime, std::string_view text, ValueSlot& slot) {
    const DateFields d = ReadDate(text);
    const rt::DateHandle date = runtime->NewDate();
    if (runtime->SetDateValue(date, d.year, d.month, d.day) != rt::Status::Ok)
        Fail("Invalid date format: " + std::string(text));
    slot.data.handle = date;
    slot.type = rt::ValueType::Date;
}

std::string TimeToText(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    TimeFields t;
    runtime->SplitTime(slot.data.handle, t.hour, t.minute, t.second);
    return FormatTime(t);
}
// As with dates, parsing and the runtime's own check are separate steps, each of which can fail.
void TimeFromText(rt::RuntimeContext* runtime, std::string_view text, ValueSlot& slot) {
    const TimeFields t = ReadTime(text);
    const rt::TimeHandle time = runtime->NewTime();
    if (runtime->SetTimeValue(time, t.hour, t.minute, t.second) != rt::Status::Ok)
        Fail("Invalid time format: " + std::string(text));
    slot.data.handle = time;
    slot.type = rt::ValueType::Time;
}

std::string DateTimeToText(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    DateFields d;
    TimeFields t;
    runtime->SplitDateTime(slot.data.handle, d.year, d.month, d.day, t.hour, t.minute, t.second);
    return FormatDateTime(d, t);
}
// The date and time parts are read together, and the runtime sets all six fields in one call.
void DateTimeFromText(rt::RuntimeContext* runtime, std::string_view text, ValueSlot& slot) {
    DateFields d;
    TimeFields t;
    ReadDateTime(text, d, t);
    const rt::DateTimeHandle dateTime = runtime->NewDateTime();
    if (runtime->SetDateTimeValue(dateTime, d.year, d.month, d.day, t.hour, t.minute, t.second) !=
        rt::Status::Ok)
        Fail("Invalid dateTime format: " + std::string(text));
    slot.data.handle = dateTime;
    slot.type = rt::ValueType::DateTime;
}

// duration and timeInstant carry no value: sent empty, received text ignored.
std::string EmptyText(rt::RuntimeContext*, const ValueSlot&) {
    return {};
}
// Only the type is set and the data is left as it was; DecodeFieldText copies the field in first
// for this row and for timeInstant, so the field keeps its value.
void DurationFromText(rt::RuntimeContext*, std::string_view, ValueSlot& slot) {
    slot.type = rt::ValueType::Double;
}
void TimeInstantFromText(rt::RuntimeContext*, std::string_view, ValueSlot& slot) {
    slot.type = rt::ValueType::None;
}

// Null bytes and a zero length both give an empty view, so an empty blob encodes as empty text.
std::string_view BlobBytes(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    const std::uint32_t length = runtime->GetBlobLength(slot.data.handle);
    const void* bytes = runtime->GetBlobBytes(slot.data.handle);
    if (bytes == nullptr || length == 0)
        return {};
    return {static_cast<const char*>(bytes), length};
}
// The byte count is narrowed to 32 bits for the runtime call.
void SetBlob(rt::RuntimeContext* runtime, const std::vector<std::uint8_t>& bytes, ValueSlot& slot) {
    slot.data.handle = runtime->NewBlob(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    slot.type = rt::ValueType::Blob;
}
std::string Base64ToText(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    const std::string_view bytes = BlobBytes(runtime, slot);
    return easysoap::SOAPBase64Base::Encode(bytes.data(), bytes.size());
}
void Base64FromText(rt::RuntimeContext* runtime, std::string_view text, ValueSlot& slot) {
    SetBlob(runtime, easysoap::SOAPBase64Base::Decode(text), slot);
}
std::string HexToText(rt::RuntimeContext* runtime, const ValueSlot& slot) {
    const std::string_view bytes = BlobBytes(runtime, slot);
    return easysoap::SOAPHexBase::Encode(bytes.data(), bytes.size());
}
void HexFromText(rt::RuntimeContext* runtime, std::string_view text, ValueSlot& slot) {
    SetBlob(runtime, easysoap::SOAPHexBase::Decode(text), slot);
}

using rt::ValueType;
constexpr NamespaceGroup kXsd = NamespaceGroup::Xsd;

// Each row maps a local type name, within a namespace group, to the script type it fills and to
// its two conversions. Several rows share a script type: Blob serves base64, base64Binary and
// hexBinary, and LongLong serves integer, long and unsignedLong. LookupRow therefore also compares
// the slot's type.
const XmlTypeRow kRows[] = {
    {u"boolean", kXsd, ValueType::Boolean, &BooleanToText, &BooleanFromText},
    {u"unsignedByte", kXsd, ValueType::UInt, &UnsignedByteRow::ToText, &UnsignedByteRow::FromText},
    {u"byte", kXsd, ValueType::Int, &ByteRow::ToText, &ByteRow::FromText},
    {u"short", kXsd, ValueType::Int, &ShortRow::ToText, &ShortRow::FromText},
    {u"unsignedShort", kXsd, ValueType::UInt, &UnsignedShortRow::ToText,
     &UnsignedShortRow::FromText},
    {u"integer", kXsd, ValueType::LongLong, &LongRow::ToText, &IntegerFromText},
    {u"int", kXsd, ValueType::Long, &IntRow::ToText, &IntRow::FromText},
    {u"unsignedInt", kXsd, ValueType::ULong, &UnsignedIntRow::ToText, &UnsignedIntRow::FromText},
    {u"long", kXsd, ValueType::LongLong, &LongRow::ToText, &LongRow::FromText},
    {u"unsignedLong", kXsd, ValueType::LongLong, &UnsignedLongRow::ToText,
     &UnsignedLongRow::FromText},
    {u"float", kXsd, ValueType::Real, &FloatToText, &FloatFromText},
    {u"double", kXsd, ValueType::Double, &DoubleToText, &DoubleFromText},
    {u"decimal", kXsd, ValueType::Decimal, &DecimalToText, &DecimalFromText},
    {u"string", kXsd, ValueType::String, &StringToText, &StringFromText},
    {u"date", kXsd, ValueType::Date, &DateToText, &DateFromText},
    {u"time", kXsd, ValueType::Time, &TimeToText, &TimeFromText},
    {u"duration", kXsd, ValueType::Double, &EmptyText, &DurationFromText},
    {u"timeInstant", kXsd, ValueType::None, &EmptyText, &TimeInstantFromText},
    {u"dateTime", kXsd, ValueType::DateTime, &DateTimeToText, &DateTimeFromText},
    {u"base64", NamespaceGroup::SoapEnc, ValueType::Blob, &Base64ToText, &Base64FromText},
    {u"base64Binary", kXsd, ValueType::Blob, &Base64ToText, &Base64FromText},
    {u"hexBinary", kXsd, ValueType::Blob, &HexToText, &HexFromText},
};
// Keeps the table to the row count stated at the top; adding or removing a row means changing this
// number.
static_assert(std::size(kRows) == 22);

// A linear scan that compares the local name exactly, case included, and the namespace through
// InGroup; it returns nullptr when no row matches.
const XmlTypeRow* FindRow(std::u16string_view local, std::u16string_view ns) {
    for (const XmlTypeRow& row : kRows) {
        if (row.localName == local && InGroup(row.group, ns))
            return &row;
    }
    return nullptr;
}

} // namespace

// The text after the first colon, or the whole name when there is none; e.g. "xsd:int" gives "int"
// and "a:b:c" gives "b:c".
std::u16string LocalPart(std::u16string_view qualifiedName) {
    const std::size_t colon = qualifiedName.find(u':');
    return std::u16string(colon == std::u16string_view::npos ? qualifiedName
                                                             : qualifiedName.substr(colon + 1));
}

// Maps the prefix to a namespace by reading the proxy's string field named by the lower-cased
// prefix; e.g. "XSD:int" reads field "xsd". A name without a prefix, or an unset field, gives an
// empty namespace.
std::u16string PrefixNamespace(rt::RuntimeContext* runtime, rt::ObjectHandle proxy,
                               std::u16string_view qualifiedName) {
    const std::size_t colon = qualifiedName.find(u':');
    if (colon == std::u16string_view::npos)
        return {};
    return StringField(runtime, proxy, Lower(qualifiedName.substr(0, colon))).value_or(u"");
}

namespace {

// The variable that describes a derived simple type or a structure: "__" then the lower-cased
// prefix, "__" and the local name; a name without prefix uses its local name twice.
std::u16string DescriptorName(std::u16string_view typeName) {
    const std::size_t colon = typeName.find(u':');
    const std::u16string local = LocalPart(typeName);
    const std::u16string prefix =
        colon == std::u16string_view::npos ? local : std::u16string(typeName.substr(0, colon));
    // The whole result is lower-cased, so names that differ only in case share a descriptor; e.g.
    // "Tns:Addr" gives "__tns__addr" and "Addr" gives "__addr__addr".
    return Lower(u"__" + prefix + u"__" + local);
}

// The text after "base=" up to the next ",", or nothing.
std::optional<std::u16string> BaseTypeName(rt::RuntimeContext* runtime, rt::ObjectHandle proxy,
                                           std::u16string_view typeName) {
    const auto descriptor = StringField(runtime, proxy, DescriptorName(typeName));
    if (!descriptor)
        return std::nullopt;
    const std::size_t at = descriptor->find(u"base=");
    if (at == std::u16string::npos)
        return std::nullopt;
    // Skips the five characters of "base="; with no comma after it, find returns npos, npos - from
    // exceeds what remains, and substr takes the rest. E.g. "base=xsd:int,min=0" gives "xsd:int".
    const std::size_t from = at + 5;
    return descriptor->substr(from, descriptor->find(u',', from) - from);
}

// Derived types may derive from derived types; a cycle in the descriptors must end.
constexpr int kMaxDerivation = 16;

} // namespace

// Walks from the declared name along base= links, visiting at most kMaxDerivation + 1 names. It
// returns the first row whose name and namespace group match and whose script type equals
// slotType; a row of another script type does not stop the walk. E.g. tns:Code with base=xsd:int
// and a Long slot matches the int row at depth 1 and keeps "Code" as the declared local name. A
// broken or too long chain throws.
RowMatch LookupRow(rt::RuntimeContext* runtime, rt::ObjectHandle proxy,
                   std::u16string_view typeName, rt::ValueType slotType) {
    // Called for every value marshalled: the declared name is read in place, and only a base
    // type's name is held.
    std::u16string base;
    std::u16string_view name = typeName;
    RowMatch declared{};
    for (int depth = 0; depth <= kMaxDerivation; ++depth) {
        const std::size_t colon = name.find(u':');
        if (colon != std::u16string_view::npos) {
            const std::u16string_view ns =
                StringFieldView(runtime, proxy, Lower(name.substr(0, colon))).value_or(u"");
            // Only the declared name's local part and namespace are recorded; they are returned
            // only when a base type is the one that matches.
            if (depth == 0) {
                declared.declaredLocal = name.substr(colon + 1);
                declared.declaredNs = ns;
            }
            const XmlTypeRow* row = FindRow(name.substr(colon + 1), ns);
            if (row && row->type == slotType) {
                // A direct match leaves the declared parts empty, which XsiTypeOf reads as not
                // derived.
                if (depth == 0)
                    return {row, ns, {}, {}};
                return {row, ns, declared.declaredLocal, declared.declaredNs};
            }
        }
        auto next = BaseTypeName(runtime, proxy, name);
        if (!next || next->empty())
            break;
        // The base name is moved into base, which outlives the loop step, before name views it; a
        // view into next would dangle.
        base = std::move(*next);
        name = base;
    }
    throw SOAPException("Can't map the XML data type: " + ToUtf8(typeName));
}

// Follows the same base chain as LookupRow without the script-type test; it returns the first
// matching row, or nullptr instead of throwing.
const XmlTypeRow* FindRowByName(rt::RuntimeContext* runtime, rt::ObjectHandle proxy,
                                std::u16string_view typeName) {
    std::u16string name(typeName);
    for (int depth = 0; depth <= kMaxDerivation; ++depth) {
        if (name.find(u':') != std::u16string::npos) {
            if (const XmlTypeRow* row =
                    FindRow(LocalPart(name), PrefixNamespace(runtime, proxy, name)))
                return row;
        }
        auto base = BaseTypeName(runtime, proxy, name);
        if (!base || base->empty())
            break;
        name = std::move(*base);
    }
    return nullptr;
}

void RowTextInto(const XmlTypeRow& row, rt::RuntimeContext* runtime, const ValueSlot& slot,
                 std::string& out) {
    // Strings are recognised by their conversion function, so only rows whose toText is
    // StringToText take this path.
    if (row.toText == &StringToText) {
        const std::u16string_view text = StringView(runtime, slot.data.handle).value_or(u"");
        // Printable ASCII, as nearly every text of a large array is, is checked and converted in
        // one pass; anything else takes the general check and conversion.
        out.resize(text.size());
        // Writes each unit straight into out. At the first control character or non-ASCII unit,
        // the whole text is checked and converted again from the start, overwriting what was
        // written. Tab, newline and carriage return also take that slower path, where they are
        // accepted.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c < 0x20 || c >= 0x80) {
                RefuseNonXmlCharacters(text);
                AssignUtf8(out, text);
                return;
            }
            out[i] = static_cast<char>(c);
        }
        return;
    }
    out = row.toText(runtime, slot);
}

// Sends the declared derived name when one was recorded; e.g. a match through tns:Code gives
// xsi:type Code in the namespace tns maps to, and a direct xsd:int gives int.
XsiType XsiTypeOf(const RowMatch& match) {
    const bool derived = !match.declaredLocal.empty();
    return {ToUtf8(derived ? match.declaredLocal : match.row->localName),
            ToUtf8(derived ? match.declaredNs : match.ns)};
}

// A null slot becomes xsi:nil with no type attribute; the second overload repeats the test, so
// callers that pass their own type behave the same way.
void EncodeScalar(MarshalContext& c, const RowMatch& match) {
    if (c.slot.isNull) {
        c.element.SetNull(true);
        return;
    }
    EncodeScalar(c, match, XsiTypeOf(match));
}

void EncodeScalar(MarshalContext& c, const RowMatch& match, const XsiType& type) {
    if (c.slot.isNull) {
        c.element.SetNull(true);
        return;
    }
    // The text is made before the element is touched, so a conversion that throws leaves the
    // element as it was.
    const std::string text = match.row->toText(c.runtime, c.slot);
    c.element.ClearValue();
    c.element.AddAttribute(SOAPQName("type", easysoap::kXsiNs)).Set(type.name, type.ns);
    c.element.SetValue(text);
}

void DecodeFieldText(rt::RuntimeContext* runtime, rt::ObjectHandle object, rt::FieldId field,
                     const FieldShape& shape, const XmlTypeRow& row, std::string_view text,
                     std::u16string& scratch) {
    // A string headed for a string field is written straight from the caller's scratch buffer,
    // with no ValueSlot and no runtime string handle made.
    if (row.fromText == &StringFromText && shape.type == rt::ValueType::String) {
        // XML text holds no NUL, so the text is whole as the runtime reads it.
        if (!AssignUtf16(scratch, text))
            Fail("Can't convert UTF8 to UCS");
        runtime->SetStringFieldText(object, field, scratch.c_str());
        return;
    }
    // duration and timeInstant conversions make no value, so they start from a copy of the field
    // and only change its type; other rows start from a fresh slot built from the field's shape.
    const bool textMakesValue =
        row.fromText != &DurationFromText && row.fromText != &TimeInstantFromText;
    ValueSlot slot = textMakesValue ? ValueSlot{false, shape.isObject, shape.isArray, shape.type}
                                    : CopyField(runtime, object, field, shape);
    // Cleared after the copy so that a field that was null is written with the received value.
    slot.isNull = false;
    row.fromText(runtime, text, slot);
    WriteField(runtime, object, field, slot);
}

// An xsi:nil element only marks the slot null and keeps its data; otherwise an array or structure
// is refused before the row reads the element's text.
void DecodeScalar(MarshalContext& c, const XmlTypeRow& row) {
    if (c.element.IsNull()) {
        c.slot.isNull = true;
        return;
    }
    RequireSimpleValue(c.element, c.typeName);
    c.slot.isNull = false;
    row.fromText(c.runtime, c.element.GetString(), c.slot);
}

} // namespace kf::soap
