// The plug-in's settings key: the view service's registry root opens it and it answers the
// host settings key interface. An absent value reads as 0 or empty, with the key's result.
#include "comedge.h"
#include "comptr.h"
#include "hostprovider.h"
#include "interfaces.h"

namespace kf::model {

using automation::Status;

namespace {

// Wraps one opened settings key. Writes forward their BSTR-converted arguments, and reads turn
// failure into an empty or zero value alongside the key's HRESULT.
class SettingsKey final : public automation::HostSettingsKey {
public:
    explicit SettingsKey(ComPtr<IKFPSettingsKey> key) : key_(std::move(key)) {}

    Status WriteString(std::u16string_view name, std::u16string_view value) override {
        return key_->WriteString(Bstr(name), Bstr(value));
    }
    Status WriteDword(std::u16string_view name, std::int32_t value) override {
        return key_->WriteDword(Bstr(name), value);
    }
    Status ReadString(std::u16string_view name, std::u16string& value) override {
        value.clear();
        BSTR text = nullptr;
        HRESULT hr = key_->ReadString(Bstr(name), &text);
        TakeText(text, value);
        // The text is taken before hr is checked and then cleared on failure, so a failed read
        // never leaves partial text behind.
        if (FAILED(hr))
            value.clear();
        return hr;
    }
    Status ReadDword(std::u16string_view name, std::int32_t& value) override {
        LONG v = 0;
        HRESULT hr = key_->ReadDword(Bstr(name), &v);
        // Only a successful read is copied. Any failure reports 0 together with the key's HRESULT.
        value = SUCCEEDED(hr) ? v : 0;
        return hr;
    }

private:
    ComPtr<IKFPSettingsKey> key_;
};

} // namespace

// Follows a chain of lookups: the view service, then its registry root, then the key at path, then
// that key's settings interface. The first failure is returned, and key stays reset.
Status ComPluginHost::OpenSettingsKey(std::u16string_view path,
                                      std::unique_ptr<automation::HostSettingsKey>& key) {
    key.reset();
    ComPtr<IKFPViewService> view;
    HRESULT hr = QueryHostService(HostService::View, IID_IKFPViewService, view.PutVoid());
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> rootObject;
    // The root is fetched afresh on every open. No root or key is kept between calls.
    hr = view->GetRegistryRoot(rootObject.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IKFPRegistryRoot> root;
    hr = rootObject.As(IID_IKFPRegistryRoot, root);
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> keyObject;
    hr = root->OpenKey(Bstr(path), keyObject.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IKFPSettingsKey> settings;
    hr = keyObject.As(IID_IKFPSettingsKey, settings);
    if (FAILED(hr))
        return hr;
    key = std::make_unique<SettingsKey>(std::move(settings));
    return S_OK;
}

} // namespace kf::model
