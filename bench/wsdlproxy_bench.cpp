// Measures wsdlproxy over a real-world-sized description written here, deterministically: a
// WSDL and the 8 schemas it imports (about 5 MB), 500 document/literal operations on 4 ports,
// 2,000 complex types. Prints the median of 5 whole runs and the peak resident size (sampled
// from /proc), the time per MB beside a tenth-size description's, and with --wine the win64
// wsdlproxy.exe under Wine with Wine's own start (an empty cmd /c exit) beside it.
//
// wsdlproxy_bench [--wine <wine64 loader> <wineprefix> <wsdlproxy.exe>] <wsdlproxy>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "posix/childprocess.h"

namespace fs = std::filesystem;

namespace {

// Types are dealt over the schemas by this stride: type i goes into schema i % 8, and its
// "previous" field names type i - 8, which is in the same schema, so no schema refers to another.
constexpr int kSchemas = 8;
// Operation o belongs to port o % 4 in both its portType and its binding, so 500 operations give
// 125 per port.
constexpr int kPorts = 4;
constexpr int kRuns = 5;

using Measurement = kf::bench::ChildRun;

// Runs a program with its output discarded, sampling its peak resident size.
Measurement Run(const std::vector<std::string>& argv) {
    // Run ends the whole bench with exit code 2 when the child cannot start, so callers never see
    // an unstarted measurement; a nonzero exit code of a started child is left for the caller to
    // judge.
    const Measurement m = kf::bench::RunChild(argv);
    if (!m.started) {
        std::cerr << "cannot start " << argv[0] << "\n";
        std::exit(2);
    }
    return m;
}

std::string TypeName(int i) {
    return "Record" + std::to_string(i);
}

// Writes the description into `dir`: `types` complex types spread over the schemas, each
// with documented fields of built-in types and a field of an earlier type, and `operations`
// operations spread over the ports. Returns its size in bytes.
std::uintmax_t WriteDescription(const fs::path& dir, int types, int operations) {
    fs::create_directories(dir);
    const char* builtins[] = {"xsd:string",  "xsd:int",     "xsd:double", "xsd:dateTime",
                              "xsd:boolean", "xsd:decimal", "xsd:long",   "xsd:base64Binary"};
    // The 40-character note pads every field's documentation to bulk up the files: 12 fields of
    // 2,000 types add 24,000 notes, about 960,000 bytes.
    const std::string note(40, 'n');
    for (int s = 0; s < kSchemas; ++s) {
        std::ofstream out(dir / ("types" + std::to_string(s) + ".xsd"), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
               "xmlns:t=\"urn:bench:types\" targetNamespace=\"urn:bench:types\" "
               "elementFormDefault=\"qualified\">\n";
        // Schema s takes types s, s+8, s+16, …, so each type from 0 to types-1 is written exactly
        // once: 250 per schema for 2,000 types, 25 for 200.
        for (int i = s; i < types; i += kSchemas) {
            out << "  <xsd:complexType name=\"" << TypeName(i) << "\">\n"
                << "    <xsd:annotation><xsd:documentation>A record of the benchmark, number " << i
                << ".</xsd:documentation></xsd:annotation>\n    <xsd:sequence>\n";
            // The built-in type rotates with both the record and the field, e.g. record 3's field
            // 0 is builtins[3], xsd:dateTime, and its field 5 wraps to builtins[0].
            for (int f = 0; f < 12; ++f)
                out << "      <xsd:element name=\"field" << f << "\" type=\""
                    << builtins[(i + f) % 8] << "\"><xsd:annotation><xsd:documentation>Field " << f
                    << " of record " << i << ": " << note
                    << "</xsd:documentation></xsd:annotation></xsd:element>\n";
            // Records 0 to 7 have no earlier type in their schema, so they have no "previous"
            // field; the others chain back, e.g. Record17 to Record9 to Record1.
            if (i >= kSchemas)
                out << "      <xsd:element name=\"previous\" type=\"t:" << TypeName(i - kSchemas)
                    << "\"/>\n";
            out << "    </xsd:sequence>\n  </xsd:complexType>\n";
        }
        out << "</xsd:schema>\n";
    }
    std::ofstream out(dir / "bench.wsdl", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<definitions targetNamespace=\"urn:bench\" xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"urn:bench\" "
           "xmlns:t=\"urn:bench:types\">\n<types>\n<xsd:schema targetNamespace=\"urn:bench:types\" "
           "elementFormDefault=\"qualified\">\n";
    for (int s = 0; s < kSchemas; ++s)
        out << "<xsd:import namespace=\"urn:bench:types\" schemaLocation=\"types" << s
            << ".xsd\"/>\n";
    for (int o = 0; o < operations; ++o) {
        // The request uses record (o * 7) % types and the response the next one, wrapping: with
        // 2,000 types, op300 takes Record100 and returns Record101; op 1999's type would answer
        // with Record0.
        const int type = (o * 7) % types;
        out << "<xsd:element name=\"op" << o << "\"><xsd:complexType><xsd:sequence>"
            << "<xsd:element name=\"key\" type=\"xsd:string\"/>"
            << "<xsd:element name=\"count\" type=\"xsd:int\"/>"
            << "<xsd:element name=\"record\" type=\"t:" << TypeName(type) << "\"/>"
            << "</xsd:sequence></xsd:complexType></xsd:element>\n"
            << "<xsd:element name=\"op" << o << "Response\"><xsd:complexType><xsd:sequence>"
            << "<xsd:element name=\"result\" type=\"t:" << TypeName((type + 1) % types) << "\"/>"
            << "</xsd:sequence></xsd:complexType></xsd:element>\n";
    }
    out << "</xsd:schema>\n</types>\n";
    // Each operation gets an In and an Out message, each with one part bound to its wrapper
    // element, as the document/literal style needs.
    for (int o = 0; o < operations; ++o)
        out << "<message name=\"op" << o << "In\"><part name=\"parameters\" element=\"t:op" << o
            << "\"/></message>\n<message name=\"op" << o
            << "Out\"><part name=\"parameters\" element=\"t:op" << o << "Response\"/></message>\n";
    for (int p = 0; p < kPorts; ++p) {
        out << "<portType name=\"Port" << p << "\">\n";
        // This stride matches the binding loop below, so every operation in a portType has its
        // binding operation under the same port number.
        for (int o = p; o < operations; o += kPorts)
            out << "<operation name=\"op" << o << "\"><input message=\"tns:op" << o
                << "In\"/><output message=\"tns:op" << o << "Out\"/></operation>\n";
        out << "</portType>\n<binding name=\"Binding" << p << "\" type=\"tns:Port" << p
            << "\"><soap:binding style=\"document\" "
               "transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n";
        for (int o = p; o < operations; o += kPorts)
            out << "<operation name=\"op" << o << "\"><soap:operation soapAction=\"urn:bench#op"
                << o << "\"/><input><soap:body use=\"literal\"/></input>"
                << "<output><soap:body use=\"literal\"/></output></operation>\n";
        out << "</binding>\n";
    }
    out << "<service name=\"Bench\">\n";
    for (int p = 0; p < kPorts; ++p)
        out << "<port name=\"Port" << p << "\" binding=\"tns:Binding" << p
            << "\"><soap:address location=\"http://localhost:8080/bench/" << p << "\"/></port>\n";
    out << "</service>\n</definitions>\n";
    out.close();
    // The size is the sum of every file directly in dir, the 8 schemas and the WSDL; anything else
    // already in that folder would be counted too.
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(dir))
        bytes += fs::file_size(e.path());
    return bytes;
}

// The median time and largest peak of kRuns runs, each into an empty folder.
Measurement Median(const std::vector<std::string>& command, const fs::path& out) {
    std::vector<double> times;
    Measurement result;
    for (int k = 0; k < kRuns; ++k) {
        // Clearing and recreating out before each run makes every timed run write into an empty
        // folder.
        fs::remove_all(out);
        fs::create_directories(out);
        const Measurement m = Run(command);
        // Any run that fails ends the bench with exit code 1, so a median is never taken over
        // broken runs.
        if (m.exitCode != 0) {
            std::cerr << command.front() << " ended with " << m.exitCode << "\n";
            std::exit(1);
        }
        times.push_back(m.seconds);
        // Times are reduced to their median, but the peak resident size keeps the largest of the
        // runs.
        result.peakKiB = std::max(result.peakKiB, m.peakKiB);
    }
    result.seconds = kf::bench::Median(times);
    result.exitCode = 0;
    return result;
}

std::string WinePath(const std::string& hostPath) {
    // Wine's Z: drive maps the host root, so /tmp/w/out becomes Z:\tmp\w\out.
    std::string path = "Z:" + hostPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string loader, prefix, exe;
    // --wine is recognised only as the first argument with exactly four more after it; erasing the
    // first four leaves the native wsdlproxy path alone in args.
    if (args.size() == 5 && args[0] == "--wine") {
        loader = args[1];
        prefix = fs::absolute(args[2]).string();
        exe = fs::absolute(args[3]).string();
        args.erase(args.begin(), args.begin() + 4);
    }
    if (args.size() != 1) {
        std::cerr << "usage: wsdlproxy_bench [--wine <wine64 loader> <wineprefix> "
                     "<wsdlproxy.exe>] <wsdlproxy>\n";
        return 2;
    }
    const std::string wsdlproxy = fs::absolute(args[0]).string();
    // The process id in the folder name keeps concurrent runs from sharing their files.
    const fs::path work =
        fs::temp_directory_path() / ("wsdlproxy_bench." + std::to_string(getpid()));
    // The tenth-size description has a tenth of the types and operations, so its bytes are roughly
    // a tenth of the full one's.
    const std::uintmax_t fullBytes = WriteDescription(work / "full", 2000, 500);
    const std::uintmax_t tenthBytes = WriteDescription(work / "tenth", 200, 50);

    auto command = [&](const char* which) {
        return std::vector<std::string>{wsdlproxy, "-q", "-o", (work / "out").string(),
                                        (work / which / "bench.wsdl").string()};
    };
    // This first run is neither timed nor checked; it only brings the files into the page cache.
    Run(command("full")); // warm the page cache
    const Measurement full = Median(command("full"), work / "out");
    const Measurement tenth = Median(command("tenth"), work / "out");
    const double fullMB = double(fullBytes) / (1 << 20), tenthMB = double(tenthBytes) / (1 << 20);
    // Seconds per MB of the full run over the tenth's: 0.8 s for 5 MB (0.16 s/MB) against 0.1 s
    // for 0.5 MB (0.2 s/MB) gives 0.8; above 1.5 means time grows faster than size.
    const double ratio = (full.seconds / fullMB) / (tenth.seconds / tenthMB);

    std::printf("wsdlproxy: %.1f MB description (a WSDL and %d schemas), 500 operations on %d "
                "ports, 2,000 complex types\n",
                fullMB, kSchemas, kPorts);
    kf::bench::Targets targets;
    targets.Report("whole run, median of 5", full.seconds * 1000, 1000);
    targets.ReportValue("peak resident size", full.peakKiB / 1024.0, 128, "MB");
    std::printf("  tenth-size run (%.2f MB): %.2f ms\n", tenthMB, tenth.seconds * 1000);
    // A ratio's target has a fraction, which ReportValue would round away.
    std::printf("  %-58s %8.2f x (target <= 1.5 x)%s\n", "time per MB against the tenth-size run's",
                ratio, ratio <= 1.5 ? "" : "  MISSED");
    // The ratio is not counted by Targets, so its result is kept here and folded into the exit
    // code.
    const bool ratioMet = ratio <= 1.5;

    if (!exe.empty()) {
        // Set in this process so every Wine child inherits them: the prefix, Wine's debug output
        // off, and mscoree, mshtml and winemenubuilder disabled.
        setenv("WINEPREFIX", prefix.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
        // This untimed start brings up the prefix's server, so the sampled starts that follow
        // measure a start against a running server.
        Run({loader, "cmd", "/c", "exit"}); // the prefix's server up
        std::vector<double> starts;
        for (int k = 0; k < kRuns; ++k)
            starts.push_back(Run({loader, "cmd", "/c", "exit"}).seconds);
        // The Wine run gets Z: paths for its arguments, while Median still clears the output
        // folder by its host path.
        const Measurement wine = Median({loader, exe, "-q", "-o", WinePath((work / "out").string()),
                                         WinePath((work / "full" / "bench.wsdl").string())},
                                        work / "out");
        std::printf("  under Wine, Wine's own start (cmd /c exit): %.2f ms\n",
                    kf::bench::Median(starts) * 1000);
        targets.Report("win64 wsdlproxy.exe under Wine, whole run", wine.seconds * 1000, 2500);
    }
    // KF_BENCH_KEEP=1 keeps the description (and the last output) for a closer look.
    if (const char* keep = std::getenv("KF_BENCH_KEEP"); keep && std::string(keep) == "1")
        std::printf("  kept: %s\n", work.string().c_str());
    else
        fs::remove_all(work);
    // Exit code 0 only when no target was missed and the ratio is met, otherwise 1; exit code 2
    // comes earlier, from a usage error or a program that cannot start.
    return targets.Misses() == 0 && ratioMet ? 0 : 1;
}
