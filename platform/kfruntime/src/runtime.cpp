/*
 * Keeps the class table, the object store and the handle table through which extension libraries
 * reach script values. Texts, blobs, dates, decimals, objects and arrays are entered under numeric
 * handles that belong to the innermost open scope and are dropped when that scope closes. Classes
 * are registered ancestors first, and each one flattens its inherited fields and methods into
 * index tables, so extensions look a field or method up by name and then address it by position.
 * Field and array accessors resolve a handle, check the value against the declared type, and then
 * store it directly or copy it; an array passed to StoreArray may be lent instead of copied, and
 * it is copied only when written through its handle again. Invoke dispatches a call to a native
 * part or a remote call handler, and turns a missing implementation or an escaping exception into
 * a pending runtimeerror object that callers collect with TakePendingException.
 */
#include "kf/kfruntime/runtime.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kf/kfruntime/extension.h"
#include "kf/kfruntime/text.h"

namespace kf::rt {
namespace {

// Extension calls may call back into the runtime (CallObjectFunction); this bounds the
// nesting so a handler that calls itself fails instead of exhausting the stack.
constexpr int kMaxCallDepth = 64;

// Handed out by GetBlobBytes for an empty blob, so a live blob of length zero still yields a
// non-null pointer while an unknown handle yields null.
const std::uint8_t kNoBytes[1] = {0};

// Closed scopes' lists kept for reuse: as many as calls usually nest, of a call's usual size.
constexpr std::size_t kSpareScopes = 16;
// Also caps the list DropHandles keeps for its next call; a scope whose handle list outgrew this
// is not kept as a spare either.
constexpr std::size_t kSpareListCapacity = 256;

} // namespace

Runtime::Runtime() {
    // The system classes go in first because AddClass resolves an ancestor by name when a class is
    // added, so later classes can only descend from them once they exist.
    AddSystemClasses();
}

Runtime::~Runtime() {
    // The pending exception, open call frames and every table handle let go of their references
    // before the listed objects are destroyed; an object no longer held by anyone has already
    // expired from the weak list by then.
    pending_.reset();
    frames_.clear();
    handles_.clear();
    // Every native part and call handler is told before its library goes away.
    for (auto& weak : objects_)
        if (auto object = weak.lock())
            object->Destroy();
    // Only the weak list is cleared here; the libraries go last, after every listed object still
    // alive has been destroyed.
    objects_.clear();
    libraries_.clear();
}

void Runtime::AddSystemClasses() {
    // Builds a system class under an explicit group kind, because KindOf looks only at the
    // ancestor and would give Proxy to a class without one.
    auto add = [this](const char16_t* name, const char16_t* ancestor, GroupKind kind) -> ClassDef& {
        auto def = std::make_unique<ClassDef>();
        def->name = name;
        def->ancestorName = ancestor;
        def->origin = ClassOrigin::System;
        def->file = "system";
        return const_cast<ClassDef&>(AddClass(std::move(def), kind));
    };
    // Ancestors are added before descendants, as AddClass requires: kestrelobject, then
    // nonvisualobject, structure and exception, then runtimeerror.
    add(u"kestrelobject", u"", GroupKind::Exception);
    add(u"nonvisualobject", u"kestrelobject", GroupKind::Exception);
    add(u"structure", u"kestrelobject", GroupKind::Structure);
    // exception is built by hand because, of these five system classes, it alone has a field:
    // text, a string. It becomes field 0 of every exception descendant because none of its
    // ancestors declares fields, and NewRuntimeError writes the message there.
    auto exception = std::make_unique<ClassDef>();
    exception->name = u"exception";
    exception->ancestorName = u"nonvisualobject";
    exception->origin = ClassOrigin::System;
    exception->file = "system";
    exception->ownFields.push_back(FieldDef{u"text", TypeSpec::Scalar(ValueType::String), {}, 0});
    AddClass(std::move(exception), GroupKind::Exception);
    add(u"runtimeerror", u"exception", GroupKind::Exception);
}

// --- Classes -------------------------------------------------------------------------------

GroupKind Runtime::KindOf(const ClassDef& def) const {
    // Decides the kind from the ancestor chain, not from the class itself: a class below structure
    // is a Structure, one below exception is an Exception, and anything else is a Proxy. For
    // example, a class with ancestor runtimeerror yields Exception, since runtimeerror IsA
    // exception.
    if (def.ancestor != nullptr && def.ancestor->IsA(u"structure"))
        return GroupKind::Structure;
    if (def.ancestor != nullptr && def.ancestor->IsA(u"exception"))
        return GroupKind::Exception;
    return GroupKind::Proxy;
}

const ClassDef& Runtime::AddClass(std::unique_ptr<ClassDef> def, std::optional<GroupKind> kind) {
    // Names are matched case-insensitively throughout; the lowered name is the key for
    // classesByName_ and also the group name.
    std::u16string key = Lower(def->name);
    if (key.empty())
        throw Error(def->file, def->line, "class without a name");
    // A second class with the same name in any letter case is refused.
    if (classesByName_.count(key) != 0)
        throw Error(def->file, def->line, "class " + Narrow(def->name) + " is already defined");
    // The ancestor must already be registered, with no forward reference, so classes have to be
    // added in ancestor-first order.
    if (!def->ancestorName.empty()) {
        def->ancestor = FindClass(def->ancestorName);
        if (def->ancestor == nullptr)
            throw Error(def->file, def->line,
                        "unknown ancestor class " + Narrow(def->ancestorName) + " of " +
                            Narrow(def->name));
    }
    // Fields are flattened: the ancestor's full list comes first, in its order, then the class's
    // own fields. An inherited field therefore keeps its index in every descendant, so a FieldId
    // found on one class also serves its subclasses.
    def->fields = def->ancestor != nullptr ? def->ancestor->fields : std::vector<FieldDef>{};
    for (const auto& f : def->ownFields) {
        // A name may not repeat an inherited field or an earlier own field; the error points at
        // the field's line when it has one, and otherwise at the class.
        for (const auto& existing : def->fields)
            if (EqualsNoCase(existing.name, f.name))
                throw Error(def->file, f.line > 0 ? f.line : def->line,
                            "variable " + Narrow(f.name) + " is declared twice in " +
                                Narrow(def->name));
        def->fields.push_back(f);
    }
    // A ready list of initial values is prepared once only when no field is an array, either by
    // type or by initial value. NewObject then copies that list instead of building each field per
    // object.
    def->hasPlainInitial =
        std::none_of(def->fields.begin(), def->fields.end(), [](const FieldDef& f) {
            return f.type.isArray || (f.initial && f.initial->isArray);
        });
    def->plainInitial.clear();
    if (def->hasPlainInitial)
        for (const auto& f : def->fields)
            def->plainInitial.push_back(f.initial ? *f.initial : DefaultValue(f.type));
    // Method table: own functions come first, in declaration order, so MethodId i below
    // functions.size() is own function i; inherited entries follow.
    def->methods.clear();
    for (std::uint32_t i = 0; i < def->functions.size(); ++i)
        def->methods.push_back({def.get(), i});
    // An inherited method is hidden only by an own function with the same name in any case and the
    // same parameter count. Example: the ancestor has f(a) and g(), and the class declares f(a,
    // b). The table becomes own f(a, b), then inherited f(a), then g(), so inherited entries may
    // sit at other indexes than in the ancestor.
    if (def->ancestor != nullptr)
        for (const auto& m : def->ancestor->methods) {
            const FunctionDef& inherited = m.owner->functions[m.index];
            bool overridden = std::any_of(def->functions.begin(), def->functions.end(),
                                          [&](const FunctionDef& f) {
                                              return EqualsNoCase(f.name, inherited.name) &&
                                                     f.params.size() == inherited.params.size();
                                          });
            if (!overridden)
                def->methods.push_back(m);
        }
    // An explicit kind, as AddSystemClasses passes, wins over the derived one.
    def->kind = kind ? *kind : KindOf(*def);
    // Class and group handles are drawn from the same counter as value handles, which is why
    // NextHandle checks all three tables once the counter has wrapped.
    def->handle = NextHandle();
    def->group = NextHandle();
    ClassDef* raw = def.get();
    classHandles_[raw->handle] = raw;
    // Every class gets a group of its own, named by its lowered name and holding just that class.
    groups_[raw->group] = Group{key, raw->kind, {raw}};
    classesByName_[key] = raw;
    // classes_ owns the definition. The maps above hold raw pointers, which stay valid because
    // growing the vector moves the unique_ptr but not its target.
    classes_.push_back(std::move(def));
    return *raw;
}

const ClassDef* Runtime::FindClass(std::u16string_view name) const {
    auto it = classesByName_.find(Lower(name));
    return it == classesByName_.end() ? nullptr : it->second;
}

const ClassDef* Runtime::ClassOf(ClassHandle cls) const {
    auto it = classHandles_.find(cls);
    return it == classHandles_.end() ? nullptr : it->second;
}

ExtensionLibrary& Runtime::AdoptLibrary(std::unique_ptr<ExtensionLibrary> library) {
    // Libraries live until the runtime's destructor, which releases them only after destroying the
    // objects still using them.
    libraries_.push_back(std::move(library));
    return *libraries_.back();
}

// --- Handles -------------------------------------------------------------------------------

Handle Runtime::NextHandle() {
    // Handles count up from next_. Until the counter has wrapped past its largest value, every
    // number is fresh; afterwards a candidate is skipped if it is kNoHandle or still names a
    // value, a class or a group. Example: with next_ at its maximum, h takes that value, next_
    // wraps to 0 and is set to 1, and from then on every draw is checked against the tables.
    for (;;) {
        Handle h = next_++;
        if (next_ == 0) {
            next_ = 1;
            wrapped_ = true;
        }
        if (!wrapped_)
            return h;
        if (h != kNoHandle && !handles_.Contains(h) && classHandles_.count(h) == 0 &&
            groups_.count(h) == 0)
            return h;
    }
}

template <class... A> Handle Runtime::Keep(A&&... args) {
    // The handle belongs to the innermost open scope and lives until that scope closes, or until
    // ReleaseTemporaries if it is the outermost one; scopes_ must not be empty.
    Handle h = NextHandle();
    handles_.Insert(h, std::forward<A>(args)...);
    scopes_.back().handles.push_back(h);
    return h;
}

Handle Runtime::KeepText(std::u16string_view text) {
    // The text is copied into the current scope's text store and the handle refers to that copy,
    // so it stays readable for as long as the scope is open.
    return Keep(scopes_.back().texts.Copy(text));
}

// Texts, blobs and the like end where they are taken out; objects and arrays end once every
// handle is gone, as ending an object may run handlers that call back in.
void Runtime::DropHandles(const std::vector<Handle>& dying) {
    // Taken out while objects end: their handlers may call back in and drop handles too.
    std::vector<Entry> ending = std::exchange(spareEnding_, {});
    for (Handle h : dying) {
        handles_.Remove(h, [&](Entry& entry) {
            if (std::holds_alternative<ObjectRef>(entry) || std::holds_alternative<ArrayRef>(entry))
                ending.push_back(std::move(entry));
        });
    }
    // Clearing releases the collected objects and arrays; any of them still held elsewhere, by a
    // field or another value, live on.
    ending.clear();
    // The emptied list is kept for the next call unless it grew past kSpareListCapacity; this
    // replaces any spare a nested call stored meanwhile.
    if (ending.capacity() <= kSpareListCapacity)
        spareEnding_ = std::move(ending);
    // A lent array whose handle has just been dropped is no longer lent; pruning keeps lent_
    // limited to live handles, so Unlend never copies for a handle that is gone.
    if (!lent_.empty())
        std::erase_if(lent_, [&](Handle h) { return !handles_.Contains(h); });
}

void Runtime::Unlend(ArrayHandle array) {
    // Unlending undoes StoreArray's sharing: the handle gets its own copy of the array, so later
    // writes through it leave the stored value untouched. A handle that is not lent is left alone.
    const auto it = std::find(lent_.begin(), lent_.end(), array);
    if (it == lent_.end())
        return;
    lent_.erase(it);
    // A handle that no longer resolves to an array is only taken off the list.
    if (auto* ref = Resolve<ArrayRef>(array); ref && *ref)
        *ref = CopyArray(**ref);
}

void Runtime::UnlendArray(const Array* a) {
    // Finds the lent handle whose array is a, by pointer, and unlends it; only the first match is
    // unlent.
    for (std::size_t i = 0; i < lent_.size(); ++i) {
        const ArrayRef* ref = Resolve<ArrayRef>(lent_[i]);
        if (ref && ref->get() == a)
            return Unlend(lent_[i]);
    }
}

void Runtime::OpenScope() {
    // A spare scope arrives with an empty handle list and cleared texts but keeps its allocated
    // capacity, which saves an allocation per call.
    if (spareScopes_.empty()) {
        scopes_.emplace_back();
        return;
    }
    scopes_.push_back(std::move(spareScopes_.back()));
    spareScopes_.pop_back();
}

void Runtime::CloseScope() {
    // Take the scope out first: handlers run meanwhile may open and close scopes of their own.
    ScopeState dying = std::move(scopes_.back());
    scopes_.pop_back();
    DropHandles(dying.handles);
    // The texts go once no handle shows them; a list that grew large for one call is not kept.
    dying.texts.Clear();
    // At most kSpareScopes spares are held. The handle list is emptied here; the texts were
    // cleared just above.
    if (dying.handles.capacity() <= kSpareListCapacity && spareScopes_.size() < kSpareScopes) {
        dying.handles.clear();
        spareScopes_.push_back(std::move(dying));
    }
}

void Runtime::ReleaseTemporaries() {
    // Empties the outermost scope without closing it. The front entry is replaced by a fresh scope
    // before its handles are dropped, so nothing kept meanwhile is added to the list being
    // dropped; the old texts go when dying leaves this function, after the handles.
    ScopeState dying = std::move(scopes_.front());
    scopes_.front() = ScopeState{};
    DropHandles(dying.handles);
}

std::size_t Runtime::LiveHandleCount() const {
    // Counts everything an extension must still give back: table handles, array info blocks,
    // decimal texts and call frames. Class and group handles are not counted.
    return handles_.size() + infos_.size() + decimalTexts_.size() + frames_.size();
}

template <class T> T* Runtime::Resolve(Handle h) const {
    // Returns null for an unknown handle or for one that holds another kind. Blob, DateTime and
    // Decimal sit in the table behind a unique_ptr and the rest sit in place, so both forms are
    // unwrapped here; the pointer stays good until the entry is removed.
    Entry* entry = handles_.Find(h);
    if (entry == nullptr)
        return nullptr;
    if constexpr (std::is_same_v<T, Blob> || std::is_same_v<T, DateTime> ||
                  std::is_same_v<T, Decimal>) {
        auto* held = std::get_if<std::unique_ptr<T>>(entry);
        return held != nullptr ? held->get() : nullptr;
    } else {
        return std::get_if<T>(entry);
    }
}

ObjectRef Runtime::ObjectOf(ObjectHandle object) const {
    // The returned reference shares the object and can keep it alive past its handle; it is null
    // for an unknown handle or one of another kind.
    auto* ref = Resolve<ObjectRef>(object);
    return ref != nullptr ? *ref : nullptr;
}

ArrayRef Runtime::ArrayOf(ArrayHandle array) const {
    auto* ref = Resolve<ArrayRef>(array);
    return ref != nullptr ? *ref : nullptr;
}

std::optional<Value> Runtime::ValueOf(Handle h, ValueType type) const {
    // Turns a handle back into a Value of the expected type, copying texts, blobs, dates, times
    // and decimals out of the table; a handle of another kind gives nullopt.
    switch (type) {
    case ValueType::String:
        if (auto* s = Resolve<ScopeText>(h))
            return Value::Of(type, std::u16string(s->View()));
        break;
    case ValueType::Blob:
        if (auto* b = Resolve<Blob>(h))
            return Value::Of(type, *b);
        break;
    case ValueType::Date:
        if (auto* d = Resolve<Date>(h))
            return Value::Of(type, *d);
        break;
    case ValueType::Time:
        if (auto* t = Resolve<Time>(h))
            return Value::Of(type, *t);
        break;
    case ValueType::DateTime:
        if (auto* t = Resolve<DateTime>(h))
            return Value::Of(type, *t);
        break;
    case ValueType::Decimal:
        if (auto* d = Resolve<Decimal>(h))
            return Value::Of(type, *d);
        break;
    case ValueType::Object:
        // Only the object type takes kNoHandle as a null value; for the other types kNoHandle
        // resolves to nothing and gives nullopt.
        if (h == kNoHandle)
            return Value::Null(ValueType::Object);
        // A destroyed object counts as a bad handle, not as null.
        if (auto* o = Resolve<ObjectRef>(h); o && *o && !(*o)->destroyed)
            return Value::Of(type, *o);
        break;
    default:
        // Every type without a handle form, ValueType::None among them, reads the handle as an
        // array. The Value shares the array, and Store or StoreArray decides later whether it is
        // copied.
        if (auto* a = Resolve<ArrayRef>(h); a && *a)
            return Value{(*a)->itemType, true, false, *a};
        break;
    }
    return std::nullopt;
}

Handle Runtime::HandleFor(const Value& v, ValueType type) {
    // A null value gets no handle; callers report it through their isNull flag instead.
    if (v.null)
        return kNoHandle;
    if (type == ValueType::None) { // the array itself
        if (!v.isArray)
            return kNoHandle;
        const auto* a = std::get_if<ArrayRef>(&v.data);
        if (a == nullptr || !*a)
            return kNoHandle;
        // If the array is lent, the lending handle is given its own copy first, leaving the new
        // handle and the value sharing the stored array.
        if (!lent_.empty())
            UnlendArray(a->get());
        // The handle shares the value's array, so item writes through it change the stored array
        // itself.
        return Keep(*a);
    }
    // A scalar must match the requested type exactly; no conversion is made.
    if (v.isArray || v.type != type)
        return kNoHandle;
    return std::visit(
        [this](const auto& d) -> Handle {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, std::u16string>) {
                return KeepText(d);
            } else if constexpr (std::is_same_v<T, Blob> || std::is_same_v<T, DateTime> ||
                                 std::is_same_v<T, Decimal>) {
                // Boxed kinds get a fresh heap copy, in the form Resolve unwraps.
                return Keep(std::make_unique<T>(d));
            } else if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, Time>) {
                // Dates and times are held in the table in place.
                return Keep(d);
            } else if constexpr (std::is_same_v<T, ObjectRef>) {
                // An object handle shares the object; a destroyed object gets no handle.
                return d && !d->destroyed ? Keep(d) : kNoHandle;
            } else {
                // Numbers and booleans have no handle form; ReadField and ReadItem return them
                // directly.
                return kNoHandle;
            }
        },
        v.data);
}

Status Runtime::StoreArray(Value& target, const TypeSpec& declared, ArrayHandle array) {
    // Stores an array held by a handle, lending it instead of copying it when possible.
    const ArrayRef* ref = Resolve<ArrayRef>(array);
    if (ref == nullptr || !*ref)
        return Status::BadHandle;
    Value v{(*ref)->itemType, true, false, *ref};
    // Held by the handle and by v alone, and not lent already.
    if (ref->use_count() != 2 || std::find(lent_.begin(), lent_.end(), array) != lent_.end())
        return Store(target, declared, std::move(v));
    // Example: an array built with NewBoundedArray and filled through its handle has one holder,
    // and v makes two, so it is stored without a copy and its handle is recorded as lent. A later
    // SetLongArrayItem on that handle first unlends it and gives the handle a copy, so the stored
    // value stays as it was.
    if (!Accepts(declared, v))
        return Status::TypeMismatch;
    target = std::move(v);
    lent_.push_back(array);
    return Status::Ok;
}

// --- Values --------------------------------------------------------------------------------

bool Runtime::Accepts(const TypeSpec& declared, const Value& v) const {
    // A null value fits any declared type and arrayness.
    if (v.null)
        return true;
    auto classFits = [&](const std::u16string& itemClass, const std::u16string& wanted) {
        const ClassDef* actual = FindClass(itemClass);
        return actual != nullptr && actual->IsA(wanted);
    };
    // Arrays: Any accepts any array; otherwise the item types must match, and an object array's
    // item class, looked up by name, must be the declared class or a descendant. An item class
    // that is not registered fails.
    if (declared.isArray) {
        if (!v.isArray)
            return false;
        if (declared.type == ValueType::Any)
            return true;
        if (v.type != declared.type)
            return false;
        if (declared.type != ValueType::Object)
            return true;
        const auto* a = std::get_if<ArrayRef>(&v.data);
        return a != nullptr && *a && classFits((*a)->itemClass, declared.className);
    }
    return AcceptsScalar(declared.type, declared.className, v);
}

bool Runtime::AcceptsScalar(ValueType type, const std::u16string& className, const Value& v) const {
    // Any accepts every value. Otherwise the type must match exactly, and an object must be live
    // and of the named class or a descendant.
    if (v.null || type == ValueType::Any)
        return true;
    if (v.isArray || v.type != type)
        return false;
    if (type != ValueType::Object)
        return true;
    const auto* o = std::get_if<ObjectRef>(&v.data);
    return o != nullptr && *o && !(*o)->destroyed && (*o)->cls->IsA(className);
}

Status Runtime::Store(Value& target, const TypeSpec& declared, Value v) {
    // The value is checked first, so a refused store leaves target unchanged.
    if (!Accepts(declared, v))
        return Status::TypeMismatch;
    if (v.null) {
        // A null is stored typed as declared rather than with the incoming value's type, which
        // keeps the slot's type and arrayness.
        target = Value::Null(declared.type == ValueType::Any ? ValueType::Any : declared.type,
                             declared.isArray);
        return Status::Ok;
    }
    // An array is always copied here, so target never shares items with the source; StoreArray
    // avoids this copy by lending.
    if (v.isArray) {
        auto* a = std::get_if<ArrayRef>(&v.data);
        if (a == nullptr || !*a)
            return Status::TypeMismatch;
        *a = CopyArray(**a);
    }
    // Other values are moved in; an object value still shares its object.
    target = std::move(v);
    return Status::Ok;
}

// --- Objects -------------------------------------------------------------------------------

void Object::Destroy() {
    // Idempotent. The flag is set before anything else, so a reentrant Destroy, and every accessor
    // that checks destroyed, treats the object as gone from here on.
    if (destroyed)
        return;
    destroyed = true;
    // Each pointer is cleared before DestroyObject is called on it, so a call back into this
    // object during teardown cannot reach a part that is ending.
    if (native != nullptr)
        std::exchange(native, nullptr)->DestroyObject();
    if (handler != nullptr)
        std::exchange(handler, nullptr)->DestroyObject();
    // The field values move into a local that ends with this function, after fields is already
    // empty, so anything their release sets off sees an object with no fields.
    std::vector<Value> dying = std::move(fields);
    fields.clear();
}

ObjectRef Runtime::NewObject(const ClassDef& cls, bool proxy, std::string* error) {
    // The optional error text is set only on failure; callers that pass null get just the null
    // result.
    auto object = std::make_shared<Object>();
    object->cls = &cls;
    object->proxy = proxy;
    // A class with a precomputed list copies it in one go; otherwise each field gets its initial
    // value or its type's default.
    if (cls.hasPlainInitial) {
        object->fields = cls.plainInitial;
    } else {
        object->fields.reserve(cls.fields.size());
        for (const auto& f : cls.fields)
            object->fields.push_back(f.initial ? *f.initial : DefaultValue(f.type));
    }
    // A class with a native base needs that base's extension create function. The new object is
    // passed to it through a handle kept in a scope of its own, which ends as soon as the call
    // returns.
    if (const ClassDef* base = cls.NativeBase(); base != nullptr) {
        if (base->extension == nullptr || base->extension->create() == nullptr) {
            if (error)
                *error = "class " + Narrow(base->name) + " has no extension library";
            return nullptr;
        }
        NativeObject* native = nullptr;
        std::int32_t result = 0;
        {
            Scope scope(*this);
            Handle self = Keep(object);
            try {
                result = base->extension->create()(this, self, base->name.c_str(), &native);
            } catch (...) {
                // An exception escaping the extension counts as a failed create with result -1.
                result = -1;
            }
        }
        // Success needs both a zero result and a native part. On failure a half-made native part
        // is ended and the object is marked destroyed, so any reference to it held elsewhere finds
        // it destroyed.
        if (native == nullptr || result != 0) {
            if (native != nullptr)
                native->DestroyObject();
            if (error)
                *error = "extension " + base->extension->path() +
                         " did not create an object of class " + Narrow(base->name) + " (result " +
                         std::to_string(result) + ")";
            object->destroyed = true;
            return nullptr;
        }
        object->native = native;
    }
    // Only a native part or a call handler must be told before its library goes: an object
    // with neither (a structure, say, of which a call may make a million) is not listed.
    if (object->native != nullptr || proxy) {
        // Expired entries are swept only when the list is full and holds at least 64, so the list
        // grows only when live objects fill it. Example: 64 entries at capacity 64 with 50 expired
        // leave 14, and the push makes 15 without a reallocation.
        if (objects_.size() >= 64 && objects_.size() == objects_.capacity())
            std::erase_if(objects_, [](const std::weak_ptr<Object>& w) { return w.expired(); });
        objects_.push_back(object);
    }
    return object;
}

ObjectRef Runtime::NewRuntimeError(const std::u16string& text) {
    // Relies on the runtimeerror class added in the constructor; field 0 is the text field
    // inherited from exception.
    const ClassDef* cls = FindClass(u"runtimeerror");
    ObjectRef error = NewObject(*cls, false);
    error->fields.at(0) = Value::Of(ValueType::String, text);
    return error;
}

// --- Calls ---------------------------------------------------------------------------------

Status Runtime::Invoke(const ObjectRef& object, MethodId method, Frame& frame) {
    if (!object || object->destroyed)
        return Status::NullValue;
    // Only the low 16 bits select a method; higher bits are ignored.
    method &= 0xFFFF;
    const ClassDef& cls = *object->cls;
    if (method >= cls.methods.size())
        return Status::BadHandle;
    // Checked before this call is counted, so the 64th nested call still runs and the 65th returns
    // Failed without raising an exception.
    if (depth_ >= kMaxCallDepth)
        return Status::Failed;
    const auto m = cls.methods[method];
    // m.index is the function's place in its owning class, which may be an ancestor; the native
    // part receives that index, not the MethodId.
    const FunctionDef& f = cls.Function(m);
    ++depth_;
    // self is a handle to the object for the callee to use; it is valid only during this call.
    Scope scope(*this);
    Handle self = Keep(object);
    std::u16string failure;
    try {
        // Dispatch: a method declared by a native-origin class goes to the object's native part,
        // an aliased function goes to the call handler under its alias name, and anything else has
        // nothing to run.
        if (m.owner->origin == ClassOrigin::Native) {
            if (object->native != nullptr)
                object->native->InvokeMethod(this, self, m.index, &frame);
            else
                failure = u"object of class " + cls.name + u" has no native part";
        } else if (f.alias && object->handler != nullptr) {
            object->handler->CallRemote(this, self, f.alias->c_str(), &frame);
        } else if (f.alias) {
            failure = u"function " + f.name + u" of " + cls.name +
                      u" is not bound: the proxy object has no call handler";
        } else {
            failure = u"function " + f.name + u" of " + cls.name + u" has no implementation";
        }
    } catch (...) {
        failure = u"function " + f.name + u" of " + cls.name + u" failed in its extension";
    }
    --depth_;
    // A failure is reported as a pending runtimeerror that replaces any pending exception, while
    // the status stays Ok; callers find out through TakePendingException. The status is also Ok
    // when the method ran and raised its own exception.
    if (!failure.empty())
        pending_ = NewRuntimeError(failure);
    return Status::Ok;
}

ObjectRef Runtime::TakePendingException() {
    // Hands over the pending exception and clears it, so each exception is taken only once.
    return std::exchange(pending_, nullptr);
}

// --- RuntimeContext: classes, methods and calls --------------------------------------------

ClassHandle Runtime::GetClass(ObjectHandle object) {
    ObjectRef o = ObjectOf(object);
    return o ? o->cls->handle : kNoHandle;
}

MethodId Runtime::GetMethodId(ClassHandle cls, const char16_t* name, std::int32_t kind,
                              const char16_t*, bool) {
    const ClassDef* c = ClassOf(cls);
    // Only kind 0 is looked up; the last two parameters are not used.
    if (c == nullptr || name == nullptr || kind != 0)
        return kNoMethod;
    // The first case-insensitive name match wins. Own functions come first in the table, so an own
    // function hides an inherited one of the same name even with a different parameter count, and
    // among overloads the first one listed is found.
    for (std::uint32_t i = 0; i < c->methods.size(); ++i)
        if (EqualsNoCase(c->Function(c->methods[i]).name, name))
            return i;
    return kNoMethod;
}

Status Runtime::PrepareCallFrame(ClassHandle cls, MethodId method, CallFrame** out) {
    // out is set to null before anything can fail, so a failed call never leaves a stale frame
    // there.
    if (out == nullptr)
        return Status::Failed;
    *out = nullptr;
    const ClassDef* c = ClassOf(cls);
    method &= 0xFFFF;
    if (c == nullptr || method >= c->methods.size())
        return Status::BadHandle;
    const FunctionDef& f = c->Function(c->methods[method]);
    // The frame starts with one default value per parameter, in order, and the function's result
    // type. The runtime owns it in frames_ until ReleaseCallFrame, and LiveHandleCount counts it.
    auto frame = std::make_unique<Frame>(*this);
    for (const auto& p : f.params)
        frame->AddValue(p.type, DefaultValue(p.type), p.readOnly);
    frame->SetResultType(f.result);
    *out = frame.get();
    frames_[frame.get()] = std::move(frame);
    return Status::Ok;
}

void Runtime::ReleaseCallFrame(CallFrame* frame) {
    // Releasing an unknown or already released frame does nothing.
    frames_.erase(frame);
}

Status Runtime::CallObjectFunction(ObjectHandle object, MethodId method, CallFrame* frame) {
    // The frame must come from PrepareCallFrame and not yet be released; any other frame pointer
    // is refused as a bad handle.
    auto it = frames_.find(frame);
    ObjectRef o = ObjectOf(object);
    if (it == frames_.end() || !o)
        return Status::BadHandle;
    return Invoke(o, method, *it->second);
}

Status Runtime::RaiseScriptException(ObjectHandle exception) {
    ObjectRef o = ObjectOf(exception);
    if (!o)
        return Status::BadHandle;
    // Only an object of exception or a descendant can be raised, and it replaces any exception
    // already pending.
    if (!o->cls->IsA(u"exception"))
        return Status::Failed;
    pending_ = o;
    return Status::Ok;
}

// --- Groups, classes, objects --------------------------------------------------------------

GroupHandle Runtime::LookupGroup(const char16_t* name, GroupKind kind) {
    if (name == nullptr)
        return kNoHandle;
    std::u16string key = Lower(name);
    for (const auto& [h, g] : groups_)
        if (g.name == key && g.kind == kind)
            return h;
    return kNoHandle;
}

ClassHandle Runtime::LookupClass(GroupHandle group, const char16_t* name) {
    auto it = groups_.find(group);
    if (it == groups_.end() || name == nullptr)
        return kNoHandle;
    // Each group built by AddClass holds one class, so this finds at most that class.
    for (const ClassDef* c : it->second.classes)
        if (EqualsNoCase(c->name, name))
            return c->handle;
    return kNoHandle;
}

ObjectHandle Runtime::CreateScriptObject(ClassHandle cls) {
    const ClassDef* c = ClassOf(cls);
    if (c == nullptr)
        return kNoHandle;
    // The new object's handle goes to the current scope; a failed native create gives kNoHandle,
    // and its error text is dropped.
    ObjectRef o = NewObject(*c, false);
    return o ? Keep(o) : kNoHandle;
}

ObjectHandle Runtime::CreateProxyObject(ClassHandle cls) {
    const ClassDef* c = ClassOf(cls);
    if (c == nullptr)
        return kNoHandle;
    ObjectRef o = NewObject(*c, true);
    return o ? Keep(o) : kNoHandle;
}

Status Runtime::AttachCallHandler(ObjectHandle proxy, RemoteCallHandler* handler) {
    // Once a non-null handler is passed in, the runtime owns it: it is either attached or ended
    // here.
    if (handler == nullptr)
        return Status::Failed;
    ObjectRef o = ObjectOf(proxy);
    if (!o || !o->proxy) {
        // The handler was handed over; ending it here keeps it from leaking.
        handler->DestroyObject();
        return o ? Status::Failed : Status::BadHandle;
    }
    // A replaced handler is ended; attaching the same handler again keeps it as is. The attached
    // handler is ended later by Object::Destroy.
    if (o->handler != nullptr && o->handler != handler)
        o->handler->DestroyObject();
    o->handler = handler;
    return Status::Ok;
}

FieldId Runtime::GetFieldId(ClassHandle cls, const char16_t* name) {
    const ClassDef* c = ClassOf(cls);
    if (c == nullptr || name == nullptr)
        return kNoField;
    // The index spans inherited fields too; bounding i below kNoField keeps a real field from
    // being mistaken for the not-found value.
    for (std::size_t i = 0; i < c->fields.size() && i < kNoField; ++i)
        if (EqualsNoCase(c->fields[i].name, name))
            return FieldId(i);
    return kNoField;
}

// --- Fields --------------------------------------------------------------------------------

Runtime::FieldSlotRef Runtime::FieldSlot(ObjectHandle object, FieldId field) const {
    // The handle holds the object while the slot is used.
    const ObjectRef* ref = Resolve<ObjectRef>(object);
    // The slot is empty for an unknown handle, a destroyed object or a field past the end. The
    // type comes from the class at the same index, which matches because objects are built from
    // the class's flattened field list; both pointers hold only until the object's fields change.
    if (ref == nullptr || !*ref)
        return {};
    Object& o = **ref;
    if (o.destroyed || field >= o.fields.size())
        return {};
    return {&o.fields[field], &o.cls->fields[field].type};
}

ValueType Runtime::GetFieldType(ClassHandle cls, FieldId field) {
    const ClassDef* c = ClassOf(cls);
    // ValueType::None is also the answer for an unknown class or field.
    if (c == nullptr || field >= c->fields.size())
        return ValueType::None;
    return c->fields[field].type.type;
}

bool Runtime::IsFieldNull(ObjectHandle object, FieldId field) {
    FieldSlotRef s = FieldSlot(object, field);
    // An unknown handle or field reads as null.
    return s.value == nullptr || s.value->null;
}

Status Runtime::SetFieldNull(ObjectHandle object, FieldId field) {
    FieldSlotRef s = FieldSlot(object, field);
    if (s.value == nullptr)
        return Status::BadHandle;
    // Goes through Store, so the null takes the field's declared type and arrayness.
    return Store(*s.value, *s.type, Value::Null(s.type->type, s.type->isArray));
}

bool Runtime::IsFieldArray(ClassHandle cls, FieldId field) {
    const ClassDef* c = ClassOf(cls);
    return c != nullptr && field < c->fields.size() && c->fields[field].type.isArray;
}

bool Runtime::IsFieldObject(ClassHandle cls, FieldId field) {
    const ClassDef* c = ClassOf(cls);
    return c != nullptr && field < c->fields.size() &&
           c->fields[field].type.type == ValueType::Object;
}

template <class T> T Runtime::ReadField(ObjectHandle o, FieldId f, bool& isNull, ValueType t) {
    // An unknown handle or field reads as null with a value-initialized T, so callers cannot tell
    // it apart from a null field by the flag alone.
    FieldSlotRef s = FieldSlot(o, f);
    isNull = s.value == nullptr || s.value->null;
    return s.value != nullptr ? ScalarData<T>(*s.value, t) : T{};
}

Handle Runtime::ReadFieldHandle(ObjectHandle o, FieldId f, bool& isNull, ValueType t) {
    FieldSlotRef s = FieldSlot(o, f);
    isNull = s.value == nullptr || s.value->null;
    // For an array field, read with type None, the handle shares the field's array, so writes
    // through it change the field.
    return s.value != nullptr ? HandleFor(*s.value, t) : kNoHandle;
}

Status Runtime::WriteField(ObjectHandle o, FieldId f, Value v) {
    FieldSlotRef s = FieldSlot(o, f);
    if (s.value == nullptr)
        return Status::BadHandle;
    // A scalar of the field's own type, as the fields of a large answer's structures are: what
    // Store would do, without its general checks.
    if (!v.null && !v.isArray && v.type != ValueType::Object && v.type == s.type->type &&
        !s.type->isArray) {
        *s.value = std::move(v);
        return Status::Ok;
    }
    // Everything else, objects and arrays included, goes through Store's type check, class check
    // and array copy.
    return Store(*s.value, *s.type, std::move(v));
}

Status Runtime::WriteFieldHandle(ObjectHandle o, FieldId f, Handle h, ValueType t) {
    // The handle's value is copied out first. An array read this way is shared by v and then
    // copied into the field by Store, so SetArrayField never lends, and a kNoHandle object handle
    // stores a null.
    auto v = ValueOf(h, t);
    if (!v)
        return Status::BadHandle;
    return WriteField(o, f, std::move(*v));
}

// Numbers and booleans come back by value; the other types come back as a new handle in the
// current scope, as HandleFor makes it.
std::int16_t Runtime::GetIntField(ObjectHandle o, FieldId f, bool& n) {
    return ReadField<std::int16_t>(o, f, n, ValueType::Int);
}
std::int32_t Runtime::GetLongField(ObjectHandle o, FieldId f, bool& n) {
    return ReadField<std::int32_t>(o, f, n, ValueType::Long);
}
float Runtime::GetRealField(ObjectHandle o, FieldId f, bool& n) {
    return ReadField<float>(o, f, n, ValueType::Real);
}
double Runtime::GetDoubleField(ObjectHandle o, FieldId f, bool& n) {
    return ReadField<double>(o, f, n, ValueType::Double);
}
DecimalHandle Runtime::GetDecimalField(ObjectHandle o, FieldId f, bool& n) {
    return ReadFieldHandle(o, f, n, ValueType::Decimal);
}
StringHandle Runtime::GetStringField(ObjectHandle o, FieldId f, bool& n) {
    return ReadFieldHandle(o, f, n, ValueType::String);
}
bool Runtime::GetBooleanField(ObjectHandle o, FieldId f, bool& n) {
    return ReadField<bool>(o, f, n, ValueType::Boolean);
}
std::uint16_t Runtime::GetUIntField(ObjectHandle o, FieldId f, bool& n) {
    return ReadField<std::uint16_t>(o, f, n, ValueType::UInt);
}
std::uint32_t Runtime::GetULongField(ObjectHandle o, FieldId f, bool& n) {
    return ReadField<std::uint32_t>(o, f, n, ValueType::ULong);
}
BlobHandle Runtime::GetBlobField(ObjectHandle o, FieldId f, bool& n) {
    return ReadFieldHandle(o, f, n, ValueType::Blob);
}
DateHandle Runtime::GetDateField(ObjectHandle o, FieldId f, bool& n) {
    return ReadFieldHandle(o, f, n, ValueType::Date);
}
TimeHandle Runtime::GetTimeField(ObjectHandle o, FieldId f, bool& n) {
    return ReadFieldHandle(o, f, n, ValueType::Time);
}
DateTimeHandle Runtime::GetDateTimeField(ObjectHandle o, FieldId f, bool& n) {
    return ReadFieldHandle(o, f, n, ValueType::DateTime);
}
std::int64_t Runtime::GetLongLongField(ObjectHandle o, FieldId f, bool& n) {
    return ReadField<std::int64_t>(o, f, n, ValueType::LongLong);
}
ObjectHandle Runtime::GetObjectField(ObjectHandle o, FieldId f, bool& n) {
    return ReadFieldHandle(o, f, n, ValueType::Object);
}
ArrayHandle Runtime::GetArrayField(ObjectHandle o, FieldId f, bool& n) {
    // ValueType::None selects the array itself rather than an item type.
    return ReadFieldHandle(o, f, n, ValueType::None);
}

// Setters for numbers and booleans build a Value directly; setters for handle types copy the
// handle's value first through WriteFieldHandle.
Status Runtime::SetIntField(ObjectHandle o, FieldId f, std::int16_t v) {
    return WriteField(o, f, Value::Of(ValueType::Int, v));
}
Status Runtime::SetLongField(ObjectHandle o, FieldId f, std::int32_t v) {
    return WriteField(o, f, Value::Of(ValueType::Long, v));
}
Status Runtime::SetRealField(ObjectHandle o, FieldId f, float v) {
    return WriteField(o, f, Value::Of(ValueType::Real, v));
}
Status Runtime::SetDoubleField(ObjectHandle o, FieldId f, double v) {
    return WriteField(o, f, Value::Of(ValueType::Double, v));
}
Status Runtime::SetDecimalField(ObjectHandle o, FieldId f, DecimalHandle v) {
    return WriteFieldHandle(o, f, v, ValueType::Decimal);
}
Status Runtime::SetStringField(ObjectHandle o, FieldId f, StringHandle v) {
    return WriteFieldHandle(o, f, v, ValueType::String);
}
Status Runtime::SetStringFieldText(ObjectHandle o, FieldId f, const char16_t* text) {
    // A null pointer is refused rather than setting the field to null; SetFieldNull does that.
    if (text == nullptr)
        return Status::NullValue;
    // The string fields of a large answer's structures come by the million: a field that
    // holds a string takes the text into it, as storing a new string value would end.
    FieldSlotRef s = FieldSlot(o, f);
    // Only a scalar string field whose value already holds a string takes this path: assign reuses
    // its buffer, and the value is marked non-null and typed String.
    if (s.value != nullptr && s.type->type == ValueType::String && !s.type->isArray &&
        !s.value->isArray) {
        if (auto* held = std::get_if<std::u16string>(&s.value->data)) {
            held->assign(text);
            s.value->type = ValueType::String;
            s.value->null = false;
            return Status::Ok;
        }
    }
    // Otherwise the text is copied into a new value and stored the usual way.
    return WriteField(o, f, Value::Of(ValueType::String, std::u16string(text)));
}
Status Runtime::SetBooleanField(ObjectHandle o, FieldId f, bool v) {
    return WriteField(o, f, Value::Of(ValueType::Boolean, v));
}
Status Runtime::SetUIntField(ObjectHandle o, FieldId f, std::uint16_t v) {
    return WriteField(o, f, Value::Of(ValueType::UInt, v));
}
Status Runtime::SetULongField(ObjectHandle o, FieldId f, std::uint32_t v) {
    return WriteField(o, f, Value::Of(ValueType::ULong, v));
}
Status Runtime::SetBlobField(ObjectHandle o, FieldId f, BlobHandle v) {
    return WriteFieldHandle(o, f, v, ValueType::Blob);
}
Status Runtime::SetDateField(ObjectHandle o, FieldId f, DateHandle v) {
    return WriteFieldHandle(o, f, v, ValueType::Date);
}
Status Runtime::SetTimeField(ObjectHandle o, FieldId f, TimeHandle v) {
    return WriteFieldHandle(o, f, v, ValueType::Time);
}
Status Runtime::SetDateTimeField(ObjectHandle o, FieldId f, DateTimeHandle v) {
    return WriteFieldHandle(o, f, v, ValueType::DateTime);
}
Status Runtime::SetLongLongField(ObjectHandle o, FieldId f, std::int64_t v) {
    return WriteField(o, f, Value::Of(ValueType::LongLong, v));
}
Status Runtime::SetObjectField(ObjectHandle o, FieldId f, ObjectHandle v) {
    return WriteFieldHandle(o, f, v, ValueType::Object);
}
// This always copies the array into the field; StoreArray is the path that can lend it.
Status Runtime::SetArrayField(ObjectHandle o, FieldId f, ArrayHandle v) {
    return WriteFieldHandle(o, f, v, ValueType::None);
}

// --- Arrays --------------------------------------------------------------------------------

ArrayHandle Runtime::MakeArray(ValueType type, const ClassDef* cls, std::uint32_t dimensions,
                               const ArrayBound* bounds) {
    // The class name is stored lowered, the form FindClass and Accepts look it up in.
    TypeSpec spec{type, cls != nullptr ? Lower(cls->name) : std::u16string{}, true, {}};
    // An object array needs a class, and None is not an item type.
    if (type == ValueType::None || (type == ValueType::Object && cls == nullptr))
        return kNoHandle;
    // Bounds and dimensions come together or not at all. Neither gives an unbounded array; both
    // give a bounded one of 1 to 8 dimensions whose item count BoundedItemCount must accept.
    if (bounds != nullptr || dimensions != 0) {
        if (bounds == nullptr || dimensions == 0 || dimensions > 8)
            return kNoHandle;
        spec.bounds.assign(bounds, bounds + dimensions);
        if (!BoundedItemCount(spec.bounds))
            return kNoHandle;
    }
    // DefaultValue builds the array from the spec, and the handle keeps it in the current scope.
    Value v = DefaultValue(spec);
    return Keep(std::get<ArrayRef>(v.data));
}

ArrayHandle Runtime::NewBoundedArray(ValueType type, std::uint32_t dimensions,
                                     const ArrayBound* bounds) {
    // Object arrays have their own constructors, which take a class; a bounded array needs at
    // least one dimension.
    if (type == ValueType::Object || dimensions == 0)
        return kNoHandle;
    return MakeArray(type, nullptr, dimensions, bounds);
}

ArrayHandle Runtime::NewUnboundedArray(ValueType type) {
    if (type == ValueType::Object)
        return kNoHandle;
    return MakeArray(type, nullptr, 0, nullptr);
}

ArrayHandle Runtime::NewBoundedObjectArray(ClassHandle cls, std::uint32_t dimensions,
                                           const ArrayBound* bounds) {
    const ClassDef* c = ClassOf(cls);
    if (c == nullptr || dimensions == 0)
        return kNoHandle;
    return MakeArray(ValueType::Object, c, dimensions, bounds);
}

ArrayHandle Runtime::NewUnboundedObjectArray(ClassHandle cls) {
    const ClassDef* c = ClassOf(cls);
    if (c == nullptr)
        return kNoHandle;
    return MakeArray(ValueType::Object, c, 0, nullptr);
}

std::uint32_t Runtime::GetArrayLength(ArrayHandle array) {
    ArrayRef a = ArrayOf(array);
    // Counts every item across all dimensions; an unknown handle gives 0, the same as an empty
    // array.
    return a ? std::uint32_t(a->items.size()) : 0;
}

ArrayInfo* Runtime::GetArrayInfo(ArrayHandle array) {
    ArrayRef a = ArrayOf(array);
    if (!a)
        return nullptr;
    // The info and the bounds it points to live in one block owned by infos_ until
    // ReleaseArrayInfo, and LiveHandleCount counts it.
    auto block = std::make_unique<InfoBlock>();
    // An unbounded array is described as one dimension from 1 to its size: five items give bounds
    // {1, 5}.
    block->bounds =
        a->bounded ? a->bounds : std::vector<ArrayBound>{{1, std::int32_t(a->items.size())}};
    // The item class handle is found by name; non-object arrays report kNoHandle.
    const ClassDef* itemClass =
        a->itemType == ValueType::Object ? FindClass(a->itemClass) : nullptr;
    block->info = ArrayInfo{a->bounded ? ArrayKind::Bounded : ArrayKind::Unbounded, a->itemType,
                            itemClass != nullptr ? itemClass->handle : kNoHandle, a->Dimensions(),
                            block->bounds.data()};
    ArrayInfo* info = &block->info;
    infos_[info] = std::move(block);
    return info;
}

void Runtime::ReleaseArrayInfo(ArrayInfo* info) {
    infos_.erase(info);
}

Runtime::ItemSlotRef Runtime::ItemSlot(ArrayHandle array, Index index, bool grow) {
    // A write that may grow the array unlends it first, so both the growth and the write land in
    // the handle's copy; reads pass grow as false and see the shared array.
    if (grow && !lent_.empty())
        Unlend(array);
    // The handle holds the array while the slot is used.
    const ArrayRef* ref = Resolve<ArrayRef>(array);
    if (ref == nullptr || !*ref)
        return {};
    Array& a = **ref;
    // Offset maps the index to a flat position, and may extend the array when grow is set; it
    // yields nothing for an index it cannot place.
    auto offset = a.Offset(index, grow);
    if (!offset)
        return {};
    return {&a.items[*offset], a.itemType};
}

Status Runtime::SetArrayItemNull(ArrayHandle array, Index index) {
    ItemSlotRef s = ItemSlot(array, index, true);
    // A missing slot means OutOfBounds when the array exists and BadHandle otherwise; the null
    // takes the array's item type.
    if (s.value == nullptr)
        return ArrayOf(array) ? Status::OutOfBounds : Status::BadHandle;
    *s.value = Value::Null(s.type);
    return Status::Ok;
}

template <class T> T Runtime::ReadItem(ArrayHandle a, Index i, bool& isNull, ValueType t) {
    ItemSlotRef s = ItemSlot(a, i, false);
    // A bad handle or an index outside the array reads as null with a value-initialized T.
    isNull = s.value == nullptr || s.value->null;
    return s.value != nullptr ? ScalarData<T>(*s.value, t) : T{};
}

Handle Runtime::ReadItemHandle(ArrayHandle a, Index i, bool& isNull, ValueType t) {
    ItemSlotRef s = ItemSlot(a, i, false);
    isNull = s.value == nullptr || s.value->null;
    // An object item comes back as a handle to the same object, not a copy.
    return s.value != nullptr ? HandleFor(*s.value, t) : kNoHandle;
}

// Item writes come by the million from array marshalling: one lookup, no copies of the type.
Status Runtime::WriteItem(ArrayHandle array, Index index, Value v) {
    // Unlending comes before resolving, so when the handle was lent the resolved array is its own
    // copy.
    if (!lent_.empty())
        Unlend(array);
    const ArrayRef* ref = Resolve<ArrayRef>(array);
    if (ref == nullptr || !*ref)
        return Status::BadHandle;
    Array& a = **ref;
    // Checked before growing, so a refused write leaves the array as it was.
    if (v.isArray || !AcceptsScalar(a.itemType, a.itemClass, v))
        return Status::TypeMismatch;
    const auto offset = a.Offset(index, true);
    if (!offset)
        return Status::OutOfBounds;
    // A null is stored with the array's item type; anything else, an object included, is moved in.
    Value& item = a.items[*offset];
    if (v.null)
        item = Value::Null(a.itemType);
    else
        item = std::move(v);
    return Status::Ok;
}

Status Runtime::WriteItemHandle(ArrayHandle a, Index i, Handle h, ValueType t) {
    // The handle's value is copied out first, so the item does not share a text, blob, date, time
    // or decimal with the handle.
    auto v = ValueOf(h, t);
    if (!v)
        return Status::BadHandle;
    return WriteItem(a, i, std::move(*v));
}

std::int16_t Runtime::GetIntArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItem<std::int16_t>(a, i, n, ValueType::Int);
}
std::int32_t Runtime::GetLongArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItem<std::int32_t>(a, i, n, ValueType::Long);
}
float Runtime::GetRealArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItem<float>(a, i, n, ValueType::Real);
}
double Runtime::GetDoubleArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItem<double>(a, i, n, ValueType::Double);
}
DecimalHandle Runtime::GetDecimalArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItemHandle(a, i, n, ValueType::Decimal);
}
StringHandle Runtime::GetStringArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItemHandle(a, i, n, ValueType::String);
}
bool Runtime::GetBooleanArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItem<bool>(a, i, n, ValueType::Boolean);
}
std::uint16_t Runtime::GetUIntArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItem<std::uint16_t>(a, i, n, ValueType::UInt);
}
std::uint32_t Runtime::GetULongArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItem<std::uint32_t>(a, i, n, ValueType::ULong);
}
BlobHandle Runtime::GetBlobArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItemHandle(a, i, n, ValueType::Blob);
}
DateHandle Runtime::GetDateArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItemHandle(a, i, n, ValueType::Date);
}
TimeHandle Runtime::GetTimeArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItemHandle(a, i, n, ValueType::Time);
}
DateTimeHandle Runtime::GetDateTimeArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItemHandle(a, i, n, ValueType::DateTime);
}
std::int64_t Runtime::GetLongLongArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItem<std::int64_t>(a, i, n, ValueType::LongLong);
}
ObjectHandle Runtime::GetObjectArrayItem(ArrayHandle a, Index i, bool& n) {
    return ReadItemHandle(a, i, n, ValueType::Object);
}

Status Runtime::SetIntArrayItem(ArrayHandle a, Index i, std::int16_t v) {
    return WriteItem(a, i, Value::Of(ValueType::Int, v));
}
Status Runtime::SetLongArrayItem(ArrayHandle a, Index i, std::int32_t v) {
    return WriteItem(a, i, Value::Of(ValueType::Long, v));
}
Status Runtime::SetRealArrayItem(ArrayHandle a, Index i, float v) {
    return WriteItem(a, i, Value::Of(ValueType::Real, v));
}
Status Runtime::SetDoubleArrayItem(ArrayHandle a, Index i, double v) {
    return WriteItem(a, i, Value::Of(ValueType::Double, v));
}
Status Runtime::SetDecimalArrayItem(ArrayHandle a, Index i, DecimalHandle v) {
    return WriteItemHandle(a, i, v, ValueType::Decimal);
}
Status Runtime::SetStringArrayItem(ArrayHandle a, Index i, StringHandle v) {
    return WriteItemHandle(a, i, v, ValueType::String);
}
Status Runtime::SetStringArrayItemText(ArrayHandle a, Index i, const char16_t* text) {
    // A null pointer is refused rather than stored as a null item.
    if (text == nullptr)
        return Status::NullValue;
    return WriteItem(a, i, Value::Of(ValueType::String, std::u16string(text)));
}
Status Runtime::SetBooleanArrayItem(ArrayHandle a, Index i, bool v) {
    return WriteItem(a, i, Value::Of(ValueType::Boolean, v));
}
Status Runtime::SetUIntArrayItem(ArrayHandle a, Index i, std::uint16_t v) {
    return WriteItem(a, i, Value::Of(ValueType::UInt, v));
}
Status Runtime::SetULongArrayItem(ArrayHandle a, Index i, std::uint32_t v) {
    return WriteItem(a, i, Value::Of(ValueType::ULong, v));
}
Status Runtime::SetBlobArrayItem(ArrayHandle a, Index i, BlobHandle v) {
    return WriteItemHandle(a, i, v, ValueType::Blob);
}
Status Runtime::SetDateArrayItem(ArrayHandle a, Index i, DateHandle v) {
    return WriteItemHandle(a, i, v, ValueType::Date);
}
Status Runtime::SetTimeArrayItem(ArrayHandle a, Index i, TimeHandle v) {
    return WriteItemHandle(a, i, v, ValueType::Time);
}
Status Runtime::SetDateTimeArrayItem(ArrayHandle a, Index i, DateTimeHandle v) {
    return WriteItemHandle(a, i, v, ValueType::DateTime);
}
Status Runtime::SetLongLongArrayItem(ArrayHandle a, Index i, std::int64_t v) {
    return WriteItem(a, i, Value::Of(ValueType::LongLong, v));
}
Status Runtime::SetObjectArrayItem(ArrayHandle a, Index i, ObjectHandle v) {
    return WriteItemHandle(a, i, v, ValueType::Object);
}

// --- Strings, blobs, dates, times, decimals ------------------------------------------------

StringHandle Runtime::NewString(const char16_t* text) {
    // A null pointer gets no handle; otherwise the text is copied into the current scope.
    return text == nullptr ? kNoHandle : KeepText(text);
}

const char16_t* Runtime::GetStringText(StringHandle string) {
    // The pointer refers to the scope's copy and is good until that scope closes; it is null for
    // an unknown or non-string handle.
    auto* s = Resolve<ScopeText>(string);
    return s != nullptr ? s->text : nullptr;
}

BlobHandle Runtime::NewBlob(const void* bytes, std::uint32_t length) {
    // A null pointer is allowed only with zero length, and gives an empty blob.
    if (bytes == nullptr && length != 0)
        return kNoHandle;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    return Keep(length != 0 ? std::make_unique<Blob>(p, p + length) : std::make_unique<Blob>());
}

std::uint32_t Runtime::GetBlobLength(BlobHandle blob) {
    auto* b = Resolve<Blob>(blob);
    // An unknown handle gives 0, the same as an empty blob.
    return b != nullptr ? std::uint32_t(b->size()) : 0;
}

const void* Runtime::GetBlobBytes(BlobHandle blob) {
    auto* b = Resolve<Blob>(blob);
    if (b == nullptr)
        return nullptr;
    return b->empty() ? kNoBytes : b->data();
}

DateHandle Runtime::NewDate() {
    // New dates, times, date-times and decimals start from their types' defaults and belong to the
    // current scope.
    return Keep(Date{});
}
TimeHandle Runtime::NewTime() {
    return Keep(Time{});
}
DateTimeHandle Runtime::NewDateTime() {
    return Keep(std::make_unique<DateTime>());
}

Status Runtime::SetDateValue(DateHandle date, std::int32_t y, std::int32_t m, std::int32_t d) {
    auto* p = Resolve<Date>(date);
    if (p == nullptr)
        return Status::BadHandle;
    // The parts are checked with IsValid before anything is written, so a refused value leaves the
    // held one unchanged.
    Date v{y, m, d};
    if (!IsValid(v))
        return Status::Failed;
    *p = v;
    return Status::Ok;
}

Status Runtime::SetTimeValue(TimeHandle time, std::int32_t h, std::int32_t m, double s) {
    auto* p = Resolve<Time>(time);
    if (p == nullptr)
        return Status::BadHandle;
    Time v{h, m, s};
    if (!IsValid(v))
        return Status::Failed;
    *p = v;
    return Status::Ok;
}

Status Runtime::SetDateTimeValue(DateTimeHandle dateTime, std::int32_t y, std::int32_t mo,
                                 std::int32_t d, std::int32_t h, std::int32_t mi, double s) {
    auto* p = Resolve<DateTime>(dateTime);
    if (p == nullptr)
        return Status::BadHandle;
    // Both the date part and the time part must be valid.
    DateTime v{{y, mo, d}, {h, mi, s}};
    if (!IsValid(v.date) || !IsValid(v.time))
        return Status::Failed;
    *p = v;
    return Status::Ok;
}

Status Runtime::SplitDate(DateHandle date, std::int32_t& y, std::int32_t& m, std::int32_t& d) {
    // On BadHandle the output arguments are left untouched.
    auto* p = Resolve<Date>(date);
    if (p == nullptr)
        return Status::BadHandle;
    y = p->year, m = p->month, d = p->day;
    return Status::Ok;
}

Status Runtime::SplitTime(TimeHandle time, std::int32_t& h, std::int32_t& m, double& s) {
    auto* p = Resolve<Time>(time);
    if (p == nullptr)
        return Status::BadHandle;
    h = p->hour, m = p->minute, s = p->second;
    return Status::Ok;
}

Status Runtime::SplitDateTime(DateTimeHandle dateTime, std::int32_t& y, std::int32_t& mo,
                              std::int32_t& d, std::int32_t& h, std::int32_t& mi, double& s) {
    auto* p = Resolve<DateTime>(dateTime);
    if (p == nullptr)
        return Status::BadHandle;
    y = p->date.year, mo = p->date.month, d = p->date.day;
    h = p->time.hour, mi = p->time.minute, s = p->time.second;
    return Status::Ok;
}

DecimalHandle Runtime::NewDecimal() {
    return Keep(std::make_unique<Decimal>());
}

Status Runtime::SetDecimalText(DecimalHandle decimal, const char16_t* text) {
    // The handle is checked before the text, so an unknown handle gives BadHandle even with a null
    // text; a text that Decimal::Parse rejects gives Failed and keeps the old value.
    auto* p = Resolve<Decimal>(decimal);
    if (p == nullptr)
        return Status::BadHandle;
    if (text == nullptr)
        return Status::NullValue;
    auto parsed = Decimal::Parse(std::u16string_view(text));
    if (!parsed)
        return Status::Failed;
    *p = *parsed;
    return Status::Ok;
}

const char16_t* Runtime::GetDecimalText(DecimalHandle decimal) {
    auto* p = Resolve<Decimal>(decimal);
    if (p == nullptr)
        return nullptr;
    // Each call makes a new text owned by decimalTexts_ and keyed by its own pointer until
    // ReleaseDecimalText. Calling twice gives two texts to release, and LiveHandleCount counts
    // them.
    auto text = std::make_unique<std::u16string>(Widen(p->Text()));
    const char16_t* raw = text->c_str();
    decimalTexts_[raw] = std::move(text);
    return raw;
}

void Runtime::ReleaseDecimalText(const char16_t* text) {
    // Erasing by pointer frees the text; an unknown pointer is ignored.
    decimalTexts_.erase(text);
}

} // namespace kf::rt
