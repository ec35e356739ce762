/*
 * Implements the value readers, the choice of error message and the caller's Get, Put and Call.
 * Every caller entry goes through one helper. The helper skips a null object and hands the member,
 * kind and arguments to the object's Invoke. It then turns the three answer statuses into a value,
 * an empty value or a thrown AutomationError.
 */
#include "kf/automation/automation.h"

#include "kf/support/utf16.h"

namespace kf::automation {

// kind() comes from the variant's index, so an object slot holding a null pointer still reports
// Kind::Object; this check makes it read as absent like Empty.
bool Value::IsEmpty() const {
    if (kind() == Kind::Empty)
        return true;
    if (auto* o = std::get_if<ObjectRef>(&v_))
        return !*o;
    return false;
}

bool Value::AsBool() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_);
    case Kind::Int:
        return std::get<std::int32_t>(v_) != 0;
    case Kind::UInt:
        return std::get<std::uint32_t>(v_) != 0;
    default:
        return false;
    }
}

// A UInt is cast bit for bit, so 0xFFFFFFFF reads as -1; text and objects are not parsed and give
// 0.
std::int32_t Value::AsInt() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Int:
        return std::get<std::int32_t>(v_);
    case Kind::UInt:
        return static_cast<std::int32_t>(std::get<std::uint32_t>(v_));
    default:
        return 0;
    }
}

// Goes through AsInt so booleans convert too; a negative int wraps, for example -1 gives
// 0xFFFFFFFF.
std::uint32_t Value::AsUInt() const {
    return static_cast<std::uint32_t>(AsInt());
}

// Decimal digits are ASCII, so the narrow string widens byte for byte into UTF-16; booleans,
// objects and empty give empty text.
std::u16string Value::AsString() const {
    switch (kind()) {
    case Kind::String:
        return std::get<std::u16string>(v_);
    case Kind::Int: {
        auto s = std::to_string(std::get<std::int32_t>(v_));
        return {s.begin(), s.end()};
    }
    case Kind::UInt: {
        auto s = std::to_string(std::get<std::uint32_t>(v_));
        return {s.begin(), s.end()};
    }
    default:
        return {};
    }
}

ObjectRef Value::AsObject() const {
    if (auto* o = std::get_if<ObjectRef>(&v_))
        return *o;
    return nullptr;
}

// messageId_ is declared after description_ and so is initialised after it; it therefore tests the
// callee's own text before the body puts in the fallback. An empty description gives 40602 and
// Unexpected Error, and a non-empty one gives 0.
AutomationError::AutomationError(std::u16string member, std::u16string description)
    : member_(std::move(member)), description_(std::move(description)),
      messageId_(description_.empty() ? kUnexpectedErrorId : 0) {
    if (description_.empty())
        description_ = kUnexpectedErrorText;
    // what() needs narrow text, so both parts are converted to UTF-8, for example "Fail: Model is
    // read-only".
    what_ = kf::support::Utf16ToUtf8(member_) + ": " + kf::support::Utf16ToUtf8(description_);
}

namespace {

Value Run(const ObjectRef& object, std::u16string_view member, InvokeKind kind,
          std::span<const Value> args) {
    // A null object never reaches Invoke, so every entry point gives an empty result for it and
    // Put does nothing.
    if (!object)
        return {};
    InvokeResult r = object->Invoke(member, kind, args);
    switch (r.status) {
    case InvokeResult::Status::Ok:
        return std::move(r.value);
    case InvokeResult::Status::UnknownName:
        return {};
    case InvokeResult::Status::Failed:
        break;
    }
    // Only Failed reaches here; the member view is copied into the exception so that its text
    // outlives the call.
    throw AutomationError(std::u16string(member), std::move(r.description));
}

} // namespace

Value Get(const ObjectRef& object, std::u16string_view member) {
    return Run(object, member, InvokeKind::Get, {});
}

Value Get(const ObjectRef& object, std::u16string_view member, std::initializer_list<Value> args) {
    return Run(object, member, InvokeKind::Get, std::span<const Value>(args.begin(), args.size()));
}

void Put(const ObjectRef& object, std::u16string_view member, const Value& value) {
    // The value goes as the single argument, as AutoObject expects for Put.
    Run(object, member, InvokeKind::Put, std::span<const Value>(&value, 1));
}

Value Call(const ObjectRef& object, std::u16string_view member, std::initializer_list<Value> args) {
    return Run(object, member, InvokeKind::Call, std::span<const Value>(args.begin(), args.size()));
}

Value Call(const ObjectRef& object, std::u16string_view member, std::span<const Value> args) {
    return Run(object, member, InvokeKind::Call, args);
}

} // namespace kf::automation
