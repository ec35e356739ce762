#pragma once
// What the class description parser reads out of one class: its public members, each
// with the script types of its parts, as the proxy writer needs them.

#include <string>
#include <vector>

namespace kf::ejb {

struct ProxyParameter {
    std::string type;   // script type
    int dimensions = 0; // 0, 1, or 2 meaning "2 and more"
};

struct ProxyMember {
    enum class Kind { Field, ArrayField, Method, Constructor };
    Kind kind = Kind::Field;
    std::string javaName; // for a constructor: its class's proxy name
    std::string type;     // empty for void results and constructors
    bool simple = false;
    bool arrayResult = false;
    std::vector<ProxyParameter> parameters;
    std::vector<std::string> exceptions;
    std::string signature;
};

} // namespace kf::ejb
