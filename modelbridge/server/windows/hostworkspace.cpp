// The IDE's workspace and its targets, from the workspace service.
#include "comedge.h"
#include "comptr.h"
#include "hostprovider.h"
#include "interfaces.h"

namespace kf::model {

using automation::Status;

namespace {

// Walks the entries of one library through the host's enumerator, copying each into a plain
// HostEntry. Ownership of the enumerator stays with this object.
class Entries final : public automation::HostEntries {
public:
    explicit Entries(ComPtr<IKFPEnumEntries> entries) : entries_(std::move(entries)) {}
    Status Next(std::optional<automation::HostEntry>& entry) override {
        entry.reset();
        ComPtr<IKFPEntry> item;
        HRESULT hr = entries_->Next(item.Put());
        // S_FALSE, or a success with no item, marks the end: entry stays empty and S_FALSE is
        // returned. A real failure is passed on unchanged.
        if (FAILED(hr) || hr == S_FALSE || !item)
            return FAILED(hr) ? hr : S_FALSE;
        automation::HostEntry e;
        BSTR text = nullptr;
        hr = item->GetName(&text);
        // The name is taken before hr is checked. On failure the half-filled local entry is
        // dropped and entry stays empty.
        TakeText(text, e.name);
        if (FAILED(hr))
            return hr;
        text = nullptr;
        hr = item->GetTypeText(&text);
        TakeText(text, e.type);
        if (FAILED(hr))
            return hr;
        // The entry is published only after both the name and the type text were read
        // successfully.
        entry = std::move(e);
        return S_OK;
    }

private:
    ComPtr<IKFPEnumEntries> entries_;
};

// Wraps one library of a target. The path reads as empty on failure, and the entries come back
// wrapped as an enumerator.
class Library final : public automation::HostLibrary {
public:
    explicit Library(ComPtr<IKFPLibrary> library) : library_(std::move(library)) {}
    Status GetPath(std::u16string& path) override {
        path.clear();
        BSTR text = nullptr;
        HRESULT hr = library_->GetPath(&text);
        TakeText(text, path);
        if (FAILED(hr))
            path.clear();
        return hr;
    }
    Status GetEntries(std::unique_ptr<automation::HostEntries>& entries) override {
        entries.reset();
        ComPtr<IUnknown> object;
        HRESULT hr = library_->GetEntries(object.Put());
        if (FAILED(hr))
            return hr;
        // A success that gives no enumerator is treated as a failure, because Entries would have
        // nothing to call.
        if (!object)
            return E_FAIL;
        ComPtr<IKFPEnumEntries> list;
        hr = object.As(IID_IKFPEnumEntries, list);
        if (FAILED(hr))
            return hr;
        entries = std::make_unique<Entries>(std::move(list));
        return S_OK;
    }

private:
    ComPtr<IKFPLibrary> library_;
};

// Enumerates a target's libraries, wrapping each item in a fresh Library. The end is signalled the
// same way as in Entries::Next.
class Libraries final : public automation::HostLibraries {
public:
    explicit Libraries(ComPtr<IKFPEnumLibraries> libraries) : libraries_(std::move(libraries)) {}
    Status Next(std::unique_ptr<automation::HostLibrary>& library) override {
        library.reset();
        ComPtr<IKFPLibrary> item;
        HRESULT hr = libraries_->Next(item.Put());
        if (FAILED(hr) || hr == S_FALSE || !item)
            return FAILED(hr) ? hr : S_FALSE;
        library = std::make_unique<Library>(std::move(item));
        return S_OK;
    }

private:
    ComPtr<IKFPEnumLibraries> libraries_;
};

// Wraps one target opened or attached through the workspace. Each getter clears its output on
// failure, and each setter returns the host's HRESULT unchanged.
class Target final : public automation::HostTarget {
public:
    explicit Target(ComPtr<IKFPTarget> target) : target_(std::move(target)) {}

    Status GetAttribute(std::u16string_view key, std::u16string_view targetPath,
                        std::u16string& value) override {
        value.clear();
        BSTR text = nullptr;
        HRESULT hr = target_->GetAttribute(Bstr(key), Bstr(targetPath), &text);
        // The text is kept only if hr succeeded, the same pattern the other string getters in this
        // file use.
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
        // The flag crosses the interface as an integer: 1 for create, 0 otherwise.
        return target_->AddLibrary(Bstr(libraryPath), create ? 1 : 0);
    }
    Status SetLibrarySearchPath(std::u16string_view paths) override {
        return target_->SetLibrarySearchPath(Bstr(paths));
    }
    Status Rebuild(std::int32_t flag) override { return target_->Rebuild(flag); }
    Status GetLibraries(std::unique_ptr<automation::HostLibraries>& libraries) override {
        libraries.reset();
        ComPtr<IUnknown> object;
        HRESULT hr = target_->GetLibraries(object.Put());
        if (FAILED(hr))
            return hr;
        if (!object)
            return E_FAIL;
        ComPtr<IKFPEnumLibraries> list;
        hr = object.As(IID_IKFPEnumLibraries, list);
        if (FAILED(hr))
            return hr;
        libraries = std::make_unique<Libraries>(std::move(list));
        return S_OK;
    }
    Status FindLibrary(std::u16string_view libraryPath,
                       std::unique_ptr<automation::HostLibrary>& library) override {
        library.reset();
        ComPtr<IUnknown> object;
        HRESULT hr = target_->FindLibrary(Bstr(libraryPath), object.Put());
        // S_FALSE or a null object means the library is not in the target. The method then returns
        // S_FALSE with library reset, rather than an error.
        if (FAILED(hr) || hr == S_FALSE || !object)
            return FAILED(hr) ? hr : S_FALSE;
        ComPtr<IKFPLibrary> found;
        hr = object.As(IID_IKFPLibrary, found);
        if (FAILED(hr))
            return hr;
        library = std::make_unique<Library>(std::move(found));
        return S_OK;
    }

private:
    ComPtr<IKFPTarget> target_;
};

// Wraps the IDE's workspace. Targets reached through OpenTarget and AttachTarget are both turned
// into Target objects by TargetOf.
class Workspace final : public automation::HostWorkspace {
public:
    explicit Workspace(ComPtr<IKFPWorkspace> workspace) : workspace_(std::move(workspace)) {}

    Status OpenTarget(std::u16string_view targetPath,
                      std::unique_ptr<automation::HostTarget>& target) override {
        target.reset();
        ComPtr<IUnknown> object;
        HRESULT hr = workspace_->OpenTarget(Bstr(targetPath), object.Put());
        // Only a successful host call reaches TargetOf. That helper then rejects a null object and
        // any object without the target interface.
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
        // The answer is copied back even when hr failed. It then holds 0 unless the workspace
        // wrote a value.
        LONG answer = 0;
        HRESULT hr = workspace_->ExecuteCommand(command, number, Bstr(location), &answer);
        result = answer;
        return hr;
    }

private:
    // Shared by OpenTarget and AttachTarget. target is filled only on S_OK, so the reset done by
    // the caller stands on every failure.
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

// The workspace comes from its own host service, looked up afresh like every other service.
// Nothing from the lookup is kept beyond the Workspace object it returns.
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
