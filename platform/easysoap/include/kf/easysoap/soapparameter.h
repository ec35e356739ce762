// One element of a SOAP message: a name, attributes, a text value or child elements.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kf::easysoap {

// A namespace-qualified name. Also used for attribute values that are qualified names
// (xsi:type, arrayType); a value without namespace is written as plain text.
struct SOAPQName {
    std::string name;
    std::string ns;

    SOAPQName() = default;
    SOAPQName(std::string_view n, std::string_view s = {}) : name(n), ns(s) {}
    void Set(std::string_view n, std::string_view s = {}) {
        name = n;
        ns = s;
    }
    bool operator==(const SOAPQName&) const = default;
};

// A decoded response holds millions of elements, mostly of a few names: names are shared,
// immutable and counted, attributes and children take room only when present. Children that
// are plain items (a text, no attribute, no child, all of one name), as the items of a large
// array of simple values are, may be held as one block of texts instead of one element each;
// so may records, as the items of a large array of structures are: children of one name and no
// attribute whose children are plain items of the same names in the same order, kept as the
// texts of their fields, record after record, and their shape once. The elements are made from
// the block when first asked for (GetArray), so readers that walk the children see them as
// ever, and readers of large arrays take the texts straight from the block (ItemCount,
// ForEachItemText, ForEachRecord). A block is made when asked for even through a const
// reference: a tree is not read from two threads at once.
class SOAPParameter {
public:
    using Array = std::vector<std::unique_ptr<SOAPParameter>>;
    using Attributes = std::vector<std::pair<SOAPQName, SOAPQName>>;

    SOAPParameter() = default;
    explicit SOAPParameter(std::string_view name, std::string_view ns = {});
    SOAPParameter(const SOAPParameter& other);
    SOAPParameter& operator=(const SOAPParameter& other);
    SOAPParameter(SOAPParameter&& other) noexcept;
    SOAPParameter& operator=(SOAPParameter&& other) noexcept;
    ~SOAPParameter() { Release(); }

    const SOAPQName& GetName() const {
        const NameBlock* b = Block();
        return b ? b->name : EmptyName();
    }
    void SetName(std::string_view name, std::string_view ns = {});
    // The name of other, shared rather than copied.
    void ShareName(const SOAPParameter& other);

    // A new child element; the parameter becomes a compound one.
    SOAPParameter& AddParameter(std::string_view name = "item");
    // The first child of that local name; SOAPException when there is none.
    const SOAPParameter& GetParameter(std::string_view name) const;
    SOAPParameter& GetParameter(std::string_view name);
    const SOAPParameter* FindParameter(std::string_view name) const;
    const Array& GetArray() const {
        if (HasBlock())
            MakeItems();
        return children_ ? *children_ : EmptyArray();
    }
    Array& GetArray();
    // No child element (a block of items counts as children); never makes the items.
    bool HasNoChildren() const { return !children_ || children_->empty(); }

    // Children held as a block of item texts (see AppendItemText).
    bool HasItemBlock() const { return HasBlock() && (*children_)[0]->HasNoChildren(); }
    // Children held as a block of records (see AppendRecord).
    bool HasRecordBlock() const { return HasBlock() && !(*children_)[0]->HasNoChildren(); }
    // The children, items or records of a block included, without making the elements.
    std::size_t ItemCount() const;
    // f(std::string_view) for the text of each item of the block, in order.
    template <class F> void ForEachItemText(F&& f) const {
        if (HasItemBlock())
            ForEachText(text_, f);
    }

    // The fields of each record of a block of records; 0 without one.
    std::size_t RecordFieldCount() const {
        return HasRecordBlock() ? (*children_)[0]->children_->size() : 0;
    }
    // The shape of the block's records: an element of their name whose children, without
    // text, name the fields in order; none without a block of records.
    const SOAPParameter* RecordShape() const {
        return HasRecordBlock() ? (*children_)[0].get() : nullptr;
    }
    // f(const std::string_view* texts) for each record of the block, in order, with the
    // RecordFieldCount() texts of its fields.
    template <class F> void ForEachRecord(F&& f) const {
        const std::size_t fields = RecordFieldCount();
        if (fields == 0)
            return;
        std::vector<std::string_view> texts(fields);
        std::size_t n = 0;
        ForEachText(text_, [&](std::string_view text) {
            texts[n++] = text;
            if (n == fields) {
                n = 0;
                f(static_cast<const std::string_view*>(texts.data()));
            }
        });
    }
    // The shape a record of that name may join: the block's, or the single child when it is a
    // plain record (no attribute, not nil, plain items as children) that may begin one.
    const SOAPParameter* RecordShapeFor(std::string_view name, std::string_view ns) const;
    // One more record of the shape's name, its field texts given as AppendBlockText writes
    // them, as many as the shape has fields. A block of records begins with the single child.
    void AppendRecord(std::string_view texts);
    // Whether records may be appended: a block of records, or a single child that may begin
    // one as a request's shape (not nil, fields that are texts without children, not nil;
    // attributes of the record and of its fields allowed, and shared by every record, as the
    // xsi:types of the structures of an array are).
    bool TakesRecord() const;

    // Blocks hold texts one after the other, each after its length (7 bits a byte, low bits
    // first).
    static void AppendBlockText(std::string& block, std::string_view text) {
        for (std::size_t n = text.size();; n >>= 7) {
            if (n < 0x80) {
                block += static_cast<char>(n);
                break;
            }
            block += static_cast<char>(0x80 | (n & 0x7F));
        }
        block.append(text);
    }
    template <class F> static void ForEachText(std::string_view block, F&& f) {
        for (std::size_t at = 0; at < block.size();) {
            std::size_t length = 0;
            for (int shift = 0;; shift += 7) {
                const auto b = static_cast<unsigned char>(block[at++]);
                length |= static_cast<std::size_t>(b & 0x7F) << shift;
                if (b < 0x80)
                    break;
            }
            f(block.substr(at, length));
            at += length;
        }
    }
    // The name of the block's items (HasItemBlock only).
    const SOAPQName& ItemName() const { return (*children_)[0]->GetName(); }
    // One more plain item of the given text, of the name of `like`. The first child must be
    // a plain item of that name too; a block begins with it.
    void AppendItemText(const SOAPParameter& like, std::string_view text);
    // Whether an item of `like`'s name and the given text may join this parameter's block (or
    // begin one with the single plain child of that name).
    bool TakesItem(const SOAPParameter& like) const;
    // The children of `from`, a block of items included, follow this parameter's own; `from` is
    // left without children.
    void TakeChildren(SOAPParameter& from);
    // Plain item: a text, no attribute, no child, not nil.
    bool IsPlainItem() const { return !attributes_ && HasNoChildren() && (name_ & kFlagBits) == 0; }

    bool IsNull() const { return (name_ & kNullBit) != 0; }
    void SetNull(bool null = true);
    bool IsStruct() const { return (name_ & kStructBit) != 0 || !HasNoChildren(); }
    void SetIsStruct() { name_ |= kStructBit; }

    // Back to an empty value: no text, no children, no attributes, not nil.
    void ClearValue();

    // The value of the attribute (added empty when absent), to be set by the caller.
    SOAPQName& AddAttribute(const SOAPQName& name);
    // An attribute and its value, without looking for the name, which the caller knows is not
    // there yet: a parser copying the attributes of a tag it has checked, of any number, in
    // linear time.
    void AddNewAttribute(std::string_view name, std::string_view ns, std::string_view value,
                         std::string_view valueNs = {});
    // Room for that many attributes in all.
    void ReserveAttributes(std::size_t count);
    const SOAPQName* GetAttribute(const SOAPQName& name) const;
    // The same by local name and namespace, without making a name to look for.
    const SOAPQName* GetAttribute(std::string_view name, std::string_view ns) const;
    // False when there was none.
    bool RemoveAttribute(const SOAPQName& name);
    const Attributes& GetAttributes() const {
        return attributes_ ? *attributes_ : EmptyAttributes();
    }

    void SetValue(std::string_view text);
    const std::string& GetString() const { return HasBlock() ? EmptyText() : text_; }

private:
    // Aligned to 8 so that three flag bits fit below its address on 32-bit targets too.
    struct alignas(8) NameBlock {
        SOAPQName name;
        mutable std::atomic<std::size_t> refs{1};
    };
    static_assert(alignof(NameBlock) > 7);
    // The flags live in the low bits of the name block's address. With kBlockBit, text_ holds
    // the texts of the items (each after its length, 7 bits a byte, low bits first) and
    // children_ one element of their name, without text; for records, the texts of their
    // fields, and children_ the shape: an element of their name with one child per field.
    static constexpr std::uintptr_t kNullBit = 1, kStructBit = 2, kBlockBit = 4, kFlagBits = 7;

    const NameBlock* Block() const {
        return reinterpret_cast<const NameBlock*>(name_ & ~kFlagBits);
    }
    void SetBlock(const NameBlock* block) {
        name_ = reinterpret_cast<std::uintptr_t>(block) | (name_ & kFlagBits);
    }
    bool HasBlock() const { return (name_ & kBlockBit) != 0; }
    void Release();
    // The single child stays as the block's element (the items' name, or the records' shape),
    // `texts` (its own, in block form) begin the block.
    void BeginBlock(std::string texts);
    // The elements of the block's items or records, in place of the block.
    void MakeItems() const;
    void MakeRecords() const;
    bool SharesName(const SOAPParameter& other) const {
        return Block() == other.Block() || GetName() == other.GetName();
    }
    static const SOAPQName& EmptyName();
    static const std::string& EmptyText();
    static const Array& EmptyArray();
    static const Attributes& EmptyAttributes();

    // Mutable for the block of items, made into elements when first asked for.
    mutable std::uintptr_t name_ = 0; // none: the empty name
    mutable std::string text_;
    std::unique_ptr<Attributes> attributes_;
    mutable std::unique_ptr<Array> children_;
};

} // namespace kf::easysoap
