#include "../arguments.h"

namespace wsdlproxy {

// File names are bytes here; they are passed on as they came.
std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace wsdlproxy
