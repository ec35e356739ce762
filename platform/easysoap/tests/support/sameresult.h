// What the two response parsers give for one text, and whether the two are the same: the same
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

// The streaming path, or the small-answer path (nothing when it leaves the text to the other).
inline std::optional<ParseResult> Parse(std::string_view bytes, bool small) {
    ParseResult r;
    try {
        if (small) {
            r.response = easysoap::ParseSmallResponse(bytes);
            if (!r.response)
                return std::nullopt;
        } else {
            r.response = easysoap::ParseStreamingResponse(bytes);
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
