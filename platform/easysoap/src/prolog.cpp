#include "prolog.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "kf/easysoap/soapexception.h"
#include "units.h"

namespace kf::easysoap::detail {
namespace {

// The value of the declaration's encoding, from its text (as ASCII).
std::string_view EncodingOf(std::string_view declaration) {
    const std::size_t name = declaration.find("encoding");
    if (name == std::string_view::npos)
        return {};
    const std::size_t quote = declaration.find_first_of("\"'", name);
    if (quote == std::string_view::npos)
        return {};
    const std::size_t end = declaration.find(declaration[quote], quote + 1);
    if (end == std::string_view::npos)
        return {};
    return declaration.substr(quote + 1, end - quote - 1);
}

bool NamesUtf8(std::string_view name) {
    auto is = [&](std::string_view utf8) {
        if (name.size() != utf8.size())
            return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c =
                name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
            if (c != utf8[i])
                return false;
        }
        return true;
    };
    return is("UTF-8") || is("UTF8");
}

} // namespace

void CheckProlog(std::string_view bytes) {
    Units u(bytes);
    if (u.LookingAt("<?xml") && IsSpaceUnit(u.Peek(5))) {
        // Only after a UTF-8 byte order mark does the declared encoding matter here; the
        // declaration is then read in place, without a string for it.
        if (u.Utf8Mark()) {
            constexpr std::size_t kLongest = 256;
            char text[kLongest];
            std::size_t length = 0;
            for (std::size_t k = 0; !u.AtEnd(k) && length < kLongest; ++k) {
                text[length++] = static_cast<char>(u.Peek(k));
                if (std::string_view(text, length).ends_with("?>"))
                    break;
            }
            const std::string_view encoding = EncodingOf(std::string_view(text, length));
            if (!encoding.empty() && !NamesUtf8(encoding)) {
                throw SOAPException("Invalid response: a UTF-8 byte order mark before a "
                                    "declaration of the encoding '" +
                                    std::string(encoding) + "'");
            }
        }
        if (!u.SkipPast("?>"))
            return;
    }
    // Comments, processing instructions and white space may stand before the document type
    // declaration; anything else ends the prolog.
    while (!u.AtEnd()) {
        if (IsSpaceUnit(u.Peek())) {
            u.Skip(1);
        } else if (u.LookingAt("<!--")) {
            u.Skip(4);
            if (!u.SkipPast("-->"))
                return;
        } else if (u.LookingAt("<?")) {
            u.Skip(2);
            if (!u.SkipPast("?>"))
                return;
        } else if (u.LookingAt("<!DOCTYPE")) {
            throw SOAPException("Invalid response: DOCTYPE is not allowed");
        } else {
            return;
        }
    }
}

} // namespace kf::easysoap::detail
