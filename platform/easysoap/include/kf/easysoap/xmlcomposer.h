// Writes SOAP 1.1 envelopes. Every namespace is declared once, on the envelope.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kf/easysoap/soapmethod.h"

namespace kf::easysoap {

enum class BindingStyle : int { Default = 0, Document = 1, Rpc = 2 };

inline constexpr const char* kSoapEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoapEncNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";

// A request whose parameters are all simple values, as most calls are: each one a name in the
// method's namespace with an xsi:type and a text, or nil. It is written without a parameter
// tree, byte for byte as ComposeEnvelope writes the same method built as a tree (a parameter
// of type T in namespace N and text X is the tree's element with attribute xsi:type = T@N and
// value X; a nil one is the element set null). A caller keeps one and overwrites it per call, so
// that the texts keep their storage.
struct SimpleParameter {
    std::string name;             // local name; the namespace is the method's
    std::string typeName, typeNs; // the xsi:type
    std::string text;
    bool null = false;
};
struct SimpleMethod {
    SOAPQName name;                    // the method element
    SOAPQName soapElementName;         // as SOAPMethod::SetSoapElementName
    std::optional<std::string> action; // as SOAPMethod::GetSoapAction
    std::vector<SimpleParameter> parameters;
    std::size_t count = 0; // parameters of this call; the rest only keep their storage
};

class XMLComposer {
public:
    // Line breaks and indentation between elements; process-wide, off at start.
    static void SetAddWhiteSpace(bool on);
    static bool GetAddWhiteSpace();

    // The whole request envelope, UTF-8. The rpc style (and Default) writes the method
    // element with SOAP encoding and unqualified accessors; the document style writes the
    // body element (SetSoapElementName, else the method) and every element qualified.
    static std::string ComposeEnvelope(const SOAPMethod& method, BindingStyle style);
    // The same into `out` (replacing what it held), which keeps its capacity: a proxy writes
    // every request into one buffer.
    static void ComposeEnvelope(const SOAPMethod& method, BindingStyle style, std::string& out);
    static void ComposeEnvelope(const SimpleMethod& method, BindingStyle style, std::string& out);
};

} // namespace kf::easysoap
