/*
 * Turns names from the WSDL into identifiers for generated code and keeps them unique within a
 * scope. LegalName reduces a name to ASCII letters, digits and underscores and guards the first
 * character and reserved words; NameScope::Take then adds a numbered suffix until the name matches
 * no taken one, compared without case.
 */
#include "kf/wsdl/names.h"

#include "kf/support/scriptwords.h"

namespace kf::wsdl {
namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool Reserved(const std::string& lower, NameKind kind) {
    switch (kind) {
    case NameKind::Class:
    case NameKind::Key:
        return support::IsReservedClassName(lower);
    case NameKind::Member:
        return support::IsReservedMemberName(lower);
    case NameKind::Parameter:
        return support::IsReservedFieldName(lower);
    }
    // Reached only for a kind value outside the enumeration.
    return false;
}

} // namespace

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Each UTF-16 unit becomes one char, so "2nd-item" gives 2nd_item and then, not starting with a
// letter, ws_2nd_item; the reserved test ignores case.
std::string LegalName(std::u16string_view name, NameKind kind, std::string_view prefix) {
    std::string base;
    for (const char16_t c : name) {
        const bool keep = c < 0x80 && (IsLetter(char(c)) || (c >= u'0' && c <= u'9') || c == u'_');
        base += keep ? char(c) : '_';
    }
    std::string full = std::string(prefix) + base;
    if (full.empty() || !IsLetter(full[0]) || Reserved(LowerAscii(full), kind))
        full = "ws_" + full;
    if (full.size() > kMaxName)
        full.resize(kMaxName);
    return full;
}

// Suffixes are built from the original name: with order and order_1 taken, Order gives Order_2,
// the name being cut so that the suffix still fits within kMaxName.
std::string NameScope::Take(const std::string& name) {
    std::string candidate = name;
    for (int n = 1; taken_.count(LowerAscii(candidate)) != 0; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        candidate = name.substr(0, kMaxName - suffix.size()) + suffix;
    }
    taken_.insert(LowerAscii(candidate));
    return candidate;
}

} // namespace kf::wsdl
