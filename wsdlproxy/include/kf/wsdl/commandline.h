// wsdlproxy [OPTION]... FILE
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kf::wsdl {

inline constexpr const char* kWsdlproxyVersion = "10.0.0";

struct CommandLine {
    std::string outputDir = ".";
    std::optional<std::string> service, port, className;
    std::string prefix;
    std::string listFile = "wsdlproxies.txt";
    bool strict = false;
    bool quiet = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
    std::string file;
};

// Arguments in UTF-8, the program name left out. False, with the reason, for a bad command
// line.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& out,
                      std::string& error);

std::string UsageText(const std::string& program);
std::string HelpText(const std::string& program);

} // namespace kf::wsdl
