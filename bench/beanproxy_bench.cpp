// Measures beanproxy over a bean with its three runners in the same run: class files read
// directly (KF_EJB_CLASS_READER=classfile), one JVM for all classes, and one javap process
// per class (selected by pointing JDKLocation at a folder that holds javap but no java).
// Prints classes reached, wall time and peak memory of beanproxy itself side by side, and
// the time of one javap invocation over every reached class.
//
// With --wine, the win64 beanproxy.exe reads the same classes under Wine against the same
// JDK's runtime image (no Windows JDK: JDKLocation names the Linux JDK through drive Z:),
// with Wine's own start (an empty cmd /c exit in the same prefix) beside it as the baseline.
// The loader is started directly, in a prefix made ready before (cmake/wine-run does that),
// so that what is measured is the program under Wine and not the test lanes' wrapper.
//
// beanproxy_bench [--wine <wine64 loader> <wineprefix> <beanproxy.exe>]
//                 <beanproxy> <jdk-home> <class-path> <remote-interface> [prefix]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "posix/childprocess.h"
namespace fs = std::filesystem;

namespace {

using Measurement = kf::bench::ChildRun;

// Runs a program in dir with stdout and stderr discarded, sampling its peak resident size.
Measurement Run(const std::vector<std::string>& argv, const fs::path& dir) {
    const Measurement m = kf::bench::RunChild(argv, dir);
    if (!m.started) {
        std::cerr << "cannot start " << argv[0] << "\n";
        std::exit(2);
    }
    return m;
}

void WriteRegistry(const fs::path& file, const fs::path& jdk) {
    std::ofstream(file)
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java]\n"
        << "\"JDKLocation\"=\"" << jdk.string() << "\"\n";
}

std::vector<std::string> ReachedClasses(const fs::path& mappingFile) {
    std::vector<std::string> names;
    std::ifstream in(mappingFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        auto open = line.find("= \"");
        auto colon = line.rfind(':');
        if (open != std::string::npos && colon != std::string::npos && colon > open)
            names.push_back(line.substr(open + 3, colon - open - 3));
    }
    return names;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A host path as Wine shows it: drive Z: is the host's root.
std::string WinePath(const std::string& hostPath) {
    std::string path = "Z:" + hostPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

constexpr int kWineRuns = 5;
constexpr int kDirectRuns = 5;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct WineRunner {
    std::string loader, prefix, beanproxy;
    std::vector<std::string> Command(std::vector<std::string> args) const {
        args.insert(args.begin(), loader);
        return args;
    }
};

} // namespace

int main(int argc, char** argv) {
    std::optional<WineRunner> wine;
    if (argc > 4 && std::string(argv[1]) == "--wine") {
        wine = WineRunner{argv[2], fs::absolute(argv[3]).string(), fs::absolute(argv[4]).string()};
        argv += 4;
        argc -= 4;
    }
    if (argc < 5) {
        std::cerr << "usage: beanproxy_bench [--wine <wine64 loader> <wineprefix> <beanproxy.exe>] "
                     "<beanproxy> <jdk-home> <class-path> <remote-interface> [prefix]\n";
        return 2;
    }
    const fs::path beanproxy = fs::absolute(argv[1]);
    const fs::path jdk = fs::absolute(argv[2]);
    const std::string classPath = argv[3];
    const std::string remote = argv[4];
    const std::string prefix = argc > 5 ? argv[5] : "";
    const fs::path work = fs::temp_directory_path() / ("kf-bench-" + std::to_string(getpid()));
    fs::create_directories(work / "classfile");
    fs::create_directories(work / "service");
    fs::create_directories(work / "process");
    fs::create_directories(work / "javaponly" / "bin");
    fs::create_symlink(jdk / "bin" / "javap", work / "javaponly" / "bin" / "javap");
    WriteRegistry(work / "service.reg", jdk);
    WriteRegistry(work / "process.reg", work / "javaponly");

    std::vector<std::string> command{beanproxy.string(), "-classpath", classPath, remote};
    if (!prefix.empty())
        command.push_back(prefix);

    setenv("KF_REGISTRY_FILE", (work / "service.reg").c_str(), 1);
    setenv("KF_EJB_CLASS_READER", "classfile", 1);
    // A run that reads class files takes tens of milliseconds, and the first one also reads
    // the JDK's image from disk: one warm-up, then the median of several (the largest peak).
    // Each writes into an empty folder, as the other runners do: replacing files costs the
    // file system more than writing new ones.
    Run(command, work / "classfile");
    Measurement direct;
    std::vector<double> directTimes;
    for (int k = 0; k < kDirectRuns; ++k) {
        fs::remove_all(work / "classfile");
        fs::create_directories(work / "classfile");
        const Measurement m = Run(command, work / "classfile");
        directTimes.push_back(m.seconds);
        direct.peakKiB = std::max(direct.peakKiB, m.peakKiB);
        direct.exitCode = m.exitCode;
    }
    direct.seconds = Median(directTimes);
    setenv("KF_EJB_CLASS_READER", "javap", 1);
    const Measurement service = Run(command, work / "service");
    setenv("KF_REGISTRY_FILE", (work / "process.reg").c_str(), 1);
    const Measurement process = Run(command, work / "process");
    unsetenv("KF_REGISTRY_FILE");
    unsetenv("KF_EJB_CLASS_READER");

    // Under Wine: the registry set once, one run to start the prefix's server, then Wine's
    // own start and the whole run measured.
    Measurement wineStart, wineRun;
    if (wine) {
        fs::create_directories(work / "wine");
        setenv("WINEPREFIX", wine->prefix.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
        unsetenv("DISPLAY");
        const std::string key = "HKLM\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java";
        Run(wine->Command(
                {"reg", "add", key, "/v", "JDKLocation", "/d", WinePath(jdk.string()), "/f"}),
            work);
        Run(wine->Command({"reg", "add", key, "/v", "ClassReader", "/d", "classfile", "/f"}), work);
        std::string winePath;
        for (std::size_t start = 0;;) {
            const std::size_t end = classPath.find(':', start);
            const std::string item = classPath.substr(start, end - start);
            winePath += (winePath.empty() ? "" : ";") + WinePath(fs::absolute(item).string());
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        std::vector<std::string> args{wine->beanproxy, "-classpath", winePath, remote};
        if (!prefix.empty())
            args.push_back(prefix);
        Run(wine->Command({"cmd", "/c", "exit"}), work);
        // Wine's times vary from run to run far more than a native program's: the median of
        // several runs, the two kinds taken in turn so that both see the same machine.
        std::vector<double> starts, runs;
        for (int k = 0; k < kWineRuns; ++k) {
            starts.push_back(Run(wine->Command({"cmd", "/c", "exit"}), work).seconds);
            fs::remove_all(work / "wine");
            fs::create_directories(work / "wine");
            runs.push_back(Run(wine->Command(args), work / "wine").seconds);
        }
        wineStart.seconds = Median(starts);
        wineRun.seconds = Median(runs);
    }

    const std::string simple = remote.substr(remote.rfind('.') + 1);
    const auto mapping = work / "service" / (simple + "_ejb_kf_mapping.srs");
    const std::vector<std::string> classes = ReachedClasses(mapping);
    std::vector<std::string> single{(jdk / "bin" / "javap").string(), "-s", "-public", "-classpath",
                                    classPath};
    single.insert(single.end(), classes.begin(), classes.end());
    const Measurement floor = Run(single, work);

    const auto count = [](const fs::path& d) {
        return std::distance(fs::directory_iterator(d), fs::directory_iterator());
    };
    bool identical = true;
    std::vector<const char*> others{"process", "classfile"};
    if (wine)
        others.push_back("wine");
    for (const char* other : others) {
        for (const auto& e : fs::directory_iterator(work / "service")) {
            // javap's messages carry the host's line end: a Windows error file differs there.
            if (std::string(other) == "wine" && e.path().filename() == "ejbproxies.err")
                continue;
            identical = identical && Read(e.path()) == Read(work / other / e.path().filename());
        }
        identical = identical && count(work / "service") == count(work / other);
    }

    std::printf("bean %s: %zu classes reached%s\n", remote.c_str(), classes.size(),
                classes.empty() ? " (run failed)" : "");
    std::printf("  %-24s %12s %12s %12s\n", "", "class files", "one JVM", "per class");
    std::printf("  %-24s %12s\n", "", "(median)");
    std::printf("  %-24s %10.3f s %10.3f s %10.2f s\n", "whole run", direct.seconds,
                service.seconds, process.seconds);
    std::printf("  %-24s %9.1f MB %9.1f MB %9.1f MB\n", "beanproxy peak memory",
                direct.peakKiB / 1024.0, service.peakKiB / 1024.0, process.peakKiB / 1024.0);
    std::printf("  %-24s %10.3fx %10.3fx %10.1fx\n", "against single javap",
                direct.seconds / floor.seconds, service.seconds / floor.seconds,
                process.seconds / floor.seconds);
    std::printf("  single javap, all      %8.2f s\n", floor.seconds);
    const bool wineMet = !wine || wineRun.seconds < 0.5;
    if (wine) {
        std::printf("  under Wine, win64 beanproxy.exe, class files: %.3f s whole run, "
                    "Wine's own start %.3f s (medians of %d)\n",
                    wineRun.seconds, wineStart.seconds, kWineRuns);
        std::printf("  Wine whole run         %8.3f s  (target < 0.5)  %s\n", wineRun.seconds,
                    wineMet ? "ok" : "MISSED");
    }
    const double speedup = process.seconds / service.seconds;
    const double overFloor = service.seconds / floor.seconds;
    const double directOverFloor = direct.seconds / floor.seconds;
    const long peak = std::max({service.peakKiB, process.peakKiB, direct.peakKiB});
    std::printf("  per-process / service  %8.1fx  (target >= 10)  %s\n", speedup,
                speedup >= 10 ? "ok" : "MISSED");
    std::printf("  service / single javap %8.2fx  (target <= 1.5) %s\n", overFloor,
                overFloor <= 1.5 ? "ok" : "MISSED");
    std::printf("  class files / javap    %8.3fx  (target <= 0.1) %s\n", directOverFloor,
                directOverFloor <= 0.1 ? "ok" : "MISSED");
    std::printf("  beanproxy peak memory  %8.1f MB (target < 50)  %s\n", peak / 1024.0,
                peak < 50 * 1024 ? "ok" : "MISSED");
    std::printf("  output files identical %s\n", identical ? "yes" : "NO");
    fs::remove_all(work);
    const bool met = speedup >= 10 && overFloor <= 1.5 && directOverFloor <= 0.1 &&
                     peak < 50 * 1024 && identical && !classes.empty() && wineMet;
    return met ? 0 : 1;
}
