/*
 * Reads strings out of the scripting runtime. StringView turns a string handle into a view of the
 * runtime's text, and the argument and field helpers first resolve a frame argument or a named
 * object field to such a handle. Each failure returns nullopt rather than an error: no handle,
 * null text, a null value, a missing class or field, or an argument that is an array or object.
 * The view forms point into the runtime's buffer; the others copy the text into an owned string.
 */
#include "kf/soap/runtimeaccess.h"

namespace kf::soap {

std::optional<std::u16string_view> StringView(rt::RuntimeContext* context,
                                              rt::StringHandle string) {
    if (string == rt::kNoHandle)
        return std::nullopt;
    const char16_t* text = context->GetStringText(string);
    if (!text)
        return std::nullopt;
    return std::u16string_view(text);
}

std::optional<std::u16string> StringText(rt::RuntimeContext* context, rt::StringHandle string) {
    if (const auto text = StringView(context, string))
        return std::u16string(*text);
    return std::nullopt;
}

std::optional<std::u16string> StringArgument(rt::RuntimeContext* context, rt::CallFrame* frame,
                                             std::int32_t index) {
    if (!frame || !frame->GetArguments())
        return std::nullopt;
    rt::ScriptValue* value = frame->GetArguments()->GetAt(index);
    if (!value || value->IsNull() || value->IsArray() || value->IsObject())
        return std::nullopt;
    return StringText(context, value->GetString());
}

std::optional<std::u16string> StringField(rt::RuntimeContext* context, rt::ObjectHandle object,
                                          std::u16string_view name) {
    if (const auto text = StringFieldView(context, object, name))
        return std::u16string(*text);
    return std::nullopt;
}

std::optional<std::u16string_view>
StringFieldView(rt::RuntimeContext* context, rt::ObjectHandle object, std::u16string_view name) {
    // The view is copied into a string so the runtime receives a terminated name.
    const std::u16string key(name);
    return StringFieldView(context, object, key.c_str());
}

std::optional<std::u16string_view> StringFieldView(rt::RuntimeContext* context,
                                                   rt::ObjectHandle object, const char16_t* name) {
    const rt::ClassHandle cls = context->GetClass(object);
    if (cls == rt::kNoHandle)
        return std::nullopt;
    const rt::FieldId field = context->GetFieldId(cls, name);
    if (field == rt::kNoField)
        return std::nullopt;
    // isNull separates a null field, which gives nullopt, from an empty string, which gives an
    // empty view.
    bool isNull = false;
    const rt::StringHandle s = context->GetStringField(object, field, isNull);
    if (isNull)
        return std::nullopt;
    return StringView(context, s);
}

} // namespace kf::soap
