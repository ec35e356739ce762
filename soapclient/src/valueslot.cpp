// Copies of script values between the runtime and the extension's slots. Values, array
// items and object fields each have their own typed runtime accessors; the table of
// scalar types below states them once per type, so the six copy directions share it.

#include "kf/soap/valueslot.h"

#include <array>
#include <cstddef>

namespace kf::soap {
namespace {

using rt::ValueType;
using Data = ValueSlot::Data;

// How the extension moves one scalar script type: the slot member that holds it and the
// runtime's typed getter and setter for a value, an array item and an object field.
struct ScalarType {
    ValueType type;
    void (*fromValue)(rt::ScriptValue& value, Data& data);
    void (*toValue)(rt::ScriptValue& value, const Data& data);
    void (*fromItem)(rt::RuntimeContext& runtime, rt::ArrayHandle array, const std::int32_t* index,
                     bool& isNull, Data& data);
    void (*toItem)(rt::RuntimeContext& runtime, rt::ArrayHandle array, const std::int32_t* index,
                   const Data& data);
    void (*fromField)(rt::RuntimeContext& runtime, rt::ObjectHandle object, rt::FieldId field,
                      bool& isNull, Data& data);
    void (*toField)(rt::RuntimeContext& runtime, rt::ObjectHandle object, rt::FieldId field,
                    const Data& data);
};

template <auto Member, auto GetValue, auto SetValue, auto GetItem, auto SetItem, auto GetField,
          auto SetField>
constexpr ScalarType Scalar(ValueType type) {
    return {
        type,
        [](rt::ScriptValue& v, Data& d) { d.*Member = (v.*GetValue)(); },
        [](rt::ScriptValue& v, const Data& d) { (v.*SetValue)(d.*Member); },
        [](rt::RuntimeContext& r, rt::ArrayHandle a, const std::int32_t* i, bool& n, Data& d) {
            d.*Member = (r.*GetItem)(a, i, n);
        },
        [](rt::RuntimeContext& r, rt::ArrayHandle a, const std::int32_t* i, const Data& d) {
            (r.*SetItem)(a, i, d.*Member);
        },
        [](rt::RuntimeContext& r, rt::ObjectHandle o, rt::FieldId f, bool& n, Data& d) {
            d.*Member = (r.*GetField)(o, f, n);
        },
        [](rt::RuntimeContext& r, rt::ObjectHandle o, rt::FieldId f, const Data& d) {
            (r.*SetField)(o, f, d.*Member);
        },
    };
}

// One row per scalar script type: the type Name, held in the slot member `member`, moved
// with the runtime's Get<Name>, Set<Name>, Get<Name>ArrayItem, ... accessors.
#define KF_SCALAR(Name, member)                                                                    \
    Scalar<&Data::member, &rt::ScriptValue::Get##Name, &rt::ScriptValue::Set##Name,                \
           &rt::RuntimeContext::Get##Name##ArrayItem, &rt::RuntimeContext::Set##Name##ArrayItem,   \
           &rt::RuntimeContext::Get##Name##Field, &rt::RuntimeContext::Set##Name##Field>(          \
        ValueType::Name)

constexpr ScalarType kScalarTypes[] = {
    KF_SCALAR(Int, int16),       // 16-bit signed
    KF_SCALAR(Long, int32),      // 32-bit signed
    KF_SCALAR(Real, real),       // 32-bit floating point
    KF_SCALAR(Double, dbl),      // 64-bit floating point
    KF_SCALAR(Decimal, handle),  // handle of a decimal
    KF_SCALAR(String, handle),   // handle of a string
    KF_SCALAR(Boolean, boolean), // true or false
    KF_SCALAR(UInt, uint16),     // 16-bit unsigned
    KF_SCALAR(ULong, uint32),    // 32-bit unsigned
    KF_SCALAR(Blob, handle),     // handle of a blob
    KF_SCALAR(Date, handle),     // handle of a date
    KF_SCALAR(Time, handle),     // handle of a time
    KF_SCALAR(DateTime, handle), // handle of a datetime
    KF_SCALAR(LongLong, int64),  // 64-bit signed
};

#undef KF_SCALAR

// The row of each type code that has one, found by the code without a search.
constexpr std::size_t kCodes = 32;
constexpr auto kScalarIndex = [] {
    std::array<const ScalarType*, kCodes> index{};
    for (const ScalarType& t : kScalarTypes)
        index[static_cast<std::size_t>(t.type)] = &t;
    return index;
}();

// The row of a scalar type; nullptr for None, Any, Object and unknown codes.
const ScalarType* ScalarOf(ValueType type) {
    const auto code = static_cast<std::size_t>(type);
    return code < kCodes ? kScalarIndex[code] : nullptr;
}

} // namespace

ValueSlot CopyValue(rt::ScriptValue* value) {
    ValueSlot slot;
    if (!value)
        return slot;
    slot.isNull = value->IsNull();
    slot.isObject = value->IsObject();
    slot.isArray = value->IsArray();
    slot.type = value->GetType();
    if (slot.isNull)
        return slot;
    if (slot.isArray) {
        slot.data.handle = value->GetArray();
    } else if (slot.isObject) {
        slot.data.handle = value->GetObject();
    } else if (const ScalarType* t = ScalarOf(slot.type)) {
        t->fromValue(*value, slot.data);
    }
    return slot;
}

void WriteValue(rt::ScriptValue* value, const ValueSlot& slot) {
    if (!value || slot.type == ValueType::None)
        return;
    if (slot.isNull) {
        value->SetNull();
    } else if (slot.isArray) {
        value->SetArray(slot.data.handle);
    } else if (slot.isObject) {
        value->SetObject(slot.data.handle);
    } else if (const ScalarType* t = ScalarOf(slot.type)) {
        t->toValue(*value, slot.data);
    }
}

ValueSlot CopyArrayItem(rt::RuntimeContext* rt, rt::ArrayHandle a, std::int32_t index,
                        ValueType type) {
    ValueSlot slot;
    slot.type = type;
    slot.isObject = type == ValueType::Object;
    bool n = false;
    if (slot.isObject) {
        slot.data.handle = rt->GetObjectArrayItem(a, &index, n);
    } else if (const ScalarType* t = ScalarOf(type)) {
        t->fromItem(*rt, a, &index, n, slot.data);
    } else {
        n = true;
    }
    slot.isNull = n;
    return slot;
}

void WriteArrayItem(rt::RuntimeContext* rt, rt::ArrayHandle a, std::int32_t index,
                    const ValueSlot& slot) {
    if (slot.isNull) {
        rt->SetArrayItemNull(a, &index);
    } else if (slot.isObject) {
        rt->SetObjectArrayItem(a, &index, slot.data.handle);
    } else if (const ScalarType* t = ScalarOf(slot.type)) {
        t->toItem(*rt, a, &index, slot.data);
    }
}

FieldShape ReadFieldShape(rt::RuntimeContext* rt, rt::ClassHandle cls, rt::FieldId f) {
    return {rt->GetFieldType(cls, f), rt->IsFieldArray(cls, f), rt->IsFieldObject(cls, f)};
}

ValueSlot CopyField(rt::RuntimeContext* rt, rt::ObjectHandle o, rt::ClassHandle cls,
                    rt::FieldId f) {
    return CopyField(rt, o, f, ReadFieldShape(rt, cls, f));
}

ValueSlot CopyField(rt::RuntimeContext* rt, rt::ObjectHandle o, rt::FieldId f,
                    const FieldShape& shape) {
    ValueSlot slot;
    slot.type = shape.type;
    slot.isArray = shape.isArray;
    slot.isObject = shape.isObject;
    bool n = false;
    if (slot.isArray) {
        slot.data.handle = rt->GetArrayField(o, f, n);
    } else if (slot.isObject) {
        slot.data.handle = rt->GetObjectField(o, f, n);
    } else if (const ScalarType* t = ScalarOf(slot.type)) {
        t->fromField(*rt, o, f, n, slot.data);
    } else {
        n = rt->IsFieldNull(o, f);
    }
    slot.isNull = n;
    return slot;
}

void WriteField(rt::RuntimeContext* rt, rt::ObjectHandle o, rt::FieldId f, const ValueSlot& slot) {
    if (slot.type == ValueType::None)
        return;
    if (slot.isNull) {
        rt->SetFieldNull(o, f);
    } else if (slot.isArray) {
        rt->SetArrayField(o, f, slot.data.handle);
    } else if (slot.isObject) {
        rt->SetObjectField(o, f, slot.data.handle);
    } else if (const ScalarType* t = ScalarOf(slot.type)) {
        t->toField(*rt, o, f, slot.data);
    }
}

} // namespace kf::soap
