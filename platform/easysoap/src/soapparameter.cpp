/*
 * Implements a SOAP element node whose name lives in a shared, reference-counted NameBlock reached
 * through name_, which also carries flag bits (null, struct, block). The node holds a text, owned
 * children and optional attributes. To save memory, the decoder in TreeBuilder packs runs of
 * same-named plain children ("items") or same-shaped structures ("records") into one text in text_
 * and sets the block flag, keeping a single child as the name or shape. It does this through
 * TakesItem/AppendItemText and RecordShapeFor/AppendRecord. GetArray and SetValue unpack such a
 * block back into real children through MakeItems or MakeRecords, even from const methods.
 * SOAPResponse's accessor and the fault text formatter are here too.
 */
#include "kf/easysoap/soapparameter.h"

#include <tuple>
#include <utility>

#include "kf/easysoap/soapexception.h"
#include "kf/easysoap/soapresponse.h"

namespace kf::easysoap {

// An empty name and namespace allocate no name block.
SOAPParameter::SOAPParameter(std::string_view name, std::string_view ns) {
    if (!name.empty() || !ns.empty())
        SetBlock(new NameBlock{SOAPQName(name, ns)});
}

// The name block is shared by raising its count, not copied. Attributes and children are copied
// deeply. A packed block copies as its text_ plus the one kept child, because name_ carries the
// block flag.
SOAPParameter::SOAPParameter(const SOAPParameter& other) : name_(other.name_), text_(other.text_) {
    if (const NameBlock* b = Block())
        b->refs.fetch_add(1, std::memory_order_relaxed);
    if (other.attributes_)
        attributes_ = std::make_unique<Attributes>(*other.attributes_);
    if (other.children_) {
        children_ = std::make_unique<Array>();
        children_->reserve(other.children_->size());
        for (const auto& child : *other.children_)
            children_->push_back(std::make_unique<SOAPParameter>(*child));
    }
}

// The source is left with name_ 0, so it no longer refers to the block or keeps any flags.
SOAPParameter::SOAPParameter(SOAPParameter&& other) noexcept
    : name_(std::exchange(other.name_, 0)), text_(std::move(other.text_)),
      attributes_(std::move(other.attributes_)), children_(std::move(other.children_)) {}

SOAPParameter& SOAPParameter::operator=(SOAPParameter&& other) noexcept {
    if (this != &other) {
        Release();
        name_ = std::exchange(other.name_, 0);
        text_ = std::move(other.text_);
        attributes_ = std::move(other.attributes_);
        children_ = std::move(other.children_);
    }
    return *this;
}

// The copy is made first, so if copying throws, this object is unchanged.
SOAPParameter& SOAPParameter::operator=(const SOAPParameter& other) {
    if (this != &other) {
        SOAPParameter copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// fetch_sub returns the count before the decrement, so the owner that sees 1 was the last and
// deletes the block. acq_rel orders the other owners' earlier uses before the delete. Afterwards
// only the flag bits of name_ remain.
void SOAPParameter::Release() {
    const NameBlock* b = Block();
    if (b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete b;
    name_ &= kFlagBits;
}

const SOAPQName& SOAPParameter::EmptyName() {
    static const SOAPQName empty;
    return empty;
}

const std::string& SOAPParameter::EmptyText() {
    static const std::string empty;
    return empty;
}

// With a block, this counts the texts in text_. For a record block, each record holds
// RecordFieldCount texts, so 6 texts of 2-field records give 3. Without a block, it counts the
// children.
std::size_t SOAPParameter::ItemCount() const {
    if (!HasBlock())
        return children_ ? children_->size() : 0;
    std::size_t n = 0;
    ForEachText(text_, [&](std::string_view) { ++n; });
    const std::size_t fields = RecordFieldCount();
    return fields > 0 ? n / fields : n;
}

// With a block, only an item block takes more items. Without one, a single plain child is needed
// to start a block, and it must share like's name.
bool SOAPParameter::TakesItem(const SOAPParameter& like) const {
    if (HasBlock())
        return HasItemBlock() && (*children_)[0]->SharesName(like);
    return children_ && children_->size() == 1 && (*children_)[0]->IsPlainItem() &&
           (*children_)[0]->SharesName(like);
}

void SOAPParameter::AppendItemText(const SOAPParameter& /*like: of the block's name (TakesItem)*/,
                                   std::string_view text) {
    // On the first call, the single child's text moves into the block as its first entry. The
    // child stays, now without text, to hold the name.
    if (!HasBlock()) {
        // The single plain child begins the block; its element stays as the one of the name.
        std::string block;
        AppendBlockText(block, std::exchange((*children_)[0]->text_, std::string()));
        BeginBlock(std::move(block));
    }
    AppendBlockText(text_, text);
}

// Without a block, the shape must carry exactly the struct flag, have no attributes, have at least
// one child, and have only plain fields. With a block, the shape is accepted only if the block
// holds records.
const SOAPParameter* SOAPParameter::RecordShapeFor(std::string_view name,
                                                   std::string_view ns) const {
    if (!children_ || children_->size() != 1)
        return nullptr;
    const SOAPParameter& shape = *(*children_)[0];
    if (shape.GetName().name != name || shape.GetName().ns != ns)
        return nullptr;
    if (HasBlock())
        return HasRecordBlock() ? &shape : nullptr;
    // Not nil, not a block itself, no attribute, and fields that are plain items.
    if (shape.attributes_ || (shape.name_ & kFlagBits) != kStructBit || shape.HasNoChildren())
        return nullptr;
    for (const auto& field : *shape.children_) {
        if (!field->IsPlainItem())
            return nullptr;
    }
    return &shape;
}

// This is looser than RecordShapeFor: it ignores names and attributes. The shape only has to be
// neither nil nor a block, and each field must have no flags and no children.
bool SOAPParameter::TakesRecord() const {
    if (HasBlock())
        return HasRecordBlock();
    if (!children_ || children_->size() != 1)
        return false;
    const SOAPParameter& shape = *(*children_)[0];
    if ((shape.name_ & (kNullBit | kBlockBit)) != 0 || shape.HasNoChildren())
        return false;
    for (const auto& field : *shape.children_) {
        if ((field->name_ & kFlagBits) != 0 || !field->HasNoChildren())
            return false;
    }
    return true;
}

// texts already arrive joined as block text (TreeBuilder builds them with AppendBlockText), so
// they are appended as they are. The first call moves the shape's field texts in front of them,
// leaving its fields empty but named.
void SOAPParameter::AppendRecord(std::string_view texts) {
    if (!HasBlock()) {
        // The single record begins the block: its fields' texts come first, its element stays
        // as the shape.
        std::string block;
        for (const auto& field : *(*children_)[0]->children_)
            AppendBlockText(block, std::exchange(field->text_, std::string()));
        BeginBlock(std::move(block));
    }
    text_.append(texts);
}

// A new vector replaces the old one, so room reserved for many children is freed while the block
// is packed.
void SOAPParameter::BeginBlock(std::string texts) {
    auto kept = std::move((*children_)[0]);
    children_ = std::make_unique<Array>(); // without the room reserved for elements
    children_->push_back(std::move(kept));
    text_ = std::move(texts);
    name_ |= kBlockBit;
}

// If this already has children, from's children are unpacked through GetArray and appended.
// Otherwise this takes from's vector whole, along with from's packed text and block flag, so a
// block moves without being unpacked.
void SOAPParameter::TakeChildren(SOAPParameter& from) {
    if (!HasNoChildren()) {
        Array& mine = GetArray();
        for (auto& child : from.GetArray())
            mine.push_back(std::move(child));
        from.children_.reset();
        return;
    }
    children_ = std::move(from.children_);
    if (from.HasBlock()) {
        text_ = std::exchange(from.text_, std::string());
        name_ |= kBlockBit;
        from.name_ &= ~kBlockBit;
    }
}

// Builds one child per text, each sharing the kept child's name; texts "a", "b", "c" give three
// children. The kept child is dropped, because its own text was moved into the block as the first
// entry.
void SOAPParameter::MakeItems() const {
    if (HasRecordBlock())
        return MakeRecords();
    auto items = std::make_unique<Array>();
    items->reserve(ItemCount());
    const SOAPParameter& named = *(*children_)[0];
    ForEachText(text_, [&](std::string_view text) {
        items->push_back(std::make_unique<SOAPParameter>());
        items->back()->ShareName(named);
        items->back()->text_.assign(text);
    });
    children_ = std::move(items);
    text_ = std::string();
    name_ &= ~kBlockBit;
}

// n starts at fields, so the first text opens a record. With 2 fields and texts x1, y1, x2, y2,
// the shape takes x1 and y1, and a new record sharing the shape's names and copying its attributes
// takes x2 and y2.
void SOAPParameter::MakeRecords() const {
    const std::size_t fields = RecordFieldCount();
    auto records = std::make_unique<Array>();
    records->reserve(ItemCount());
    // The shape becomes the first record; the others share its names.
    std::unique_ptr<SOAPParameter> shape = std::move((*children_)[0]);
    const SOAPParameter& named = *shape;
    SOAPParameter* record = nullptr;
    std::size_t n = fields;
    ForEachText(text_, [&](std::string_view text) {
        if (n == fields) {
            n = 0;
            if (shape) {
                records->push_back(std::move(shape));
            } else {
                auto r = std::make_unique<SOAPParameter>();
                r->ShareName(named);
                r->name_ |= kStructBit;
                // A request's records carry the attributes of the shape (its xsi:types).
                if (named.attributes_)
                    r->attributes_ = std::make_unique<Attributes>(*named.attributes_);
                r->children_ = std::make_unique<Array>();
                r->children_->reserve(fields);
                for (const auto& field : *named.children_) {
                    r->children_->push_back(std::make_unique<SOAPParameter>());
                    r->children_->back()->ShareName(*field);
                    if (field->attributes_) {
                        r->children_->back()->attributes_ =
                            std::make_unique<Attributes>(*field->attributes_);
                    }
                }
                records->push_back(std::move(r));
            }
            record = records->back().get();
        }
        (*record->children_)[n++]->text_.assign(text);
    });
    children_ = std::move(records);
    text_ = std::string();
    name_ &= ~kBlockBit;
}

const SOAPParameter::Array& SOAPParameter::EmptyArray() {
    static const Array empty;
    return empty;
}

const SOAPParameter::Attributes& SOAPParameter::EmptyAttributes() {
    static const Attributes empty;
    return empty;
}

// The name is compared before Release, which may delete the block that now points into. The new
// block is allocated first, so if allocation fails the old name is kept.
void SOAPParameter::SetName(std::string_view name, std::string_view ns) {
    const SOAPQName& now = GetName();
    if (now.name == name && now.ns == ns)
        return;
    const NameBlock* block =
        name.empty() && ns.empty() ? nullptr : new NameBlock{SOAPQName(name, ns)};
    Release();
    SetBlock(block);
}

// The count is raised before Release. Release may delete the old block, and the early return for
// the same block skips needless atomic updates.
void SOAPParameter::ShareName(const SOAPParameter& other) {
    const NameBlock* block = other.Block();
    if (block == Block())
        return;
    if (block)
        block->refs.fetch_add(1, std::memory_order_relaxed);
    Release();
    SetBlock(block);
}

// Unpacks any block first, so callers only ever see real children. The vector is created on first
// use.
SOAPParameter::Array& SOAPParameter::GetArray() {
    if (HasBlock())
        MakeItems();
    if (!children_)
        children_ = std::make_unique<Array>();
    return *children_;
}

// A child repeating the previous child's local name, with that child having no namespace, shares
// its name block instead of allocating a new one.
SOAPParameter& SOAPParameter::AddParameter(std::string_view name) {
    Array& children = GetArray();
    // Items of an array repeat one name: they share it.
    if (!children.empty()) {
        const SOAPParameter& last = *children.back();
        if (last.GetName().name == name && last.GetName().ns.empty()) {
            children.push_back(std::make_unique<SOAPParameter>());
            children.back()->ShareName(last);
            return *children.back();
        }
    }
    children.push_back(std::make_unique<SOAPParameter>(name));
    return *children.back();
}

// Matches on the local name only and returns the first hit. Through GetArray it unpacks a block
// even on a const node.
const SOAPParameter* SOAPParameter::FindParameter(std::string_view name) const {
    for (const auto& child : GetArray()) {
        if (child->GetName().name == name)
            return child.get();
    }
    return nullptr;
}

const SOAPParameter& SOAPParameter::GetParameter(std::string_view name) const {
    if (const SOAPParameter* p = FindParameter(name))
        return *p;
    throw SOAPException("Could not find element by name: " + std::string(name));
}

SOAPParameter& SOAPParameter::GetParameter(std::string_view name) {
    return const_cast<SOAPParameter&>(std::as_const(*this).GetParameter(name));
}

// Setting null clears the block flag and drops the text and children but keeps the attributes.
// Clearing null only clears the flag.
void SOAPParameter::SetNull(bool null) {
    name_ = null ? (name_ | kNullBit) & ~kBlockBit : name_ & ~kNullBit;
    if (null) {
        text_.clear();
        children_.reset();
    }
}

// Clears every flag, attributes included, unlike SetNull.
void SOAPParameter::ClearValue() {
    text_.clear();
    name_ &= ~kFlagBits;
    attributes_.reset();
    children_.reset();
}

// Returns the value already stored under name if there is one, so a name never appears twice.
// Otherwise it appends an empty value.
SOAPQName& SOAPParameter::AddAttribute(const SOAPQName& name) {
    if (!attributes_)
        attributes_ = std::make_unique<Attributes>();
    for (auto& [n, v] : *attributes_) {
        if (n == name)
            return v;
    }
    attributes_->emplace_back(name, SOAPQName());
    return attributes_->back().second;
}

// Appends without a duplicate check. TreeBuilder relies on the parser having refused any name
// given twice.
void SOAPParameter::AddNewAttribute(std::string_view name, std::string_view ns,
                                    std::string_view value, std::string_view valueNs) {
    if (!attributes_)
        attributes_ = std::make_unique<Attributes>();
    attributes_->emplace_back(std::piecewise_construct, std::forward_as_tuple(name, ns),
                              std::forward_as_tuple(value, valueNs));
}

void SOAPParameter::ReserveAttributes(std::size_t count) {
    if (!attributes_)
        attributes_ = std::make_unique<Attributes>();
    attributes_->reserve(count);
}

const SOAPQName* SOAPParameter::GetAttribute(const SOAPQName& name) const {
    for (const auto& [n, v] : GetAttributes()) {
        if (n == name)
            return &v;
    }
    return nullptr;
}

const SOAPQName* SOAPParameter::GetAttribute(std::string_view name, std::string_view ns) const {
    for (const auto& [n, v] : GetAttributes()) {
        if (n.name == name && n.ns == ns)
            return &v;
    }
    return nullptr;
}

// Removes the first match and frees the container once it is empty.
bool SOAPParameter::RemoveAttribute(const SOAPQName& name) {
    if (!attributes_)
        return false;
    for (auto it = attributes_->begin(); it != attributes_->end(); ++it) {
        if (it->first == name) {
            attributes_->erase(it);
            if (attributes_->empty())
                attributes_.reset();
            return true;
        }
    }
    return false;
}

// Unpacks a block before the text replaces it. Clears the null flag but leaves any children in
// place.
void SOAPParameter::SetValue(std::string_view text) {
    if (HasBlock())
        MakeItems();
    // A new string is as long as the text; assigning could keep twice the room.
    if (text.size() > text_.capacity())
        text_ = std::string(text);
    else
        text_ = text;
    name_ &= ~kNullBit;
}

// Throws SOAPException when the method element has no children. Otherwise the first child is the
// return value.
const SOAPParameter& SOAPResponse::GetReturnValue() const {
    if (method_.GetArray().empty())
        throw SOAPException("The response holds no return value");
    return *method_.GetArray().front();
}

// Inserts code, string and detail between fixed tags exactly as given.
std::string FormatFaultMessage(const std::string& code, const std::string& string,
                               const std::string& detail) {
    return "<kfsp_fcode>" + code + "</kfsp_fcode><kfsp_fstring>" + string +
           "</kfsp_fstring><kfsp_fdetailmessage>" + detail + "</kfsp_fdetailmessage>";
}

} // namespace kf::easysoap
