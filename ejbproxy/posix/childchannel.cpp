// Long-lived children on POSIX: a socket pair as the child's standard input and output, so
// that writing to a child that has gone away fails instead of raising SIGPIPE in the caller.

#include "kf/ejb/childchannel.h"

#include "childspawn.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace kf::ejb {
namespace {

// Owns a running child and the parent's end of its socket pair; bytes read past a line end stay in
// buffer_ for the next ReadLine or ReadExactly.
class PosixChildChannel final : public ChildChannel {
public:
    PosixChildChannel(pid_t pid, int socket) : pid_(pid), socket_(socket) {}

    // Shutting down only the write half lets the child see end of input while its last output can
    // still be drained; the socket is closed only after the child has been reaped or killed.
    ~PosixChildChannel() override {
        ::shutdown(socket_, SHUT_WR);
        // The child ends at the end of its input; one that does not is ended.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        pid_t done = 0;
        // Polls every 5 ms for up to 5 seconds; waitpid returning the pid or failing ends the loop
        // early.
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Zero means the child still ran at the deadline; a waitpid error (negative) skips the
        // kill.
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            // Blocks until the killed child is reaped, retrying on EINTR, so no zombie is left
            // behind.
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        ::close(socket_);
    }

    // Loops over partial sends; MSG_NOSIGNAL turns a closed peer into an error return instead of
    // SIGPIPE, and a zero-byte send is also treated as failure.
    bool Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Returns the line without its '\n'; "ab\ncd" gives "ab" and keeps "cd" buffered, and with
    // maxLength 4 the text "abcde\n" fails because the newline sits at 5.
    bool ReadLine(std::string& line, std::size_t maxLength) override {
        line.clear();
        for (;;) {
            if (std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                if (nl > maxLength)
                    return false;
                line.assign(buffer_, 0, nl);
                buffer_.erase(0, nl + 1);
                return true;
            }
            // A buffer already longer than maxLength without a newline cannot yield a short enough
            // line, so reading stops there instead of growing the buffer.
            if (buffer_.size() > maxLength || !Fill())
                return false;
        }
    }

    // Buffered bytes are used first; on end of stream before count bytes, false is returned with
    // the partial bytes left in `bytes`.
    bool ReadExactly(std::size_t count, std::string& bytes) override {
        bytes.clear();
        bytes.reserve(count);
        while (bytes.size() < count) {
            if (buffer_.empty() && !Fill())
                return false;
            const std::size_t take = std::min(count - bytes.size(), buffer_.size());
            bytes.append(buffer_, 0, take);
            buffer_.erase(0, take);
        }
        return true;
    }

private:
    // One recv of at most 64 KiB per call, retried on EINTR; zero (peer closed) or an error gives
    // false.
    bool Fill() {
        char chunk[65536];
        for (;;) {
            ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
    }

    pid_t pid_;
    int socket_;
    std::string buffer_;
};

} // namespace

// Both standard input and output of the child are sockets[1]; SOCK_CLOEXEC keeps the originals out
// of the child, which gets only the dup2 copies.
std::unique_ptr<ChildChannel> ChildChannel::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;

    const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::optional<pid_t> pid = SpawnChild(program, arguments, sockets[1], sockets[1],
                                          discard >= 0 ? discard : kInheritDescriptor);
    // The parent's copies of /dev/null and of the child's end are closed on every path, so the
    // child's exit shows as end of stream on sockets[0].
    if (discard >= 0)
        ::close(discard);
    ::close(sockets[1]);
    if (!pid) {
        ::close(sockets[0]);
        return nullptr;
    }
    return std::make_unique<PosixChildChannel>(*pid, sockets[0]);
}

// Finds the file holding this function through dladdr, falling back to /proc/self/exe; gives its
// canonical directory with a trailing "/", or empty when neither can be resolved.
std::string ModuleDirectory() {
    std::error_code ec;
    std::filesystem::path module;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleDirectory), &info) != 0 && info.dli_fname &&
        *info.dli_fname != '\0')
        module = std::filesystem::canonical(info.dli_fname, ec);
    if (module.empty() || ec)
        module = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec || module.empty())
        return {};
    return module.parent_path().string() + "/";
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Returns the PATH directory, with a trailing "/", holding an executable regular file of that
// name; for PATH "/usr/bin::/bin" it tries "/usr/bin/", "./" and "/bin/"; empty when PATH is unset
// or nothing matches.
std::string FindOnSearchPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    std::string_view rest(path);
    for (;;) {
        const std::size_t colon = rest.find(':');
        std::string directory(rest.substr(0, colon));
        if (directory.empty())
            directory = ".";
        if (directory.back() != '/')
            directory += '/';
        // Directories also pass the X_OK test, hence the regular-file check.
        if (::access((directory + program).c_str(), X_OK) == 0 &&
            IsRegularFile(directory + program))
            return directory;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

} // namespace kf::ejb
