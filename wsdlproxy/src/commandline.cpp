/*
 * Turns the wsdlproxy arguments into a CommandLine and writes the usage and help texts.
 * ParseCommandLine reads the arguments in one pass. It handles long options, bundled short
 * options, and a lone "--" after which every argument is a file. Valued options are written
 * through a table of pointers into `out`, and flags through pointers to its booleans. After the
 * pass it checks, unless --help or --version was given, that exactly one file was named, that the
 * prefix is legal, and that the folder and list names are not empty. When an option is given
 * twice, the later value wins.
 */
#include "kf/wsdl/commandline.h"

#include <string_view>

namespace kf::wsdl {
namespace {

// Each character must be an ASCII letter, or a digit or "_" after the first. An empty prefix
// passes because the loop never runs. For example, "A1_" passes, "1A" fails at index 0, and a
// 21-letter prefix fails only the length test.
bool LegalPrefix(const std::string& prefix) {
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = prefix[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '_')))
            return false;
    }
    return prefix.size() <= 20;
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    // One valued option: its short letter (0 where it has none) and exactly one non-null target,
    // either a plain string or an optional one.
    struct Valued {
        char letter;
        std::string_view name;
        std::string* plain;
        std::optional<std::string>* optional;
    };
    const Valued valued[] = {
        {'o', "output-dir", &out.outputDir, nullptr},
        {'s', "service", nullptr, &out.service},
        {'p', "port", nullptr, &out.port},
        {'n', "name", nullptr, &out.className},
        {'l', "list", &out.listFile, nullptr},
        {0, "prefix", &out.prefix, nullptr},
    };
    // Stores the value in whichever of the two targets the entry has.
    auto set = [](const Valued& v, const std::string& value) {
        if (v.plain)
            *v.plain = value;
        else
            *v.optional = value;
    };
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-", any argument not starting with '-', and everything after "--" count as file
        // names.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            files.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a.compare(0, 2, "--") == 0) {
            const auto eq = a.find('=');
            // With an '=', the name lies between "--" and it. For example, "--port=P" gives eq 6
            // and length 4, so "port". Without one, npos takes the rest of the argument.
            const std::string name = a.substr(2, eq == std::string::npos ? eq : eq - 2);
            bool known = false;
            for (const Valued& v : valued) {
                if (v.name != name)
                    continue;
                known = true;
                // The value follows the '=' or, failing that, is the next argument. It is consumed
                // even if it begins with '-'.
                if (eq != std::string::npos) {
                    set(v, a.substr(eq + 1));
                } else if (i + 1 < args.size()) {
                    set(v, args[++i]);
                } else {
                    error = "option --" + name + " needs a value";
                    return false;
                }
            }
            if (known)
                continue;
            // A name not in the table may be a flag. An unknown name, or a flag given a value as
            // in "--strict=yes", is refused.
            bool* flag = name == "strict"    ? &out.strict
                         : name == "quiet"   ? &out.quiet
                         : name == "verbose" ? &out.verbose
                         : name == "help"    ? &out.help
                         : name == "version" ? &out.version
                                             : nullptr;
            if (!flag || eq != std::string::npos) {
                error = flag ? "option --" + name + " takes no value" : "unknown option --" + name;
                return false;
            }
            *flag = true;
        } else {
            // Short options may be bundled. q and v are flags, and the scan goes on past them. A
            // valued letter takes the rest of the argument, or the next argument when nothing
            // follows, and ends the bundle. For example, "-qvoDIR" sets quiet and verbose and
            // gives the output folder "DIR".
            for (std::size_t j = 1; j < a.size(); ++j) {
                const char c = a[j];
                if (c == 'q' || c == 'v') {
                    (c == 'q' ? out.quiet : out.verbose) = true;
                    continue;
                }
                const Valued* v = nullptr;
                for (const Valued& candidate : valued)
                    if (candidate.letter == c)
                        v = &candidate;
                if (!v) {
                    error = std::string("unknown option -") + c;
                    return false;
                }
                if (j + 1 < a.size()) {
                    set(*v, a.substr(j + 1));
                } else if (i + 1 < args.size()) {
                    set(*v, args[++i]);
                } else {
                    error = std::string("option -") + c + " needs a value";
                    return false;
                }
                break;
            }
        }
    }
    // Help and version skip every check below, so "--help" with no file succeeds.
    if (out.help || out.version)
        return true;
    if (files.size() != 1) {
        error = files.empty() ? "no WSDL file named" : "more than one WSDL file named";
        return false;
    }
    out.file = files.front();
    if (!LegalPrefix(out.prefix)) {
        error = "the prefix must be letters, digits and \"_\", a letter first, at most 20";
        return false;
    }
    // An empty value, as from "--list=" or -o "", is refused here.
    if (out.outputDir.empty() || out.listFile.empty()) {
        error = "an empty folder or list file name";
        return false;
    }
    return true;
}

// The short text for a bad command line, pointing the user to --help.
std::string UsageText(const std::string& program) {
    return "Usage: " + program + " [OPTION]... FILE\nTry '" + program +
           " --help' for more information.\n";
}

std::string HelpText(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]... FILE\n"
           "Writes web-service proxy classes (.srx) and their structures (.srs) for the\n"
           "SOAP 1.1 ports of the WSDL 1.1 document FILE.\n\n"
           "  -o, --output-dir=DIR  write the files into DIR (default .)\n"
           "  -s, --service=NAME    only the ports of service NAME\n"
           "  -p, --port=NAME       only the port NAME\n"
           "  -n, --name=CLASS      name the proxy class CLASS (one port only)\n"
           "      --prefix=TEXT     put TEXT before every class name\n"
           "  -l, --list=FILE       list the files written in FILE (default\n"
           "                        wsdlproxies.txt, in the output folder)\n"
           "      --strict          unsupported constructs are errors, not warnings\n"
           "  -q                    no warnings or notes\n"
           "  -v                    name each file written\n"
           "      --help            show this help and exit\n"
           "      --version         show the version and exit\n\n"
           "Exit status: 0 on success, 1 on an error, 2 for a bad command line.\n";
}

} // namespace kf::wsdl
