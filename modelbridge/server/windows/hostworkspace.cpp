// The IDE's workspace and its targets, from the workspace service.
#include "comedge.h"
#include "comptr.h"
#include "hostprovider.h"
#include "interfaces.h"

namespace kf::model {

using automation::Status;

namespace {

class Target final : public automation::HostTarget {
public:
    explicit Target(ComPtr<IKFPTarget> target) : target_(std::move(target)) {}

    Status GetAttribute(std::u16string_view key, std::u16string_view targetPath,
                        std::u16string& value) override {
        value.clear();
        BSTR text = nullptr;
        HRESULT hr = target_->GetAttribute(Bstr(key), Bstr(targetPath), &text);
        TakeText(text, value);
        if (FAILED(hr))
            value.clear();
        return hr;
    }
    Status SetAttribute(std::u16string_view key, std::u16string_view targetPath,
                        std::u16string_view value) override {
        return target_->SetAttribute(Bstr(key), Bstr(targetPath), Bstr(value));
    }
    Status GetFileName(std::u16string& fileName) override {
        fileName.clear();
        BSTR text = nullptr;
        HRESULT hr = target_->GetFileName(&text);
        TakeText(text, fileName);
        if (FAILED(hr))
            fileName.clear();
        return hr;
    }
    Status GetProperty(std::u16string_view name, std::u16string& value) override {
        value.clear();
        BSTR text = nullptr;
        HRESULT hr = target_->GetProperty(Bstr(name), &text);
        TakeText(text, value);
        if (FAILED(hr))
            value.clear();
        return hr;
    }
    Status SetProperty(std::u16string_view name, std::u16string_view value) override {
        return target_->SetProperty(Bstr(name), Bstr(value));
    }
    Status AddLibrary(std::u16string_view libraryPath, bool create) override {
        return target_->AddLibrary(Bstr(libraryPath), create ? 1 : 0);
    }
    Status SetLibrarySearchPath(std::u16string_view paths) override {
        return target_->SetLibrarySearchPath(Bstr(paths));
    }
    Status Rebuild(std::int32_t flag) override { return target_->Rebuild(flag); }

private:
    ComPtr<IKFPTarget> target_;
};

class Workspace final : public automation::HostWorkspace {
public:
    explicit Workspace(ComPtr<IKFPWorkspace> workspace) : workspace_(std::move(workspace)) {}

    Status OpenTarget(std::u16string_view targetPath,
                      std::unique_ptr<automation::HostTarget>& target) override {
        target.reset();
        ComPtr<IUnknown> object;
        HRESULT hr = workspace_->OpenTarget(Bstr(targetPath), object.Put());
        return FAILED(hr) ? hr : TargetOf(object, target);
    }
    Status AttachTarget(std::u16string_view targetPath,
                        std::unique_ptr<automation::HostTarget>& target) override {
        target.reset();
        ComPtr<IUnknown> object;
        HRESULT hr = workspace_->AttachTarget(Bstr(targetPath), object.Put());
        return FAILED(hr) ? hr : TargetOf(object, target);
    }
    Status ExecuteCommand(std::int32_t command, std::int32_t number, std::u16string_view location,
                          std::int32_t& result) override {
        LONG answer = 0;
        HRESULT hr = workspace_->ExecuteCommand(command, number, Bstr(location), &answer);
        result = answer;
        return hr;
    }

private:
    static Status TargetOf(ComPtr<IUnknown>& object,
                           std::unique_ptr<automation::HostTarget>& target) {
        if (!object)
            return E_FAIL;
        HRESULT hr = S_OK;
        ComPtr<IKFPTarget> opened;
        hr = object.As(IID_IKFPTarget, opened);
        if (FAILED(hr))
            return hr;
        target = std::make_unique<Target>(std::move(opened));
        return S_OK;
    }

    ComPtr<IKFPWorkspace> workspace_;
};

} // namespace

Status ComPluginHost::GetWorkspace(std::unique_ptr<automation::HostWorkspace>& workspace) {
    workspace.reset();
    ComPtr<IKFPWorkspaceService> service;
    HRESULT hr =
        QueryHostService(HostService::Workspace, IID_IKFPWorkspaceService, service.PutVoid());
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> object;
    hr = service->GetWorkspace(object.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IKFPWorkspace> opened;
    hr = object.As(IID_IKFPWorkspace, opened);
    if (FAILED(hr))
        return hr;
    workspace = std::make_unique<Workspace>(std::move(opened));
    return S_OK;
}

} // namespace kf::model
