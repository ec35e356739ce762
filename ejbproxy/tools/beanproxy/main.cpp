// beanproxy: generates script proxies for an EJB's remote and home interfaces.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kf/ejb/commandline.h"
#include "kf/ejb/generator.h"
#include "terminal.h"

namespace {

// "12 of 40 classes" on one line that is rewritten; only where someone watches.
class ProgressLine {
public:
    explicit ProgressLine(bool shown) : shown_(shown) {}
    void Show(std::size_t done, std::size_t known) {
        if (!shown_)
            return;
        // A few times a second is what a person reads; a console write costs more than a
        // class under Wine.
        const auto now = std::chrono::steady_clock::now();
        if (used_ && now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        std::fprintf(stderr, "\rbeanproxy: %zu of %zu classes", done, known);
        std::fflush(stderr);
        used_ = true;
    }
    void Clear() {
        if (used_)
            std::fprintf(stderr, "\r%60s\r", "");
    }

private:
    bool shown_;
    bool used_ = false;
    std::chrono::steady_clock::time_point last_;
};

} // namespace

int main(int argc, char** argv) {
    // Standard error comes unbuffered, and the Windows C runtime then writes it a character
    // at a time: on a console each character is a call to the console of its own. Buffered,
    // a line goes out in one write (the progress line is flushed when shown; the Windows
    // runtime buffers a line fully, so the rest goes out at exit).
    std::setvbuf(stderr, nullptr, _IOLBF, BUFSIZ);
    const char* programName = argc > 0 ? argv[0] : "beanproxy";
    std::vector<std::string> arguments(argv + 1, argv + argc);
    switch (kf::ejb::AskedForInformation(arguments)) {
    case kf::ejb::InformationRequest::Usage:
        kf::ejb::PrintHelp(stdout, programName);
        return 1;
    case kf::ejb::InformationRequest::Version:
        std::printf("beanproxy %s\n", kf::ejb::kBeanproxyVersion);
        return 1;
    case kf::ejb::InformationRequest::None:
        break;
    }
    auto request = kf::ejb::ScanArguments(arguments);
    if (!request) {
        kf::ejb::PrintUsage(stderr, programName);
        return 1;
    }

    ProgressLine progress(kf::ejb::StandardErrorIsTerminal());
    const kf::ejb::RunReport report = kf::ejb::GenerateEjbProxies(
        *request, [&](std::size_t done, std::size_t known) { progress.Show(done, known); });
    progress.Clear();
    if (!report.javapNotFound.empty())
        std::fprintf(stderr, "beanproxy: javap not found: looked in %s\n",
                     report.javapNotFound.c_str());
    std::error_code ec;
    const std::string directory = std::filesystem::current_path(ec).string();
    std::fprintf(stderr, "%s\n", kf::ejb::SummaryLine(report, ec ? "." : directory).c_str());
    // The result of a run is told by the files it leaves, never by the exit code.
    return 1;
}
