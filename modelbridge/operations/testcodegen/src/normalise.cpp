/*
 * Reduces source bytes so that two files compare equal despite differences in line breaks,
 * indentation, blanks beside some punctuation, and ASCII letter case. NormaliseSource cuts the
 * bytes at each CR and passes every piece to AppendLine. AppendLine drops blanks after "=", "(",
 * ")", "," or "{" and one blank before "=", "(", ")", "," or "}", trims spaces and LF at both
 * ends, and appends the result without a separator. SameSource reduces both sides this way and
 * compares them byte by byte with A to Z folded.
 */
#include "kf/model/testcodegen/normalise.h"

namespace kf::model::testcodegen {

namespace {

bool DropsBlanksAfter(char c) {
    return c == '=' || c == '(' || c == ')' || c == ',' || c == '{';
}

bool DropsBlankBefore(char c) {
    return c == '=' || c == '(' || c == ')' || c == ',' || c == '}';
}

bool IsTrimmed(char c) {
    return c == ' ' || c == '\n';
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One line (no CR) reduced and appended to `out`.
void AppendLine(std::string_view line, std::string& out) {
    std::string reduced;
    reduced.reserve(line.size());
    // The flag stays set across a run of blanks, so "a(   b" reduces to "a(b".
    bool skipBlanks = false;
    for (const char c : line) {
        if (c == ' ' && skipBlanks)
            continue;
        skipBlanks = false;
        // A blank kept last came right before this character: nothing between them was
        // kept or dropped, since only blanks after the characters above are dropped.
        if (DropsBlankBefore(c) && !reduced.empty() && reduced.back() == ' ')
            reduced.pop_back();
        reduced.push_back(c);
        skipBlanks = DropsBlanksAfter(c);
    }
    std::size_t begin = 0;
    std::size_t end = reduced.size();
    // Only spaces and LF are trimmed: tabs stay, and an LF inside a line is kept.
    while (begin < end && IsTrimmed(reduced[begin]))
        ++begin;
    while (end > begin && IsTrimmed(reduced[end - 1]))
        --end;
    out.append(reduced, begin, end - begin);
}

} // namespace

std::string NormaliseSource(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t start = 0;
    // The condition is <= so the text after the last CR is still handled; a trailing CR gives an
    // empty piece that adds nothing, and start then passes the size, which ends the loop.
    while (start <= bytes.size()) {
        std::size_t cr = bytes.find('\r', start);
        if (cr == std::string_view::npos)
            cr = bytes.size();
        AppendLine(bytes.substr(start, cr - start), out);
        start = cr + 1;
    }
    return out;
}

bool SameSource(std::string_view left, std::string_view right) {
    const std::string a = NormaliseSource(left);
    const std::string b = NormaliseSource(right);
    // Folding never changes the length, so differing lengths settle the answer at once.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

} // namespace kf::model::testcodegen
