// beanproxy [-classpath pathlist] remote-interface [-home home-interface] [prefix]

#include "kf/ejb/commandline.h"

#include <algorithm>
#include <filesystem>

#include "kf/ejb/resultfiles.h"
#include "kf/ejb/typemap.h"

namespace kf::ejb {

// Only the first argument is checked, compared in lower case, so "-HELP" and "--Version" are
// recognised too.
InformationRequest AskedForInformation(const std::vector<std::string>& arguments) {
    // No Java class name starts with '-' or '/', so these never hide a class.
    if (arguments.empty())
        return InformationRequest::None;
    const std::string first = ToLowerAscii(arguments[0]);
    if (first == "-h" || first == "--help" || first == "-help" || first == "/?" || first == "-?")
        return InformationRequest::Usage;
    if (first == "--version" || first == "-version")
        return InformationRequest::Version;
    return InformationRequest::None;
}

// Arguments are read by position: an optional -classpath pair, then the remote interface, then an
// optional -home pair. A prefix is taken only when exactly one argument remains. With "A x y" no
// prefix is set, because pos + 1 differs from the size.
std::optional<RunRequest> ScanArguments(const std::vector<std::string>& arguments) {
    RunRequest request;
    std::size_t pos = 0;
    if (!arguments.empty() && ToLowerAscii(arguments[0]) == "-classpath") {
        if (arguments.size() > 1)
            request.classPathList = arguments[1];
        // pos skips two even when the value is missing, so "-classpath" alone leaves no remote
        // interface and returns nullopt.
        pos = 2;
    }
    if (pos >= arguments.size())
        return std::nullopt;
    request.remoteInterface = arguments[pos++];

    if (pos < arguments.size() && ToLowerAscii(arguments[pos]) == "-home") {
        if (pos + 1 < arguments.size())
            request.homeInterface = arguments[pos + 1];
        // A trailing "-home" without a value likewise sets no home interface, and pos then passes
        // the end, so no prefix is taken.
        pos += 2;
    }
    if (pos + 1 == arguments.size())
        request.prefix = arguments[pos];
    return request;
}

void PrintUsage(std::FILE* out, const char* programName) {
    std::fprintf(out,
                 " Usage: %s [-classpath pathlists] Fully-Qualified Remote Interface Class Name "
                 "[-home Fully-Qualified Home Interface Class Name] [prefix] \n",
                 programName);
    std::fprintf(out, "\n");
    std::fprintf(out, "The prefix will be prepended to the KF proxy name generated\n");
}

// The usage lines come first, so help and usage output begin alike, and the fixed description
// follows.
void PrintHelp(std::FILE* out, const char* programName) {
    PrintUsage(out, programName);
    std::fputs(
        "\n"
        "Generates script proxies for an EJB: for the remote interface, its home interface\n"
        "and every class they reach, one export source <proxy>.srx per class, the structure\n"
        "mapping <Remote>_ejb_kf_mapping.srs, and the list of generated files ejbproxies.txt,\n"
        "all in the current folder.\n"
        "\n"
        "Arguments:\n"
        "  -classpath pathlist   folders and jars to find the classes in, separated by ':'\n"
        "                        (';' on Windows)\n"
        "  remote-interface      the bean's remote interface, fully qualified\n"
        "  -home home-interface  its home interface (default: the remote name + \"Home\")\n"
        "  prefix                put before the proxy names of classes outside the JDK: a\n"
        "                        letter, then letters, digits, #, $, %, - or _\n"
        "  -h, --help            print this text; --version prints the version\n"
        "\n"
        "Files:\n"
        "  ejbproxies.txt        written into the current folder: the generated files, one a\n"
        "                        line; only when both interfaces were generated and every\n"
        "                        file was written\n"
        "  ejbproxies.err        written into the current folder when anything failed: one\n"
        "                        message a line\n"
        "  javapservice.jar      beside the program or in ../share/kestrelforge-extensions/java\n"
        "                        from it: lets one JVM describe every class\n"
        "\n"
        "Exit status:\n"
        "  Always 1. The result is told by the files: ejbproxies.txt after success, the\n"
        "  messages in ejbproxies.err otherwise. The last line on standard error says how\n"
        "  many files were written and where, or how many messages there are.\n"
        "\n"
        "Environment:\n"
        "  CLASSPATH             added to the class path\n"
        "  PATH                  where javap is looked for when the registry names no JDK\n"
        "  KF_REGISTRY_FILE      a .reg export file read as the registry (Linux): JDKLocation,\n"
        "                        KFSysclasspath and ClassReader under\n"
        "                        HKLM\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java\n"
        "  KF_EJB_CLASS_READER   javap or classfile: force how classes are described\n",
        out);
}

} // namespace kf::ejb

namespace kf::ejb {

// The written files are counted without the error file. So a successful run that also produced
// messages reports only the generated files, and a failure reads, for example, "beanproxy: failed:
// 3 messages in <dir>/<error file>".
std::string SummaryLine(const RunReport& report, const std::string& directory) {
    const std::string errorFile = (std::filesystem::path(directory) / kErrorFileName).string();
    auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string line;
    if (report.succeeded)
        line = "beanproxy: wrote " +
               count(static_cast<std::size_t>(std::count_if(
                         report.written.begin(), report.written.end(),
                         [](const std::string& name) { return name != kErrorFileName; })),
                     "file", "files") +
               " in " + directory + ", listed in " + kResultListFileName;
    else
        line = "beanproxy: failed";
    // The message part follows "; " after success or ": " after failure. When the error file could
    // not be written, its failure reason is given instead of its location.
    if (report.messages != 0) {
        line += (report.succeeded ? "; " : ": ") + count(report.messages, "message", "messages");
        line += report.errorFileFailure.empty()
                    ? " in " + errorFile
                    : ", but " + errorFile + " could not be written: " + report.errorFileFailure;
    }
    return line;
}

} // namespace kf::ejb
