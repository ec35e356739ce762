#pragma once
// The values behind handles. Handles are numbered in rising order, so the handles of one call
// lie next to each other: they are kept in pages of consecutive numbers, and finding one is an
// index into the page found last. A page goes when its last value does; the one that went last
// is kept for the next page, since a call that makes and drops a few handles would otherwise
// make and drop a whole page each time. A call may hold a million handles at once (one per item
// of a large array): a slot is the value alone, and which slots are taken is a bit per slot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

namespace kf::rt {

template <class Handle, class Entry> class HandleTable {
public:
    Entry* Find(Handle h) const {
        Page* page = PageOf(h);
        if (page == nullptr)
            return nullptr;
        const std::size_t i = h & kSlotMask;
        return page->Used(i) ? &page->slots[i].value : nullptr;
    }
    bool Contains(Handle h) const { return Find(h) != nullptr; }

    // `h` must not be in the table. The value is made in its slot from `args`: a text taken
    // by the million (the items of a large array) is copied once, not moved on from a copy.
    template <class... A> void Insert(Handle h, A&&... args) {
        Page* page = PageOf(h);
        if (page == nullptr) {
            std::unique_ptr<Page> made = spare_ ? std::move(spare_) : std::make_unique<Page>();
            page = made.get();
            pages_.emplace(h >> kPageBits, std::move(made));
            lastKey_ = h >> kPageBits;
            last_ = page;
        }
        const std::size_t i = h & kSlotMask;
        new (&page->slots[i].value) Entry(std::forward<A>(args)...);
        page->Mark(i, true);
        ++page->live;
        ++size_;
    }

    // Removes the value and hands it back; nothing when `h` is not in the table.
    std::optional<Entry> Take(Handle h) {
        std::optional<Entry> taken;
        Remove(h, [&](Entry& e) { taken.emplace(std::move(e)); });
        return taken;
    }

    // Removes the value where it lies, after `f(Entry&)` has taken what it wants of it; false
    // when `h` is not in the table.
    template <class F> bool Remove(Handle h, F&& f) {
        Page* page = PageOf(h);
        if (page == nullptr)
            return false;
        const std::size_t i = h & kSlotMask;
        if (!page->Used(i))
            return false;
        f(page->slots[i].value);
        page->Mark(i, false);
        page->slots[i].value.~Entry();
        --size_;
        if (--page->live == 0) {
            if (last_ == page)
                last_ = nullptr;
            auto it = pages_.find(h >> kPageBits);
            spare_ = std::move(it->second); // every slot is empty
            pages_.erase(it);
        }
        return true;
    }

    std::size_t size() const { return size_; }

    // Values that end may call back in: the table is empty before they go.
    void clear() {
        auto dying = std::move(pages_);
        pages_.clear();
        last_ = nullptr;
        size_ = 0;
    }

private:
    static constexpr unsigned kPageBits = 8;
    static constexpr Handle kSlotMask = (Handle{1} << kPageBits) - 1;
    struct Page {
        union Slot {
            Slot() {}
            ~Slot() {}
            Entry value;
        };
        std::array<Slot, std::size_t{1} << kPageBits> slots;
        std::array<std::uint64_t, (std::size_t{1} << kPageBits) / 64> used{}; // a bit a slot
        std::size_t live = 0;

        bool Used(std::size_t i) const { return (used[i / 64] >> (i % 64)) & 1; }
        void Mark(std::size_t i, bool on) {
            const std::uint64_t bit = std::uint64_t{1} << (i % 64);
            used[i / 64] = on ? used[i / 64] | bit : used[i / 64] & ~bit;
        }

        Page() = default;
        Page(const Page&) = delete;
        Page& operator=(const Page&) = delete;
        ~Page() {
            for (std::size_t i = 0; live != 0 && i < slots.size(); ++i)
                if (Used(i)) {
                    Mark(i, false);
                    --live;
                    slots[i].value.~Entry();
                }
        }
    };

    Page* PageOf(Handle h) const {
        const Handle key = h >> kPageBits;
        if (last_ != nullptr && lastKey_ == key)
            return last_;
        auto it = pages_.find(key);
        if (it == pages_.end())
            return nullptr;
        lastKey_ = key;
        last_ = it->second.get();
        return last_;
    }

    std::unordered_map<Handle, std::unique_ptr<Page>> pages_;
    std::unique_ptr<Page> spare_;
    mutable Handle lastKey_ = 0;
    mutable Page* last_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kf::rt
