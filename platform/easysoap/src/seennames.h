// The names of one start tag seen so far, to refuse one given twice. A tag carries a few
// attributes, compared in turn; past that a hash set takes over, so that a tag of any number of
// attributes is checked in time proportional to their number.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kf::easysoap::detail {

class SeenNames {
public:
    // A name in two parts (a namespace and a local name, or the whole name and nothing).
    using Name = std::pair<std::string_view, std::string_view>;

    void Clear() {
        few_.clear();
        // Emptying a table costs its buckets: only one that was used is emptied.
        if (hashed_) {
            many_.clear();
            hashed_ = false;
        }
    }

    // False when the name was seen already.
    bool Add(std::string_view a, std::string_view b = {}) {
        if (!hashed_) {
            for (const Name& n : few_) {
                if (n.first == a && n.second == b)
                    return false;
            }
            few_.emplace_back(a, b);
            if (few_.size() > kFew) {
                hashed_ = true;
                many_.insert(few_.begin(), few_.end());
                few_.clear();
            }
            return true;
        }
        return many_.emplace(a, b).second;
    }

private:
    static constexpr std::size_t kFew = 8;
    struct Hash {
        std::size_t operator()(const Name& n) const {
            const std::hash<std::string_view> h;
            return h(n.first) * 31 + h(n.second);
        }
    };
    std::vector<Name> few_;
    std::unordered_set<Name, Hash> many_;
    bool hashed_ = false;
};

} // namespace kf::easysoap::detail
