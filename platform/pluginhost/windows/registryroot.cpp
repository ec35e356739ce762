// The view service's registry root and the settings keys it opens, over
// HKEY_CURRENT_USER\Software\Tevron\Kestrelforge\10.0.
#include <memory>

#include "KFGenericPlugin.h"
#include "host.h"
#include "kf/automation/comobject.h"
#include "registrysettings.h"

namespace kf::pluginhost {
using kf::automation::ComObject;
using kf::automation::PutObject;
using kf::automation::PutText;
using kf::automation::Text;

namespace {

// The trailing backslash lets OpenKey append a sub path directly, so "Plugin" becomes this prefix
// followed by "Plugin".
const wchar_t kRoot[] = L"Software\\Tevron\\Kestrelforge\\10.0\\";

// Each read and write hands store_ to the host core's matching call and maps its bool or optional
// result to an HRESULT.
class SettingsKey final : public ComObject<IKFPSettingsKey> {
public:
    // path_ is declared before store_, so it is built first; store_ is made from path_, and
    // swapping the two fields would build store_ from an empty string.
    explicit SettingsKey(std::u16string path)
        : path_(std::move(path)), store_(std::wstring(path_.begin(), path_.end())) {}

    STDMETHODIMP WriteString(BSTR name, BSTR value) override {
        return Services().WriteString(store_, Text(name), Text(value)) ? S_OK : E_FAIL;
    }
    STDMETHODIMP WriteDword(BSTR name, LONG value) override {
        // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF, and ReadDword's cast back
        // returns -1.
        return Services().WriteDword(store_, Text(name), static_cast<std::uint32_t>(value))
                   ? S_OK
                   : E_FAIL;
    }
    // An absent value (or one of the other kind) answers ERROR_FILE_NOT_FOUND, as the
    // registry does, with an empty out value.
    STDMETHODIMP ReadString(BSTR name, BSTR* value) override {
        if (!value)
            return E_POINTER;
        *value = nullptr;
        auto v = Services().ReadString(store_, Text(name));
        if (!v)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        return PutText(value, *v);
    }
    STDMETHODIMP ReadDword(BSTR name, LONG* value) override {
        // The out value is zeroed first, so a failed lookup still leaves 0.
        if (!value)
            return E_POINTER;
        *value = 0;
        auto v = Services().ReadDword(store_, Text(name));
        if (!v)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        *value = static_cast<LONG>(*v);
        return S_OK;
    }

private:
    // Only IID_IKFPSettingsKey is answered by this override.
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPSettingsKey ? static_cast<IKFPSettingsKey*>(this) : nullptr;
    }
    std::u16string path_;
    RegistrySettings store_;
};

class RegistryRoot final : public ComObject<IKFPRegistryRoot> {
public:
    // A key that does not exist is not opened: the plug-in then has no settings.
    STDMETHODIMP OpenKey(BSTR path, IUnknown** key) override {
        if (!key)
            return E_POINTER;
        *key = nullptr;
        auto sub = Text(path);
        // The key is named relative to HKEY_CURRENT_USER by prefixing kRoot.
        std::wstring full = kRoot + std::wstring(sub.begin(), sub.end());
        HKEY opened = nullptr;
        // An empty sub path counts as absent without asking the registry, so the root itself never
        // opens as a settings key.
        LONG rc = sub.empty()
                      ? ERROR_FILE_NOT_FOUND
                      : RegOpenKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, KEY_READ, &opened);
        // The handle only proves the key exists and is closed at once; SettingsKey later addresses
        // the key by path.
        if (opened)
            RegCloseKey(opened);
        // The host core receives whether the key exists and decides whether it opens; a refusal
        // returns the registry's code.
        if (!Services().OpenKey(sub, rc == ERROR_SUCCESS))
            return HRESULT_FROM_WIN32(rc);
        return PutObject(key, static_cast<IKFPSettingsKey*>(new SettingsKey(sub)));
    }

private:
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPRegistryRoot ? static_cast<IKFPRegistryRoot*>(this) : nullptr;
    }
};

} // namespace

IUnknown* NewRegistryRoot() {
    // The cast picks one IUnknown base for the new object.
    return static_cast<IKFPRegistryRoot*>(new RegistryRoot());
}

} // namespace kf::pluginhost
