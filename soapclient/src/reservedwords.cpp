/*
 * Maps SOAP field names to script field names: lowercased, with "ws_" prefixed when the script
 * reserves the name; names containing non-ASCII characters are never reserved.
 */
#include "kf/soap/reservedwords.h"

#include "kf/soap/text.h"
#include "kf/support/scriptwords.h"

namespace kf::soap {

bool IsSoapReservedWord(std::u16string_view lowerName) {
    std::string ascii;
    for (const char16_t c : lowerName) {
        if (c >= 0x80)
            return false;
        ascii += char(c);
    }
    return kf::support::IsReservedFieldName(ascii);
}

std::u16string ScriptFieldName(std::u16string_view fieldName) {
    std::u16string lower = Lower(fieldName);
    return IsSoapReservedWord(lower) ? u"ws_" + lower : lower;
}

} // namespace kf::soap
