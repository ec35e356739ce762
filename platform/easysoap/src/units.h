// An answer's text as code units of the width and byte order its first bytes show, for the
// checks made before reading in whatever encoding the answer comes in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kf::easysoap::detail {

// The answer as code units of the width and byte order its first bytes show (UTF-8 and the
// encodings that agree with ASCII: one byte; UTF-16 and UTF-32 in either order), enough to
// tell ASCII markup from anything else.
class Units {
public:
    explicit Units(std::string_view bytes) : s_(bytes) {
        const auto starts = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
        using namespace std::string_view_literals;
        if (starts("\xEF\xBB\xBF"sv)) {
            at_ = 3;
            utf8Mark_ = true;
        } else if (starts("\xFF\xFE\0\0"sv) || starts("<\0\0\0"sv)) {
            width_ = 4;
            at_ = starts("<"sv) ? 0 : 4;
        } else if (starts("\0\0\xFE\xFF"sv) || starts("\0\0\0<"sv)) {
            width_ = 4;
            big_ = true;
            at_ = starts("\0\0\0<"sv) ? 0 : 4;
        } else if (starts("\xFF\xFE"sv) || starts("<\0?\0"sv)) {
            width_ = 2;
            at_ = starts("<"sv) ? 0 : 2;
        } else if (starts("\xFE\xFF"sv) || starts("\0<\0?"sv)) {
            width_ = 2;
            big_ = true;
            at_ = starts("\0<"sv) ? 0 : 2;
        }
    }

    bool Utf8Mark() const { return utf8Mark_; }
    // One byte a unit: UTF-8 or an encoding that agrees with ASCII.
    bool Bytes() const { return width_ == 1; }
    bool AtEnd(std::size_t k = 0) const { return at_ + (k + 1) * width_ > s_.size(); }

    // The unit k places ahead as an ASCII character; 0x80 for anything else.
    char32_t Peek(std::size_t k = 0) const {
        if (AtEnd(k))
            return 0;
        std::uint32_t c = 0;
        const std::size_t from = at_ + k * width_;
        for (std::size_t b = 0; b < width_; ++b) {
            const auto byte = static_cast<unsigned char>(s_[from + (big_ ? b : width_ - 1 - b)]);
            c = (c << 8) | byte;
        }
        return c < 0x80 ? c : 0x80;
    }
    bool LookingAt(std::string_view ascii) const {
        for (std::size_t k = 0; k < ascii.size(); ++k) {
            if (Peek(k) != static_cast<char32_t>(static_cast<unsigned char>(ascii[k])))
                return false;
        }
        return true;
    }
    void Skip(std::size_t units) { at_ += units * width_; }
    // Past the next `end`; false, where it stays, when there is none.
    bool SkipPast(std::string_view end) {
        if (width_ == 1) {
            // A byte is its own unit, and no byte above ASCII matches an ASCII one.
            const std::size_t found = s_.find(end, at_);
            if (found == std::string_view::npos)
                return false;
            at_ = found + end.size();
            return true;
        }
        for (; !AtEnd(end.size() - 1); Skip(1)) {
            if (LookingAt(end)) {
                Skip(end.size());
                return true;
            }
        }
        return false;
    }

private:
    std::string_view s_;
    std::size_t at_ = 0, width_ = 1;
    bool big_ = false, utf8Mark_ = false;
};

inline bool IsSpaceUnit(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace kf::easysoap::detail
