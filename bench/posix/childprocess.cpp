/*
 * Starts the program with posix_spawnp, its standard output and error sent to /dev/null, then
 * polls it until it ends, sampling its peak resident size from /proc between checks. The parent's
 * working folder is switched around the spawn so the child inherits it, then put back.
 */
#include "childprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace kf::bench {
namespace {

// Peak resident size in KiB from the VmHWM line of /proc/<pid>/status; 0 when the file or line is
// gone, as after the child has exited.
long ReadPeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

} // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child only; the parent's descriptors stay as they are.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The working folder is the parent's at the moment of the spawn.
    std::error_code ignored;
    const std::filesystem::path previous = std::filesystem::current_path(ignored);
    if (!dir.empty())
        std::filesystem::current_path(dir);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    if (!dir.empty())
        std::filesystem::current_path(previous, ignored);
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return run;
    run.started = true;
    int status = 0;
    // Sampling before each waitpid keeps the last reading from just before exit; when waitpid
    // fails, the run returns started but without seconds or exit code.
    for (;;) {
        run.peakKiB = std::max(run.peakKiB, ReadPeakKiB(pid));
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace kf::bench
