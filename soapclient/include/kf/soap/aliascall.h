// A proxy call driven by the function's alias text: splitting it, building the request
// from the arguments and writing the response back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kf/easysoap/soapmethod.h"
#include "kf/easysoap/soapresponse.h"
#include "kf/easysoap/xmlcomposer.h"
#include "kf/rt/runtimeext.h"

namespace kf::soap {

struct AliasParts {
    std::u16string method;
    std::u16string parameters; // from the "(" on
    std::u16string ns;
    std::optional<std::u16string> action; // none: no SOAPAction
    std::u16string elementName, elementNs;
};

// Raises std::invalid_argument when the call part holds no "(".
AliasParts SplitAlias(std::u16string_view alias);

enum class ElementForm;

// One entry of the parameter list, or the return part.
struct AliasEntry {
    bool sent = false;
    bool received = false;
    std::u16string type;
    ElementForm form{};
    std::u16string elementName = u"item";
    std::u16string name;
    std::string nameUtf8;
};

// The parameter list and return part of an alias text, read once and kept with the call
// handler: every call of the function walks the same entries.
struct AliasSignature {
    bool listed = false;   // the text opens with "("
    bool cutShort = false; // the list ends in the middle of an entry: SoapScannerException
                           // after the entries before it, as when it is read call by call
    std::vector<AliasEntry> entries;
    std::optional<AliasEntry> result;
};
AliasSignature ReadSignature(std::u16string_view parameters);

// Adds an element for every "in" entry. SoapScannerException for a list cut short.
void BuildRequest(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                  const AliasSignature& signature, easysoap::SOAPMethod& method);
void BuildRequest(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                  std::u16string_view parameters, easysoap::SOAPMethod& method);
// The same request without a parameter tree when every "in" entry is a single value of a simple
// type (no structure, no array): overwrites `method`'s parameters and answers true. False, as
// soon as an entry is found that is not, for BuildRequest to build the request instead.
bool BuildSimpleRequest(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                        const AliasSignature& signature, easysoap::SimpleMethod& method);
// Decodes every "out" entry into its argument, then the return part into the return value.
void ReadResponse(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                  const AliasSignature& signature, const easysoap::SOAPResponse& response);
void ReadResponse(rt::RuntimeContext* runtime, rt::ObjectHandle proxy, rt::CallFrame* frame,
                  std::u16string_view parameters, const easysoap::SOAPResponse& response);

} // namespace kf::soap
