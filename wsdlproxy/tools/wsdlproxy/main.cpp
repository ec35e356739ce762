// wsdlproxy: writes web-service proxies from a WSDL 1.1 document.

#include <cstdio>

#include "arguments.h"
#include "kf/wsdl/run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = wsdlproxy::Arguments(argc, argv);
    kf::wsdl::DiskSource source;
    kf::wsdl::FileOperations files;
    // The program name is dropped before the run, and an empty list is passed on empty.
    const kf::wsdl::RunResult result = kf::wsdl::RunWsdlproxy(
        std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()),
        "wsdlproxy", source, files);
    // Output and errors are printed only after the run ends, and the run's exit code becomes the
    // process's.
    std::fputs(result.out.c_str(), stdout);
    std::fputs(result.err.c_str(), stderr);
    return result.exitCode;
}
