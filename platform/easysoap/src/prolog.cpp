#include "prolog.h"

#include <cstddef>
#include <string>

#include "kf/easysoap/soapexception.h"
#include "units.h"

namespace kf::easysoap::detail {
namespace {

// The value of the declaration's encoding, from its text (as ASCII).
std::string EncodingOf(const std::string& declaration) {
    const std::size_t name = declaration.find("encoding");
    if (name == std::string::npos)
        return {};
    const std::size_t quote = declaration.find_first_of("\"'", name);
    if (quote == std::string::npos)
        return {};
    const std::size_t end = declaration.find(declaration[quote], quote + 1);
    if (end == std::string::npos)
        return {};
    return declaration.substr(quote + 1, end - quote - 1);
}

bool NamesUtf8(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return name == "UTF-8" || name == "UTF8";
}

} // namespace

void CheckProlog(std::string_view bytes) {
    Units u(bytes);
    if (u.LookingAt("<?xml") && IsSpaceUnit(u.Peek(5))) {
        std::string declaration;
        for (std::size_t k = 0; !u.AtEnd(k) && declaration.size() < 256; ++k) {
            declaration += static_cast<char>(u.Peek(k));
            if (declaration.ends_with("?>"))
                break;
        }
        const std::string encoding = EncodingOf(declaration);
        if (u.Utf8Mark() && !encoding.empty() && !NamesUtf8(encoding)) {
            throw SOAPException("Invalid response: a UTF-8 byte order mark before a declaration "
                                "of the encoding '" +
                                encoding + "'");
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
