// The XML type table: the declared XML type of a value picks a row; the row fixes the script
// type it accepts and converts between the value and element text.
#pragma once

#include <string>
#include <string_view>

#include "kf/soap/marshal.h"

namespace kf::soap {

enum class NamespaceGroup { Xsd, SoapEnc };

struct XmlTypeRow {
    std::u16string_view localName;
    NamespaceGroup group;
    rt::ValueType type;
    // Value to element text, range checks included; the slot is not null.
    std::string (*toText)(rt::RuntimeContext* runtime, const ValueSlot& slot);
    // Element text to value: sets the slot's type and data (new runtime handles for strings,
    // decimals, blobs, dates, times and datetimes).
    void (*fromText)(rt::RuntimeContext* runtime, std::string_view text, ValueSlot& slot);
};

struct RowMatch {
    const XmlTypeRow* row;
    // Namespace of the matched name's prefix, the xsi:type namespace: the text of the proxy's
    // variable as the runtime hands it out, valid until the extension call returns.
    std::u16string_view ns;
    // A derived simple type found through "base=": its own name and namespace, sent as the
    // xsi:type in place of the row's (a server that checks types refuses the base type).
    std::u16string_view declaredLocal;
    std::u16string_view declaredNs;
};

// The row for a declared type name and the slot's script type, derived simple types
// ("base=") included. Raises "Can't map the XML data type: <name>".
RowMatch LookupRow(rt::RuntimeContext* runtime, rt::ObjectHandle proxy,
                   std::u16string_view typeName, rt::ValueType slotType);
// The row for a declared type name whatever the script type; nullptr when there is none.
const XmlTypeRow* FindRowByName(rt::RuntimeContext* runtime, rt::ObjectHandle proxy,
                                std::u16string_view typeName);

// What the row's toText gives, into `out` (its room reused): the items of a large array are
// converted one after the other into one buffer rather than each into a string of its own.
void RowTextInto(const XmlTypeRow& row, rt::RuntimeContext* runtime, const ValueSlot& slot,
                 std::string& out);

// Single values: a null slot becomes a nil element; a nil element a null slot.
void EncodeScalar(MarshalContext& context, const RowMatch& match);
// The xsi:type a value of the match is sent with, in UTF-8: the declared type of a derived
// type, else the row's.
struct XsiType {
    std::string name, ns;
};
XsiType XsiTypeOf(const RowMatch& match);
// EncodeScalar with the xsi:type worked out beforehand, for the many values of one field.
void EncodeScalar(MarshalContext& context, const RowMatch& match, const XsiType& type);
void DecodeScalar(MarshalContext& context, const XmlTypeRow& row);

// The text of a non-nil element into an object's field of the row's type and the given shape:
// what the row's fromText and WriteField do one after the other. The field is read first only
// for the rows that ignore the text (duration, timeInstant), which leave it as it was; a
// string goes into the field without a string handle, converted in `scratch` (kept by the
// caller for many fields).
void DecodeFieldText(rt::RuntimeContext* runtime, rt::ObjectHandle object, rt::FieldId field,
                     const FieldShape& shape, const XmlTypeRow& row, std::string_view text,
                     std::u16string& scratch);

// The namespace URI of a declared name's prefix: the proxy's string instance variable
// named after the prefix in lower case. Empty without prefix or variable.
std::u16string PrefixNamespace(rt::RuntimeContext* runtime, rt::ObjectHandle proxy,
                               std::u16string_view qualifiedName);
std::u16string LocalPart(std::u16string_view qualifiedName);

} // namespace kf::soap
