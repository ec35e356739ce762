/*
 * Converts between VARIANT and Value in both directions, and turns result codes into text.
 * FromVariant first unwraps one level of a variant held by reference. It maps signed integer types
 * to Int and unsigned ones to UInt, a BSTR to a string, and interface pointers to objects through
 * FromDispatch. Any other type is converted to its text. ToVariant goes back through VT_I4,
 * VT_UI4, VT_BSTR, VT_BOOL and VT_DISPATCH, and it turns objects into interfaces with ToDispatch.
 * SystemMessage asks the system for a code's text and trims the trailing line break and spaces.
 */
#include "kf/automation/dispatch.h"

namespace kf::automation {

Value FromVariant(const VARIANT& in) {
    const VARIANT* v = &in;
    // Only a reference to a VARIANT is unwrapped; other by-reference types fall to the default
    // case.
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v))
        v = V_VARIANTREF(v);
    switch (V_VT(v)) {
    case VT_EMPTY:
    case VT_NULL:
        return {};
    case VT_BOOL:
        // Any nonzero VARIANT_BOOL counts as true.
        return Value(V_BOOL(v) != VARIANT_FALSE);
    case VT_I1:
        return Value(static_cast<std::int32_t>(V_I1(v)));
    case VT_I2:
        return Value(static_cast<std::int32_t>(V_I2(v)));
    case VT_I4:
        return Value(static_cast<std::int32_t>(V_I4(v)));
    case VT_INT:
        return Value(static_cast<std::int32_t>(V_INT(v)));
    case VT_UI1:
        return Value(static_cast<std::uint32_t>(V_UI1(v)));
    case VT_UI2:
        return Value(static_cast<std::uint32_t>(V_UI2(v)));
    case VT_UI4:
        return Value(static_cast<std::uint32_t>(V_UI4(v)));
    case VT_UINT:
        return Value(static_cast<std::uint32_t>(V_UINT(v)));
    case VT_BSTR: {
        BSTR b = V_BSTR(v);
        // A null BSTR gives an empty string.
        return Value(std::u16string(reinterpret_cast<const char16_t*>(b ? b : L""),
                                    b ? SysStringLen(b) : 0));
    }
    case VT_DISPATCH:
        return Value(FromDispatch(V_DISPATCH(v)));
    case VT_UNKNOWN: {
        // An unknown that lacks IDispatch becomes a null object. The reference from QueryInterface
        // is released once FromDispatch has taken its own.
        IDispatch* d = nullptr;
        if (V_UNKNOWN(v))
            V_UNKNOWN(v)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
        ObjectRef o = FromDispatch(d);
        if (d)
            d->Release();
        return Value(o);
    }
    default: {
        // Anything else (dates, doubles, ...) as its text, as callers read it.
        VARIANT text;
        VariantInit(&text);
        Value out;
        if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(v), 0, VT_BSTR)))
            out = FromVariant(text);
        VariantClear(&text);
        return out;
    }
    }
}

void ToVariant(const Value& value, VARIANT* out) {
    // Whatever out held is overwritten without being freed. The caller owns the new BSTR or
    // interface reference and releases it with VariantClear. A null object gives VT_DISPATCH with
    // a null pointer.
    VariantInit(out);
    switch (value.kind()) {
    case Value::Kind::Empty:
        break;
    case Value::Kind::Bool:
        V_VT(out) = VT_BOOL;
        V_BOOL(out) = value.AsBool() ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case Value::Kind::Int:
        V_VT(out) = VT_I4;
        V_I4(out) = value.AsInt();
        break;
    case Value::Kind::UInt:
        V_VT(out) = VT_UI4;
        V_UI4(out) = value.AsUInt();
        break;
    case Value::Kind::String: {
        std::u16string s = value.AsString();
        V_VT(out) = VT_BSTR;
        V_BSTR(out) = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()),
                                        static_cast<UINT>(s.size()));
        break;
    }
    case Value::Kind::Object:
        V_VT(out) = VT_DISPATCH;
        V_DISPATCH(out) = ToDispatch(value.AsObject());
        break;
    }
}

std::u16string SystemMessage(HRESULT hr) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text. The returned count excludes
    // the terminator, and zero means the code has no text.
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string out;
    if (n && text)
        out.assign(reinterpret_cast<const char16_t*>(text), n);
    if (text)
        LocalFree(text);
    // Strips the trailing line break and spaces, so "text.\r\n" becomes "text.".
    while (!out.empty() && (out.back() == u'\r' || out.back() == u'\n' || out.back() == u' '))
        out.pop_back();
    return out;
}

} // namespace kf::automation
