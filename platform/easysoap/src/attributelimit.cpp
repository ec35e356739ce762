#include "attributelimit.h"

#include <string>

#include "kf/easysoap/soapexception.h"
#include "units.h"

namespace kf::easysoap::detail {

void RefuseTooManyAttributes() {
    throw SOAPException("Invalid response: an element has more than " +
                        std::to_string(kMaxAttributes) + " attributes");
}

// Markup is told apart only as far as counting needs: comments, processing instructions and
// CDATA sections are passed over, and in a start tag every '=' outside a value begins an
// attribute. A text that is not well-formed may be counted wrongly; Xerces-C refuses it anyway.
void CheckAttributeCounts(std::string_view bytes) {
    Units u(bytes);
    while (!u.AtEnd()) {
        if (u.Peek() != '<') {
            u.Skip(1);
            continue;
        }
        if (u.LookingAt("<!--")) {
            u.Skip(4);
            if (!u.SkipPast("-->"))
                return;
        } else if (u.LookingAt("<![CDATA[")) {
            u.Skip(9);
            if (!u.SkipPast("]]>"))
                return;
        } else if (u.LookingAt("<?")) {
            u.Skip(2);
            if (!u.SkipPast("?>"))
                return;
        } else {
            // A tag: its '=' outside quotes, up to its '>'.
            u.Skip(1);
            std::size_t count = 0;
            char32_t quote = 0;
            for (; !u.AtEnd(); u.Skip(1)) {
                const char32_t c = u.Peek();
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    if (++count > kMaxAttributes)
                        RefuseTooManyAttributes();
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
        }
    }
}

} // namespace kf::easysoap::detail
