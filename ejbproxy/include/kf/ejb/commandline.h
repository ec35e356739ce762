#pragma once
// The console program's argument scan and usage text.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kf/ejb/generator.h"

namespace kf::ejb {

// What the first argument asks for besides a run: -h, --help, /? or --version.
enum class InformationRequest { None, Usage, Version };
InformationRequest AskedForInformation(const std::vector<std::string>& arguments);

inline constexpr const char* kBeanproxyVersion = "10.0";

// arguments excludes the program name. nullopt when the usage must be printed.
std::optional<RunRequest> ScanArguments(const std::vector<std::string>& arguments);

void PrintUsage(std::FILE* out, const char* programName);
// The usage followed by what the arguments, files, exit status and environment mean.
void PrintHelp(std::FILE* out, const char* programName);

// The line a console run ends with: the files written and where, or how many messages
// ejbproxies.err holds and where it is (and why it could not be written, if so).
std::string SummaryLine(const RunReport& report, const std::string& directory);

} // namespace kf::ejb
