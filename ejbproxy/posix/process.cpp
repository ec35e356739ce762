// Child processes on POSIX: posix_spawn with an argument vector, no shell.

#include "kf/ejb/process.h"

#include "childlocale.h"
#include "childspawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kf::ejb {
namespace {

// Closes its descriptor on every return path; a negative value from a failed open is never closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<pid_t> SpawnChild(const std::string& program,
                                const std::vector<std::string>& arguments, int in, int out,
                                int err) {
    // argv[0] is the program as given; the pointers stay valid only while program and arguments
    // live, and posix_spawn does not write through them.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The index in wanted is the child's descriptor number: 0 input, 1 output, 2 error.
    const int wanted[] = {in, out, err};
    for (int target = 0; target < 3; ++target) {
        if (wanted[target] != kInheritDescriptor)
            posix_spawn_file_actions_adddup2(&actions, wanted[target], target);
    }
    // Every child here is a JDK tool.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment = Utf8ChildEnvironment(environment);
    // envp points into the strings of environment, which must not change until posix_spawnp has
    // returned.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp searches PATH when the program name contains no slash.
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return std::nullopt;
    return pid;
}

std::optional<int> RunRedirected(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& outputFile, const std::string& errorFile) {
    // O_CLOEXEC leaves the child only the dup2 copies on descriptors 1 and 2; the parent's copies
    // close when the Descriptors go out of scope.
    Descriptor out(::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    Descriptor err(::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0 || err.get() < 0)
        return std::nullopt;

    std::optional<pid_t> pid =
        SpawnChild(program, arguments, kInheritDescriptor, out.get(), err.get());
    if (!pid)
        return std::nullopt;

    int status = 0;
    // Retries only on EINTR; any other wait error reports the run as not started.
    while (::waitpid(*pid, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A signal death maps to 128 plus the signal number, so SIGKILL (9) gives 137; any other
    // status gives 128.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace kf::ejb
