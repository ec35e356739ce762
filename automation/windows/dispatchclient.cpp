// The caller's side over IDispatch: each member resolved by name, then invoked as
// property get, property put (the named DISPID_PROPERTYPUT argument) or method.
#include <map>
#include <vector>

#include "dispatchholder.h"
#include "kf/automation/dispatch.h"

namespace kf::automation {
namespace {

class DispatchObject;

// While a caller lives, the same interface pointer gives the same object, so callers can
// compare what they get back (a symbol's object with a class, say).
std::map<IDispatch*, std::weak_ptr<DispatchObject>>& Callers() {
    // Holds weak pointers, so an entry never keeps a caller alive.
    static std::map<IDispatch*, std::weak_ptr<DispatchObject>> callers;
    return callers;
}

// Holds one reference on the interface for its whole life: it takes the reference in the
// constructor and gives it back in the destructor.
class DispatchObject final : public AutoObject, public DispatchHolder {
public:
    explicit DispatchObject(IDispatch* d) : dispatch_(d) { dispatch_->AddRef(); }
    // The entry is erased only when its weak pointer has expired, which leaves alone an entry that
    // points to a live caller for the same pointer.
    ~DispatchObject() override {
        auto it = Callers().find(dispatch_);
        if (it != Callers().end() && it->second.expired())
            Callers().erase(it);
        dispatch_->Release();
    }
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    IDispatch* Dispatch() const override { return dispatch_; }

    bool HasMember(std::u16string_view member) override {
        DISPID id;
        // A member counts as present when GetIDsOfNames resolves its name. The name is looked up
        // again on every call.
        return SUCCEEDED(Resolve(member, &id));
    }

    InvokeResult Invoke(std::u16string_view member, InvokeKind kind,
                        std::span<const Value> args) override {
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = Resolve(member, &id);
        // An unknown name becomes the Unknown result. Any other failure to resolve becomes the
        // system's text for the code.
        if (hr == DISP_E_UNKNOWNNAME)
            return InvokeResult::Unknown();
        if (FAILED(hr))
            return InvokeResult::Fail(SystemMessage(hr));

        // Arguments travel last first.
        std::vector<VARIANT> vars(args.size());
        // IDispatch expects the last argument at index zero. For arguments (a, b, c), vars[2] is
        // a, vars[1] is b and vars[0] is c.
        for (std::size_t i = 0; i < args.size(); ++i)
            ToVariant(args[i], &vars[args.size() - 1 - i]);
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{};
        params.rgvarg = vars.empty() ? nullptr : vars.data();
        params.cArgs = static_cast<UINT>(vars.size());
        WORD flags = DISPATCH_METHOD;
        if (kind == InvokeKind::Get) {
            flags = DISPATCH_PROPERTYGET;
        } else if (kind == InvokeKind::Put) {
            flags = DISPATCH_PROPERTYPUT;
            // A property put must pass its value as the single named argument DISPID_PROPERTYPUT.
            params.rgdispidNamedArgs = &put;
            params.cNamedArgs = 1;
        }
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info{};
        UINT argError = 0;
        // A put passes no result variant.
        hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                               kind == InvokeKind::Put ? nullptr : &result, &info, &argError);
        // Clearing the variants frees the BSTRs and interface references that ToVariant made,
        // whatever Invoke returned.
        for (auto& v : vars)
            VariantClear(&v);

        if (SUCCEEDED(hr)) {
            Value out = FromVariant(result);
            VariantClear(&result);
            return InvokeResult::Ok(std::move(out));
        }
        VariantClear(&result);
        // A name that resolves but does not support the requested kind of call also reads as
        // unknown.
        if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
            return InvokeResult::Unknown();
        if (hr == DISP_E_EXCEPTION) {
            // The server may defer the exception details, so they are filled in before the
            // description is read. All three strings are freed, because the caller owns them.
            if (info.pfnDeferredFillIn)
                info.pfnDeferredFillIn(&info);
            std::u16string text;
            if (info.bstrDescription)
                text.assign(reinterpret_cast<const char16_t*>(info.bstrDescription),
                            SysStringLen(info.bstrDescription));
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrHelpFile);
            return InvokeResult::Fail(std::move(text));
        }
        return InvokeResult::Fail(SystemMessage(hr));
    }

private:
    HRESULT Resolve(std::u16string_view member, DISPID* id) {
        // Each UTF-16 unit is copied across as it is, since wchar_t is 16 bits on Windows.
        std::wstring name(member.begin(), member.end());
        LPOLESTR names[] = {name.data()};
        return dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
    }

    IDispatch* dispatch_;
};

} // namespace

// An interface this module made unwraps to the object it serves. A pointer that already has a live
// caller gets that same caller back. Otherwise a new caller is made and recorded. For example,
// wrapping one pointer twice while the first result is still alive returns equal shared pointers.
ObjectRef FromDispatch(IDispatch* dispatch) {
    if (!dispatch)
        return nullptr;
    if (ObjectRef own = UnwrapServer(dispatch))
        return own;
    auto& callers = Callers();
    if (auto it = callers.find(dispatch); it != callers.end())
        if (auto known = it->second.lock())
            return known;
    auto made = std::make_shared<DispatchObject>(dispatch);
    callers[dispatch] = made;
    return made;
}

} // namespace kf::automation
