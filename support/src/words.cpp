/*
 * Splits a line into words: runs of blanks and tabs separate them, a word that begins with a quote
 * is read by Unquote up to its closing quote, and any other word runs to the next blank, so a
 * quote inside it is kept as text.
 */
#include "kf/support/words.h"

#include <stdexcept>

#include "kf/support/quoting.h"
#include "kf/support/utf16.h"

namespace kf::support {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            // Unquote moves i past the closing quote, so "ab"cd gives the two words ab and cd.
            words.push_back(Unquote(line, i));
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::vector<std::u16string> SplitWordsUtf16(std::string_view line) {
    std::vector<std::u16string> out;
    for (const auto& word : SplitWords(line)) {
        auto wide = Utf8ToUtf16(word);
        if (!wide)
            throw std::invalid_argument("text is not UTF-8");
        out.push_back(std::move(*wide));
    }
    return out;
}

} // namespace kf::support
