// The shell service's result lists, where the plug-in's findings go with links back to it.
#include "comedge.h"
#include "comptr.h"
#include "hostprovider.h"
#include "interfaces.h"

namespace kf::model {

using automation::Status;

namespace {

// Wraps one result list taken from the shell service. Each call converts its strings to BSTRs,
// forwards them to the list and returns the list's HRESULT unchanged as the status.
class ResultList final : public automation::HostResultList {
public:
    explicit ResultList(ComPtr<IKFPResultList> list) : list_(std::move(list)) {}

    Status Begin(std::u16string_view title, std::u16string_view file) override {
        return list_->Begin(Bstr(title), Bstr(file));
    }
    Status SetSummary(std::u16string_view title, std::u16string_view text) override {
        return list_->SetSummary(Bstr(title), Bstr(text));
    }
    Status AddItem(std::u16string_view text, std::u16string_view link) override {
        return list_->AddItem(Bstr(text), Bstr(link));
    }
    Status Show() override { return list_->Show(); }
    Status End() override { return list_->End(); }

private:
    ComPtr<IKFPResultList> list_;
};

} // namespace

Status ComPluginHost::GetResultList(std::u16string_view name, std::u16string_view argument,
                                    std::unique_ptr<automation::HostResultList>& list) {
    // Reset first, so that every failure path leaves the caller holding no list.
    list.reset();
    ComPtr<IKFPShellService> shell;
    HRESULT hr = QueryHostService(HostService::Shell, IID_IKFPShellService, shell.PutVoid());
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> object;
    hr = shell->GetResultList(Bstr(name), Bstr(argument), object.Put());
    if (FAILED(hr))
        return hr;
    // A successful call that gives back no object still fails here, because there would be nothing
    // to wrap.
    if (!object)
        return E_FAIL;
    ComPtr<IKFPResultList> opened;
    hr = object.As(IID_IKFPResultList, opened);
    if (FAILED(hr))
        return hr;
    list = std::make_unique<ResultList>(std::move(opened));
    return S_OK;
}

} // namespace kf::model
