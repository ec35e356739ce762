// One run of wsdlproxy: command line in, files and messages out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kf/wsdl/documents.h"
#include "kf/wsdl/output.h"
#include "kf/wsdl/problems.h"

namespace kf::wsdl {

struct RunResult {
    int exitCode = 0; // 0 success, 1 an error, 2 a bad command line
    std::string out;  // help and version
    std::string err;  // messages, usage
};

// Arguments in UTF-8 without the program name. Initialises Xerces-C for the run.
RunResult RunWsdlproxy(const std::vector<std::string>& arguments, const std::string& program,
                       FileSource& source, FileOperations& files);

// Reading and generating without writing: the files a run would write (list file last).
// Throws WsdlError.
struct GenerateRequest {
    std::string file;
    std::optional<std::string> service, port, className;
    std::string prefix;
    std::string listFile = "wsdlproxies.txt";
    bool strict = false;
    ReadLimits limits;
};
std::vector<std::pair<std::string, std::string>> Generate(const GenerateRequest& request,
                                                          FileSource& source, Problems& problems);

} // namespace kf::wsdl
