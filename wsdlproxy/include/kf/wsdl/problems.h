// What a run tells its user: errors end it, warnings and notes do not. Each names the file
// (as given, or as the importing document wrote it) and the line.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kf::wsdl {

struct Problem {
    enum class Kind { Error, Warning, Note } kind = Kind::Error;
    std::string file;
    int line = 0;
    std::string text;
};

// "FILE:LINE: error: TEXT" (warning:, note:); without a line, "FILE: error: TEXT".
std::string FormatProblem(const Problem& problem);

// Ends a run.
class WsdlError : public std::runtime_error {
public:
    WsdlError(std::string file, int line, std::string text);
    Problem problem;
};

// Warnings and notes of a run, each told once.
class Problems {
public:
    void Warn(const std::string& file, int line, const std::string& text);
    void Note(const std::string& file, int line, const std::string& text);
    const std::vector<Problem>& All() const { return all_; }

private:
    void Add(Problem p);
    std::vector<Problem> all_;
};

} // namespace kf::wsdl
