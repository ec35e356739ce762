/*
 * Binds script values for calls into extension code. BoundValue pairs a stored Value with its
 * declared type and a read-only flag. Its getters read the stored data or hand out runtime
 * handles, and every setter goes through the runtime's Store so the declared type is enforced.
 * Frame collects a call's arguments, as values or as references into caller storage, keeps alive
 * the owners of those references, and holds a result slot that SetResultType resets to the default
 * for the declared type.
 */
#include "kf/kfruntime/frame.h"

#include "kf/kfruntime/runtime.h"

namespace kf::rt {

// A non-array any that last stored a long reports Long; every other declaration reports its
// declared type even when null.
ValueType BoundValue::GetType() {
    if (declared_.type == ValueType::Any && !declared_.isArray) {
        // An any holds whatever was stored last; empty, it reports any.
        return target_->null ? ValueType::Any : target_->type;
    }
    return declared_.type;
}

bool BoundValue::IsArray() {
    if (declared_.isArray)
        return true;
    // A non-array any reports an array only while it holds a non-null array.
    return declared_.type == ValueType::Any && !target_->null && target_->isArray;
}

bool BoundValue::IsObject() {
    return GetType() == ValueType::Object;
}

Status BoundValue::SetNull() {
    // The read-only check comes first, so a read-only slot refuses even a value it could hold.
    if (readOnly_)
        return Status::ReadOnly;
    return rt_.Store(*target_, declared_, Value::Null(declared_.type, declared_.isArray));
}

Status BoundValue::Put(Value v) {
    if (readOnly_)
        return Status::ReadOnly;
    return rt_.Store(*target_, declared_, std::move(v));
}

Status BoundValue::PutHandle(Handle h, ValueType type) {
    if (readOnly_)
        return Status::ReadOnly;
    // ValueType::None marks an array handle, which goes straight to StoreArray; other handles are
    // first resolved to a value of the named type, and a handle that does not resolve gives
    // BadHandle.
    if (type == ValueType::None)
        return rt_.StoreArray(*target_, declared_, h);
    auto v = rt_.ValueOf(h, type);
    if (!v)
        return Status::BadHandle;
    return rt_.Store(*target_, declared_, std::move(*v));
}

// Scalar getters read the stored data as the named type through ScalarData; the handle getters
// below ask the runtime for a handle of the named kind, with None again standing for arrays.
std::int16_t BoundValue::GetInt() {
    return ScalarData<std::int16_t>(*target_, ValueType::Int);
}
std::uint16_t BoundValue::GetUInt() {
    return ScalarData<std::uint16_t>(*target_, ValueType::UInt);
}
bool BoundValue::GetBoolean() {
    return ScalarData<bool>(*target_, ValueType::Boolean);
}
std::int32_t BoundValue::GetLong() {
    return ScalarData<std::int32_t>(*target_, ValueType::Long);
}
std::uint32_t BoundValue::GetULong() {
    return ScalarData<std::uint32_t>(*target_, ValueType::ULong);
}
float BoundValue::GetReal() {
    return ScalarData<float>(*target_, ValueType::Real);
}
double BoundValue::GetDouble() {
    return ScalarData<double>(*target_, ValueType::Double);
}
std::int64_t BoundValue::GetLongLong() {
    return ScalarData<std::int64_t>(*target_, ValueType::LongLong);
}
DecimalHandle BoundValue::GetDecimal() {
    return rt_.HandleFor(*target_, ValueType::Decimal);
}
StringHandle BoundValue::GetString() {
    return rt_.HandleFor(*target_, ValueType::String);
}
ObjectHandle BoundValue::GetObject() {
    return rt_.HandleFor(*target_, ValueType::Object);
}
ArrayHandle BoundValue::GetArray() {
    return rt_.HandleFor(*target_, ValueType::None);
}
TimeHandle BoundValue::GetTime() {
    return rt_.HandleFor(*target_, ValueType::Time);
}
DateHandle BoundValue::GetDate() {
    return rt_.HandleFor(*target_, ValueType::Date);
}
DateTimeHandle BoundValue::GetDateTime() {
    return rt_.HandleFor(*target_, ValueType::DateTime);
}
BlobHandle BoundValue::GetBlob() {
    return rt_.HandleFor(*target_, ValueType::Blob);
}

Status BoundValue::SetInt(std::int16_t v) {
    return Put(Value::Of(ValueType::Int, v));
}
Status BoundValue::SetUInt(std::uint16_t v) {
    return Put(Value::Of(ValueType::UInt, v));
}
Status BoundValue::SetBoolean(bool v) {
    return Put(Value::Of(ValueType::Boolean, v));
}
Status BoundValue::SetLong(std::int32_t v) {
    return Put(Value::Of(ValueType::Long, v));
}
Status BoundValue::SetULong(std::uint32_t v) {
    return Put(Value::Of(ValueType::ULong, v));
}
Status BoundValue::SetReal(float v) {
    return Put(Value::Of(ValueType::Real, v));
}
Status BoundValue::SetDouble(double v) {
    return Put(Value::Of(ValueType::Double, v));
}
Status BoundValue::SetLongLong(std::int64_t v) {
    return Put(Value::Of(ValueType::LongLong, v));
}
Status BoundValue::SetDecimal(DecimalHandle v) {
    return PutHandle(v, ValueType::Decimal);
}
Status BoundValue::SetString(StringHandle v) {
    return PutHandle(v, ValueType::String);
}
Status BoundValue::SetStringText(const char16_t* text) {
    // A null text pointer is refused before any string is built; an empty string is passed to Put
    // like any other.
    if (text == nullptr)
        return Status::NullValue;
    return Put(Value::Of(ValueType::String, std::u16string(text)));
}
Status BoundValue::SetArray(ArrayHandle v) {
    return PutHandle(v, ValueType::None);
}
Status BoundValue::SetTime(TimeHandle v) {
    return PutHandle(v, ValueType::Time);
}
Status BoundValue::SetDate(DateHandle v) {
    return PutHandle(v, ValueType::Date);
}
Status BoundValue::SetDateTime(DateTimeHandle v) {
    return PutHandle(v, ValueType::DateTime);
}
Status BoundValue::SetBlob(BlobHandle v) {
    return PutHandle(v, ValueType::Blob);
}
Status BoundValue::SetObject(ObjectHandle v) {
    return PutHandle(v, ValueType::Object);
}

Frame::Frame(Runtime& runtime) : rt_(runtime) {
    // A default TypeSpec gives every frame a result slot before SetResultType names the real type.
    SetResultType(TypeSpec{});
}

void Frame::Add(std::unique_ptr<Arg> arg) {
    // Room for the usual few arguments at once rather than growing one by one.
    if (args_.empty())
        args_.reserve(4);
    args_.push_back(std::move(arg));
}

void Frame::AddValue(TypeSpec declared, Value value, bool readOnly) {
    Add(std::make_unique<Arg>(rt_, nullptr, std::move(value), std::move(declared), readOnly));
}

void Frame::AddReference(Value* target, TypeSpec declared, std::shared_ptr<void> keepAlive) {
    // The owner of target is kept for the frame's lifetime, so the referenced storage cannot go
    // away mid-call; a null owner is not stored.
    if (keepAlive)
        keepAlive_.push_back(std::move(keepAlive));
    // Reference arguments are never read-only.
    Add(std::make_unique<Arg>(rt_, target, Value{}, std::move(declared), false));
}

void Frame::SetResultType(TypeSpec declared) {
    // The result value is reset before the binding is rebuilt, so calling this again discards any
    // earlier result.
    resultValue_ = DefaultValue(declared);
    result_.emplace(rt_, &resultValue_, std::move(declared), false);
}

// Negative or past-the-end indexes give nullptr rather than throwing.
ScriptValue* Frame::GetAt(std::int32_t index) {
    if (index < 0 || std::size_t(index) >= args_.size())
        return nullptr;
    return &args_[std::size_t(index)]->bound;
}

} // namespace kf::rt
