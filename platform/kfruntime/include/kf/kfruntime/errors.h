// Failures of loading and running, with the file and line they concern.
#pragma once

#include <stdexcept>
#include <string>

namespace kf::rt {

// what() is "file:line: message" (or "file: message" when there is no line).
class Error : public std::runtime_error {
public:
    Error(const std::string& file, int line, const std::string& message)
        : std::runtime_error(Where(file, line) + Printable(message)), file_(file), line_(line) {}
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    // A NUL (from a file's text) would end what() where it stands.
    static std::string Printable(const std::string& message) {
        std::string out;
        for (char c : message) {
            if (c == '\0')
                out += "\\0";
            else
                out += c;
        }
        return out;
    }
    static std::string Where(const std::string& file, int line) {
        if (file.empty())
            return {};
        return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
    }
    std::string file_;
    int line_;
};

} // namespace kf::rt
