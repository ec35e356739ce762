/*
 * Formats diagnostics as "file:line: kind: text" and collects warnings and notes without repeats.
 * WsdlError carries an error both as an exception message and as a Problem, so callers print it
 * the same way as the collected problems.
 */
#include "kf/wsdl/problems.h"

#include <algorithm>

namespace kf::wsdl {

std::string FormatProblem(const Problem& p) {
    const char* kind = p.kind == Problem::Kind::Error     ? "error"
                       : p.kind == Problem::Kind::Warning ? "warning"
                                                          : "note";
    std::string out = p.file;
    // A line of 0 or below means no line is known and the number is left out, as in "a.wsdl:
    // warning: x".
    if (p.line > 0)
        out += ":" + std::to_string(p.line);
    return out + ": " + kind + ": " + p.text;
}

WsdlError::WsdlError(std::string file, int line, std::string text)
    : std::runtime_error(text), problem{Problem::Kind::Error, std::move(file), line,
                                        std::move(text)} {}

void Problems::Warn(const std::string& file, int line, const std::string& text) {
    Add({Problem::Kind::Warning, file, line, text});
}

void Problems::Note(const std::string& file, int line, const std::string& text) {
    Add({Problem::Kind::Note, file, line, text});
}

void Problems::Add(Problem p) {
    // This is a linear search over all kept problems: one equal in kind, file, line and text is
    // dropped, so a warning raised at each use of a shared declaration is shown once.
    const bool known = std::any_of(all_.begin(), all_.end(), [&](const Problem& q) {
        return q.kind == p.kind && q.file == p.file && q.line == p.line && q.text == p.text;
    });
    if (!known)
        all_.push_back(std::move(p));
}

} // namespace kf::wsdl
