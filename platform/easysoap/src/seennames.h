// The names of one start tag seen so far, to refuse one given twice. A tag carries a few
// attributes, compared in turn; past that a hash table takes over, so that a tag of any number
// of attributes is checked in time proportional to their number. The table is kept from tag
// to tag, and emptied only where a tag used it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace kf::easysoap::detail {

class SeenNames {
public:
    // A name in two parts (a namespace and a local name, or the whole name and nothing).
    using Name = std::pair<std::string_view, std::string_view>;

    void Clear() {
        if (hashed_) {
            slots_.assign(slots_.size(), 0);
            hashed_ = false;
        }
        names_.clear();
    }

    // Room for a tag of that many names, so that the table is not made again as it fills.
    void Expect(std::size_t count) {
        if (count > kFew && !hashed_)
            Rehash(count);
    }

    // False when the name was seen already.
    bool Add(std::string_view a, std::string_view b = {}) {
        if (!hashed_) {
            for (const Name& n : names_) {
                if (n.first == a && n.second == b)
                    return false;
            }
            names_.emplace_back(a, b);
            if (names_.size() > kFew)
                Rehash();
            return true;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(a, b) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) {
                names_.emplace_back(a, b);
                slots_[i] = static_cast<std::uint32_t>(names_.size());
                if (names_.size() * 2 > slots_.size())
                    Rehash();
                return true;
            }
            const Name& n = names_[slot - 1];
            if (n.first == a && n.second == b)
                return false;
        }
    }

private:
    static constexpr std::size_t kFew = 8;

    static std::size_t Hash(std::string_view a, std::string_view b) {
        std::uint64_t h = 14695981039346656037ull; // FNV-1a over both parts and a separator
        for (const char c : a)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;
        for (const char c : b)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    // Every name so far into a table at most a quarter full (of `expected` names at least).
    void Rehash(std::size_t expected = 0) {
        std::size_t size = 64;
        while (size < names_.size() * 4 || size < expected * 4)
            size *= 2;
        slots_.assign(size, 0);
        const std::size_t mask = size - 1;
        for (std::size_t k = 0; k < names_.size(); ++k) {
            std::size_t i = Hash(names_[k].first, names_[k].second) & mask;
            while (slots_[i] != 0)
                i = (i + 1) & mask;
            slots_[i] = static_cast<std::uint32_t>(k + 1);
        }
        hashed_ = true;
    }

    std::vector<Name> names_;
    std::vector<std::uint32_t> slots_; // 0: free, else 1 + the name's place in names_
    bool hashed_ = false;
};

} // namespace kf::easysoap::detail
