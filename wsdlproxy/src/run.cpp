/*
 * Runs the tool for one command line. It parses the arguments, answers help and version requests
 * at once, and otherwise reads the WSDL documents, maps the chosen ports and writes the generated
 * files. Generate turns the request into pairs of name and bytes, ending with the list file.
 * RunWsdlproxy then places relative names in the output folder before writing them together. A bad
 * command line gives exit code 2, and each caught failure gives exit code 1 with the collected
 * problems printed before the error.
 */
#include "kf/wsdl/run.h"

#include <new>

#include <xercesc/util/PlatformUtils.hpp>

#include "kf/support/utf16.h"
#include "kf/wsdl/commandline.h"
#include "kf/wsdl/operations.h"
#include "kf/wsdl/paths.h"
#include "kf/wsdl/proxywriter.h"

namespace kf::wsdl {
namespace {

// Starts the XML parser's platform support when the object is made and terminates it when the
// object is destroyed, including when an exception leaves the enclosing block.
class XercesSession {
public:
    XercesSession() { xercesc::XMLPlatformUtils::Initialize(); }
    ~XercesSession() { xercesc::XMLPlatformUtils::Terminate(); }
    XercesSession(const XercesSession&) = delete;
    XercesSession& operator=(const XercesSession&) = delete;
};

// An absent option stays absent, and a present one must be valid UTF-8 or the run fails with the
// text named in the message.
std::optional<std::u16string> Wide(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    std::u16string out;
    if (!support::Utf8ToUtf16(*text, out))
        throw WsdlError("wsdlproxy", 0, "not UTF-8: " + *text);
    return out;
}

} // namespace

std::vector<std::pair<std::string, std::string>> Generate(const GenerateRequest& request,
                                                          FileSource& source, Problems& problems) {
    // The steps run in order: read the documents, map the ports with the type mapper, then write.
    // Any of them may throw and stop the run.
    const DocumentSet set = ReadDocuments(request.file, source, request.limits);
    TypeMapper types(set, problems);
    PortChoice choice{Wide(request.service), Wide(request.port), request.strict};
    const std::vector<PortModel> ports = ReadPorts(set, types, choice, problems);
    WriterOptions options;
    options.prefix = request.prefix;
    options.className = Wide(request.className);
    // The comment in each class names only the WSDL file name, not its folder.
    options.wsdlName = PathToUtf8(PathFromUtf8(request.file).filename());
    const GeneratedFiles files = WriteProxies(set, ports, options);
    std::vector<std::pair<std::string, std::string>> out;
    for (const OutputFile& f : files.files)
        out.emplace_back(f.name, f.bytes);
    // The list file comes last, after every generated file.
    out.emplace_back(request.listFile, ListText(files));
    return out;
}

RunResult RunWsdlproxy(const std::vector<std::string>& arguments, const std::string& program,
                       FileSource& source, FileOperations& fileOps) {
    RunResult result;
    CommandLine line;
    std::string why;
    // A bad command line writes the reason and the usage text to err and gives exit code 2.
    if (!ParseCommandLine(arguments, line, why)) {
        result.exitCode = 2;
        result.err = program + ": " + why + "\n" + UsageText(program);
        return result;
    }
    if (line.help) {
        result.out = HelpText(program);
        return result;
    }
    if (line.version) {
        result.out = std::string("wsdlproxy ") + kWsdlproxyVersion + "\n";
        return result;
    }

    Problems problems;
    // tell prints the collected warnings and notes unless quiet is set. It runs before an error's
    // own line, so the error ends the output.
    auto tell = [&] {
        if (line.quiet)
            return;
        for (const Problem& p : problems.All())
            result.err += FormatProblem(p) + "\n";
    };
    try {
        // The parser session lives only inside the try, so it is ended before any catch handler
        // runs.
        XercesSession xerces;
        GenerateRequest request;
        request.file = line.file;
        request.service = line.service;
        request.port = line.port;
        request.className = line.className;
        request.prefix = line.prefix;
        request.listFile = line.listFile;
        request.strict = line.strict;
        const auto files = Generate(request, source, problems);

        const std::filesystem::path folder = PathFromUtf8(line.outputDir);
        std::error_code ec;
        // The output folder must already exist, since it is not created here.
        if (!std::filesystem::is_directory(folder, ec))
            throw WsdlError(line.outputDir, 0, "no such folder");
        std::vector<PendingFile> pending;
        for (const auto& [name, bytes] : files) {
            const std::filesystem::path p = PathFromUtf8(name);
            // Absolute names are kept as given, and relative ones go into the output folder.
            pending.push_back({p.is_absolute() ? p : folder / p, bytes});
        }
        WriteAllOrNothing(pending, fileOps);
        tell();
        if (line.verbose)
            for (const PendingFile& f : pending)
                result.err += "wsdlproxy: wrote " + PathToUtf8(f.path) + "\n";
        return result;
    } catch (const WsdlError& e) {
        tell();
        result.err += FormatProblem(e.problem) + "\n";
    } catch (const std::bad_alloc&) {
        tell();
        result.err += program + ": error: out of memory\n";
    } catch (const xercesc::XMLException&) {
        result.err += program + ": error: the XML parser cannot be started\n";
    }
    // Every caught failure ends here with exit code 1.
    result.exitCode = 1;
    return result;
}

} // namespace kf::wsdl
