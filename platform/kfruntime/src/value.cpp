/*
 * Array storage and default values for the runtime's value model. An Array is either unbounded,
 * meaning 1-based and grown on demand by Offset up to kMaxArrayItems, or bounded, with
 * per-dimension lower and upper bounds stored row-major in one flat items vector. DefaultValue
 * builds these arrays already filled with default items, and CopyArray deep-copies nested arrays
 * so a copy shares no item storage. BuiltinType and TypeName map between type words and ValueType.
 */
#include "kf/kfruntime/value.h"

#include <utility>

namespace kf::rt {

// index points at one int32 per bound for a bounded array, and at a single int32 otherwise. An
// out-of-range index gives nullopt, and so does a missing item that grow does not allow.
std::optional<std::size_t> Array::Offset(const std::int32_t* index, bool grow) {
    if (index == nullptr)
        return std::nullopt;
    if (!bounded) {
        if (index[0] < 1)
            return std::nullopt;
        auto pos = std::size_t(index[0]);
        if (pos > items.size()) {
            if (!grow || pos > kMaxArrayItems)
                return std::nullopt;
            // Growth fills every new slot with the item type's default. With 2 items and index 5,
            // items grows to 5 and the offset returned is 4.
            items.resize(pos, DefaultValue(TypeSpec{itemType, itemClass, false, {}}));
        }
        return pos - 1;
    }
    std::size_t offset = 0;
    for (const auto& b : bounds) {
        std::int32_t i = *index++;
        if (i < b.lower || i > b.upper)
            return std::nullopt;
        // Row-major offset, worked in 64 bits so upper minus lower cannot overflow int32. For
        // bounds [1 to 3, 0 to 4] and index (2, 3): 0*3 + 1 = 1, then 1*5 + 3 = 8.
        offset = offset * (std::size_t(std::int64_t(b.upper) - b.lower) + 1) +
                 std::size_t(std::int64_t(i) - b.lower);
    }
    return offset;
}

// Returns nullopt for no bounds, reversed bounds, or a total above kMaxArrayItems. For [1 to 10, 1
// to 20] the total is 200.
std::optional<std::size_t> BoundedItemCount(const std::vector<ArrayBound>& bounds) {
    if (bounds.empty())
        return std::nullopt;
    std::size_t count = 1;
    for (const auto& b : bounds) {
        if (b.lower > b.upper)
            return std::nullopt;
        auto n = std::size_t(std::int64_t(b.upper) - b.lower + 1);
        if (n > kMaxArrayItems || count * n > kMaxArrayItems)
            return std::nullopt;
        count *= n;
    }
    return count;
}

Value DefaultValue(const TypeSpec& type) {
    if (type.isArray) {
        auto array = std::make_shared<Array>();
        array->itemType = type.type;
        array->itemClass = type.className;
        // A bounded array gets all its items at once, each the default for type.Item(); an
        // unbounded array starts empty and grows through Offset.
        if (!type.bounds.empty()) {
            array->bounded = true;
            array->bounds = type.bounds;
            std::size_t count = 1;
            for (const auto& b : type.bounds)
                count *= std::size_t(std::int64_t(b.upper) - b.lower + 1);
            array->items.assign(count, DefaultValue(type.Item()));
        }
        return Value{type.type, true, false, std::move(array)};
    }
    switch (type.type) {
    case ValueType::Int:
        return Value::Of(type.type, std::int16_t(0));
    case ValueType::UInt:
        return Value::Of(type.type, std::uint16_t(0));
    case ValueType::Long:
        return Value::Of(type.type, std::int32_t(0));
    case ValueType::ULong:
        return Value::Of(type.type, std::uint32_t(0));
    case ValueType::LongLong:
        return Value::Of(type.type, std::int64_t(0));
    case ValueType::Real:
        return Value::Of(type.type, 0.0f);
    case ValueType::Double:
        return Value::Of(type.type, 0.0);
    case ValueType::Decimal:
        return Value::Of(type.type, Decimal{});
    case ValueType::String:
        return Value::Of(type.type, std::u16string{});
    case ValueType::Boolean:
        return Value::Of(type.type, false);
    case ValueType::Blob:
        return Value::Of(type.type, Blob{});
    case ValueType::Date:
        return Value::Of(type.type, Date{});
    case ValueType::Time:
        return Value::Of(type.type, Time{});
    case ValueType::DateTime:
        return Value::Of(type.type, DateTime{});
    // Any other type, such as Any or Object, starts as a null of that type.
    default:
        return Value::Null(type.type);
    }
}

// Copies the array, then replaces each non-null nested array reference with its own recursive
// copy.
ArrayRef CopyArray(const Array& array) {
    auto copy = std::make_shared<Array>(array);
    for (auto& item : copy->items)
        if (item.isArray && !item.null)
            if (auto* inner = std::get_if<ArrayRef>(&item.data); inner && *inner)
                *inner = CopyArray(**inner);
    return copy;
}

std::optional<ValueType> BuiltinType(std::u16string_view n) {
    // Matching is exact, so n must already be written in these lower-case forms.
    static const std::pair<std::u16string_view, ValueType> kNames[] = {
        {u"int", ValueType::Int},
        {u"integer", ValueType::Int},
        {u"uint", ValueType::UInt},
        {u"unsignedint", ValueType::UInt},
        {u"unsignedinteger", ValueType::UInt},
        {u"long", ValueType::Long},
        {u"ulong", ValueType::ULong},
        {u"unsignedlong", ValueType::ULong},
        {u"longlong", ValueType::LongLong},
        {u"real", ValueType::Real},
        {u"double", ValueType::Double},
        {u"dec", ValueType::Decimal},
        {u"decimal", ValueType::Decimal},
        {u"string", ValueType::String},
        {u"boolean", ValueType::Boolean},
        {u"any", ValueType::Any},
        {u"blob", ValueType::Blob},
        {u"date", ValueType::Date},
        {u"time", ValueType::Time},
        {u"datetime", ValueType::DateTime},
    };
    for (const auto& [name, type] : kNames)
        if (name == n)
            return type;
    return std::nullopt;
}

std::string TypeName(ValueType type) {
    switch (type) {
    case ValueType::Int:
        return "integer";
    case ValueType::UInt:
        return "unsignedinteger";
    case ValueType::Long:
        return "long";
    case ValueType::ULong:
        return "unsignedlong";
    case ValueType::LongLong:
        return "longlong";
    case ValueType::Real:
        return "real";
    case ValueType::Double:
        return "double";
    case ValueType::Decimal:
        return "decimal";
    case ValueType::String:
        return "string";
    case ValueType::Boolean:
        return "boolean";
    case ValueType::Any:
        return "any";
    case ValueType::Blob:
        return "blob";
    case ValueType::Date:
        return "date";
    case ValueType::Time:
        return "time";
    case ValueType::DateTime:
        return "datetime";
    case ValueType::Object:
        return "object";
    case ValueType::None:
        return "none";
    }
    // A ValueType outside the listed cases falls back to "type" followed by its number.
    return "type " + std::to_string(int(type));
}

} // namespace kf::rt
