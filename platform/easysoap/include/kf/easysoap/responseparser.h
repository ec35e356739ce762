// Decodes a response envelope: answers up to kSmallResponseBytes with an in-memory parser
// (pugixml), larger ones with a one-pass reader over the answer in place, each where it can
// vouch for the text; anything else streaming with Xerces-C. All give the same tree and refuse
// the same texts.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kf/easysoap/soapresponse.h"

namespace kf::easysoap {

// When a call must have ended, and the text of the SOAPSocketException that ends it there.
struct CallDeadline {
    std::chrono::steady_clock::time_point at;
    std::string message;
};

// A fault raises SOAPFaultException; a text that is not a SOAP envelope, or holds a DOCTYPE,
// raises SOAPException. href="#id" references are resolved. With a deadline, reading an answer
// past it raises SOAPSocketException.
SOAPResponse ParseResponse(std::string_view bytes, const CallDeadline* deadline = nullptr);

// Up to this size an answer is parsed with pugixml: Xerces-C's set-up per document costs more
// than a whole small answer takes there, while pugixml's document of a large answer would hold
// several times the heap of the tree; larger answers are read in place without a document.
inline constexpr std::size_t kSmallResponseBytes = 64 * 1024;

// The three paths on their own, for tests and the differential fuzz target. The small- and
// large-answer paths give nothing for a text they leave to the streaming path (any size: the
// limit is not applied).
SOAPResponse ParseStreamingResponse(std::string_view bytes);
std::optional<SOAPResponse> ParseSmallResponse(std::string_view bytes);
std::optional<SOAPResponse> ParseLargeResponse(std::string_view bytes);

// Starts Xerces-C once for the process; ShutdownXerces ends it (see ReleaseLibraryResources).
void EnsureXercesInitialized();
void ShutdownXerces();

} // namespace kf::easysoap
