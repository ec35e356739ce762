// kfrun: runs a script file against the runtime stand-in.
//   kfrun [-x extension-library]... [-s export-source]... script
// Exit codes: 0 success, 1 uncaught script exception, 2 any other error.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "kf/kfruntime/exportsource.h"
#include "kf/kfruntime/extension.h"
#include "kf/kfruntime/interpreter.h"
#include "kf/kfruntime/text.h"
#include "kf/support/files.h"

namespace {

constexpr const char* kUsage =
    "usage: kfrun [-x extension-library]... [-s export-source]... script\n";

// Everything a user needs without another page; the manual page is made from it.
constexpr const char* kHelp =
    "Runs a script file against the in-memory script runtime.\n"
    "\n"
    "Options:\n"
    "  -x extension-library  load a runtime extension (a shared library with the three\n"
    "                        extension exports, such as soapclientext.so); repeatable\n"
    "  -s export-source      load the classes of an export source (.srx, .srs), such as\n"
    "                        the files beanproxy writes; repeatable, in any order\n"
    "  -h, --help            print this text and exit\n"
    "      --version         print the version and exit\n"
    "\n"
    "The script is UTF-8 text (a byte order mark is skipped); it is checked whole before\n"
    "its first statement runs. Output of print statements goes to standard output, errors\n"
    "to standard error, each naming the file and line.\n"
    "\n"
    "Exit status:\n"
    "  0  the script ran to its end\n"
    "  1  an uncaught script exception (its class and text are printed)\n"
    "  2  any other error: bad arguments, an unreadable or malformed script, an extension\n"
    "     or export source that does not load\n"
    "\n"
    "Environment:\n"
    "  KF_SOAP_STALL_SECONDS\n"
    "                        soapclientext: end a call after this many silent seconds\n"
    "                        (1 to 300; default 300)\n"
    "  JAVA_HOME             uddiclientext: the Java runtime it starts\n"
    "  CLASSPATH             added to that Java VM's class path\n"
    "  KF_JVM_OPTIONS        extra options of that Java VM\n"
    "  KF_UDDI_LOG           a file that gets one line per failed UDDI inquiry\n";

int Usage(const std::string& problem) {
    std::cerr << "kfrun: " << problem << "\n" << kUsage;
    return 2;
}

// The script's bytes as UTF-8 text: a byte order mark is skipped; a directory or a UTF-16
// file is refused with a message that says so.
std::string ReadScript(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw kf::rt::Error(path, 0, "is a directory, not a script file");
    auto read = kf::support::ReadWholeFile(path);
    if (!read)
        throw kf::rt::Error(path, 0, "cannot be read");
    std::string bytes = std::move(*read);
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        throw kf::rt::Error(path, 0, "is UTF-16 text and is not read: save the script as UTF-8");
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> extensions, sources;
    std::string scriptPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-x" || arg == "-s") {
            if (i + 1 >= argc)
                return Usage(arg + (arg == "-x" ? " needs an extension library"
                                                : " needs an export source file"));
            (arg == "-x" ? extensions : sources).push_back(argv[++i]);
        } else if (arg == "-h" || arg == "--help") {
            std::cout << kUsage << "\n" << kHelp;
            return 0;
        } else if (arg == "--version") {
            std::cout << "kfrun " KF_VERSION "\n";
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option '" + arg + "'");
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            return Usage("one script only: '" + scriptPath + "' and then '" + arg + "'");
        }
    }
    if (scriptPath.empty())
        return Usage("no script file given");

    kf::rt::Runtime runtime;
    try {
        for (const auto& path : extensions)
            kf::rt::LoadExtension(runtime, path);
        kf::rt::LoadExportSources(runtime, sources);
        const std::u16string text = kf::rt::Widen(ReadScript(scriptPath));
        // The whole script is checked before any statement runs; then each statement is
        // read again and run at once, so that no tree of the whole script is kept.
        {
            kf::rt::ScriptReader check(text, scriptPath);
            while (check.Next()) {
            }
        }
        kf::rt::ScriptReader reader(text, scriptPath);
        kf::rt::Interpreter interpreter(runtime, std::cout);
        interpreter.Run(reader);
    } catch (const kf::rt::UncaughtException& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        return 2;
    }
    return 0;
}
