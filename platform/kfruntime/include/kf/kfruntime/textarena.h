#pragma once
// The texts of one handle scope. A string handle lives until its scope closes and its text is
// never written through it, so the texts are copied one after another into blocks that all go
// at once when the scope closes: a call that reads a million strings out of an array makes a
// few hundred blocks, not a million small strings, and frees them in one sweep.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kf::rt {

// A text held by a scope: `text` is NUL-terminated and stays where it is until the scope ends.
struct ScopeText {
    const char16_t* text = nullptr;
    std::size_t length = 0;
    std::u16string_view View() const { return {text, length}; }
};

class TextArena {
public:
    ScopeText Copy(std::u16string_view text) {
        const std::size_t need = text.size() + 1;
        if (need > left_)
            Grow(need);
        char16_t* at = next_;
        if (!text.empty())
            std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
        at[text.size()] = u'\0';
        next_ += need;
        left_ -= need;
        return {at, text.size()};
    }

    // Every text goes; the first block stays for the next scope, as most scopes hold a few
    // short texts.
    void Clear() {
        if (blocks_.size() > 1)
            blocks_.erase(blocks_.begin() + 1, blocks_.end());
        if (blocks_.empty()) {
            next_ = nullptr;
            left_ = 0;
            return;
        }
        next_ = blocks_.front().get();
        left_ = kFirstBlock;
        grown_ = kFirstBlock;
    }

private:
    static constexpr std::size_t kFirstBlock = 256;       // characters
    static constexpr std::size_t kLargestBlock = 1 << 18; // 512 KB

    void Grow(std::size_t need) {
        if (blocks_.empty()) {
            Add(kFirstBlock);
            if (need <= left_)
                return;
        }
        // Blocks double up to a limit; a longer text has a block of its own size.
        grown_ = std::min(grown_ * 2, kLargestBlock);
        Add(std::max(need, grown_));
    }

    void Add(std::size_t size) {
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
        next_ = blocks_.back().get();
        left_ = size;
    }

    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    char16_t* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t grown_ = kFirstBlock;
};

} // namespace kf::rt
