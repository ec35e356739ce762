// What the response parsers give for one text, and whether the two are the same: the same
// tree, or the same refusal (kind of exception and message).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kf/easysoap/responseparser.h"
#include "kf/easysoap/soapexception.h"

namespace kf::soaptest {

inline bool SameTree(const easysoap::SOAPParameter& a, const easysoap::SOAPParameter& b) {
    if (!(a.GetName() == b.GetName()) || a.IsNull() != b.IsNull() || a.IsStruct() != b.IsStruct() ||
        a.GetString() != b.GetString() || a.GetAttributes() != b.GetAttributes() ||
        a.GetArray().size() != b.GetArray().size())
        return false;
    for (std::size_t i = 0; i < a.GetArray().size(); ++i) {
        if (!SameTree(*a.GetArray()[i], *b.GetArray()[i]))
            return false;
    }
    return true;
}

struct ParseResult {
    std::optional<easysoap::SOAPResponse> response;
    std::string refusal; // "fault: ..." or "error: ..." when refused
};

enum class Path { Streaming, Small, Large };

// What one path gives; nothing when an in-memory path leaves the text to the streaming one.
inline std::optional<ParseResult> Parse(std::string_view bytes, Path path) {
    ParseResult r;
    try {
        if (path == Path::Streaming) {
            r.response = easysoap::ParseStreamingResponse(bytes);
        } else {
            r.response = path == Path::Small ? easysoap::ParseSmallResponse(bytes)
                                             : easysoap::ParseLargeResponse(bytes);
            if (!r.response)
                return std::nullopt;
        }
    } catch (const easysoap::SOAPFaultException& e) {
        r.refusal = std::string("fault: ") + e.what();
    } catch (const easysoap::SOAPException& e) {
        r.refusal = std::string("error: ") + e.what();
    }
    return r;
}

inline bool SameResult(const ParseResult& a, const ParseResult& b) {
    if (a.response && b.response)
        return SameTree(a.response->GetMethod(), b.response->GetMethod());
    return !a.response && !b.response && a.refusal == b.refusal;
}

} // namespace kf::soaptest
