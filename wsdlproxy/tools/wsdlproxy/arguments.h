// The command line as UTF-8 texts, the program first.
#pragma once

#include <string>
#include <vector>

namespace wsdlproxy {

std::vector<std::string> Arguments(int argc, char** argv);

} // namespace wsdlproxy
