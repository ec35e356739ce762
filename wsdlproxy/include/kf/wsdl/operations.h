// The SOAP 1.1 ports of a WSDL and their operations, as calls the extension can make.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kf/wsdl/types.h"

namespace kf::wsdl {

struct ParamModel {
    std::u16string name; // the element name on the wire
    bool in = false;
    bool out = false;
    const TypeModel* type = nullptr;
    const XmlElementNode* where = nullptr;
};

struct OperationModel {
    std::u16string name; // the operation's name in the port type
    std::u16string method;
    std::u16string ns;
    std::u16string action;
    bool document = false;
    std::u16string element; // document style: the body element
    std::u16string elementNs;
    std::vector<ParamModel> params;
    std::optional<ParamModel> result;
    const XmlElementNode* where = nullptr;
};

struct PortModel {
    std::u16string service;
    std::u16string name;
    std::u16string location;
    bool document = false;
    std::vector<OperationModel> operations;
    const XmlElementNode* where = nullptr;
};

struct PortChoice {
    std::optional<std::u16string> service;
    std::optional<std::u16string> port;
    bool strict = false;
};

// The chosen ports, in document order, with the operations the extension can call; what it
// cannot is told as a warning (an error when strict). Throws WsdlError.
std::vector<PortModel> ReadPorts(const DocumentSet& set, TypeMapper& types,
                                 const PortChoice& choice, Problems& problems);

} // namespace kf::wsdl
