// What every method at the COM edge needs: text between BSTRs and the portable UTF-16
// strings, and no C++ exception crossing into the caller.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <new>
#include <string>
#include <string_view>

namespace kf::model {

// A BSTR's text; a null BSTR is the empty text.
inline std::u16string_view TextOf(BSTR text) {
    if (!text)
        return {};
    return {reinterpret_cast<const char16_t*>(text), SysStringLen(text)};
}

// A BSTR owned for the length of one call; std::bad_alloc when it cannot be made.
class Bstr {
public:
    explicit Bstr(std::u16string_view text)
        : text_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                  static_cast<UINT>(text.size()))) {
        if (!text_)
            throw std::bad_alloc();
    }
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return text_; }

private:
    BSTR text_;
};

// Takes the text of a BSTR a callee handed out, and frees it.
inline void TakeText(BSTR text, std::u16string& into) {
    struct Free {
        BSTR text;
        ~Free() { SysFreeString(text); }
    } free{text};
    into = TextOf(text);
}

// Fills an out BSTR the caller frees.
inline HRESULT PutText(BSTR* out, std::u16string_view text) {
    *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Runs one COM method's body: an exception ends the call with E_OUTOFMEMORY for a failed
// allocation and E_FAIL for anything else, never crossing into the caller.
template <class F> HRESULT Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace kf::model
