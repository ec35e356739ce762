// The installer packages: their sizes, and under wine64 in a fresh prefix the median of three
// installs and of three removals of the x64 package, with an empty package's install and
// removal beside as Wine's own cost. The Wine server is kept running throughout, so that its
// start is not counted.
//   msi_bench <wine64> <prefix> <x64.msi> <x86.msi> <empty.msi>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "figures.h"
#include "posix/childprocess.h"

namespace fs = std::filesystem;
using kf::bench::Median;
using kf::bench::Milliseconds;
using kf::bench::Targets;

namespace {

// Runs a program to its end, output discarded; its exit code (-1 when it did not start).
int Run(const std::vector<std::string>& argv) {
    return kf::bench::RunChild(argv).exitCode;
}

// The package's path as Wine sees it.
std::string WinePath(const fs::path& file) {
    std::string path = "Z:" + fs::absolute(file).string();
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

struct Times {
    std::vector<double> install, remove;
};

bool Measure(const std::string& wine, const fs::path& package, int rounds, Times& times) {
    const std::string path = WinePath(package);
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (Run({wine, "msiexec", "/i", path, "/qn"}) != 0)
            return false;
        times.install.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        start = std::chrono::steady_clock::now();
        if (Run({wine, "msiexec", "/x", path, "/qn"}) != 0)
            return false;
        times.remove.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: msi_bench <wine64> <prefix> <x64.msi> <x86.msi> <empty.msi>\n");
        return 2;
    }
    const std::string wine = argv[1];
    const fs::path prefix = argv[2];
    const fs::path x64 = argv[3], x86 = argv[4], empty = argv[5];
    Targets targets;
    std::printf("installer packages\n");
    constexpr double kMegabyte = 1024.0 * 1024.0;
    for (const fs::path& package : {x64, x86}) {
        std::error_code error;
        const auto bytes = fs::file_size(package, error);
        if (error) {
            std::printf("  %s: not built\n", package.filename().c_str());
            continue;
        }
        targets.ReportValue(package.filename().string() + " size", bytes / kMegabyte, 8, "MB");
    }

    // A fresh prefix, made and warmed by one install and removal of the empty package, and a
    // server that stays up between the runs.
    fs::remove_all(prefix);
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    unsetenv("DISPLAY");
    const std::string server = (fs::path(wine).parent_path() / "wineserver").string();
    Run({wine, "wineboot", "-i"});
    pid_t serverPid = 0;
    {
        std::vector<char*> args{const_cast<char*>(server.c_str()), const_cast<char*>("-p"),
                                nullptr};
        posix_spawnp(&serverPid, args[0], nullptr, nullptr, args.data(), environ);
    }
    Times warm, real, nothing;
    const bool ran = Measure(wine, empty, 1, warm) && Measure(wine, x64, 3, real) &&
                     Measure(wine, empty, 3, nothing);
    Run({server, "-k"});
    if (serverPid > 0)
        waitpid(serverPid, nullptr, 0);
    fs::remove_all(prefix);
    if (!ran) {
        std::printf("  msiexec failed\n");
        return 1;
    }
    targets.Report("x64 package install under Wine (median of 3)", Median(real.install), 2000);
    targets.Report("x64 package removal under Wine (median of 3)", Median(real.remove), 2000);
    std::printf("  %-58s %8.2f ms (Wine's own cost)\n", "empty package install",
                Median(nothing.install));
    std::printf("  %-58s %8.2f ms (Wine's own cost)\n", "empty package removal",
                Median(nothing.remove));
    return targets.Misses() ? 1 : 0;
}
