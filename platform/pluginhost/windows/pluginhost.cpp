// pluginhost.dll: the IDE framework's service provider. IKFPGetServiceProvider hands it
// out; QueryService answers the view, shell and workspace services and, by SRVCID, the
// plug-in service the host registered. The services work over the portable host core;
// every call lands in the transcript (also appended to the file KF_HOST_TRANSCRIPT names).
#include <windows.h>

#include <oleidl.h>

#include <servprov.h>

#include <docobj.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "KFGenericPlugin.h"
#include "host.h"
#include "kf/automation/comobject.h"
#include "kf/pluginhost/services.h"
#include "registrysettings.h"

namespace {

using kf::automation::Bstr;
using kf::automation::Text;
using kf::pluginhost::HostServices;
using kf::pluginhost::Transcript;

const GUID SID_ViewService = {
    0x2347a5f2, 0x0bdf, 0x4410, {0x98, 0x08, 0x42, 0x4b, 0x26, 0xd0, 0xca, 0xf7}};
const GUID SID_ShellService = {
    0x3ce79670, 0xb5f1, 0x41cf, {0x8f, 0xdf, 0xb2, 0x56, 0xc2, 0x01, 0xe1, 0x21}};
const GUID SID_WorkspaceService = {
    0x3392d3b9, 0x55db, 0x464d, {0xa8, 0xae, 0xcc, 0xab, 0xcd, 0xb2, 0x23, 0x4d}};
const GUID SID_FileTypeService = {
    0xf2ea725e, 0x5d77, 0x4b9e, {0xbc, 0x43, 0xef, 0x91, 0x5b, 0xb9, 0xf9, 0xc3}};
const GUID SID_ExtensionService = {
    0x1da77c5a, 0x5502, 0x4712, {0x8a, 0x6d, 0xed, 0x3a, 0xb5, 0xac, 0x8b, 0x91}};
const GUID SRVCID_Plugin = {
    0x45acfb1e, 0x174f, 0x4fb7, {0x8b, 0xf4, 0xc5, 0x85, 0xbe, 0xba, 0x5b, 0x33}};

HMODULE g_module = nullptr;

// One set of services per process, like the IDE's; lives until the process ends.
class Host final : public IServiceProvider,
                   public IKFPViewService,
                   public IKFPShellService,
                   public IKFPMessageBox,
                   public IKFPStatusText,
                   public IKFPWorkspaceService,
                   public IKFPFileTypeService,
                   public IKFPExtensionService {
public:
    Host() : services_(transcript_) {
        services_.settings = std::make_unique<kf::pluginhost::RegistrySettings>();
        // File types as registration wrote them; documents open in editors the registered
        // factories make, showing only view objects the tool handed out.
        services_.registration = kf::pluginhost::ReadRegistration;
        services_.isViewObject = [](std::uint64_t number) {
            IDispatch* object = kf::pluginhost::ViewObject(number);
            if (object)
                object->Release();
            return object != nullptr;
        };
        services_.toolPlugout = kf::pluginhost::ToolPlugout;
        services_.editorFrame = &kf::pluginhost::Editors();
        wchar_t file[MAX_PATH];
        DWORD n = GetEnvironmentVariableW(L"KF_HOST_TRANSCRIPT", file, MAX_PATH);
        if (n && n < MAX_PATH)
            transcript_.AppendTo(std::filesystem::path(std::wstring(file, n)));
    }

    IUnknown* plugin = nullptr; // the plug-in service the host created

    // IUnknown: static lifetime, so reference counts are not kept.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IServiceProvider)
            *out = static_cast<IServiceProvider*>(this);
        else if (iid == IID_IKFPViewService)
            *out = static_cast<IKFPViewService*>(this);
        else if (iid == IID_IKFPShellService)
            *out = static_cast<IKFPShellService*>(this);
        else if (iid == IID_IKFPMessageBox)
            *out = static_cast<IKFPMessageBox*>(this);
        else if (iid == IID_IKFPStatusText)
            *out = static_cast<IKFPStatusText*>(this);
        else if (iid == IID_IKFPWorkspaceService)
            *out = static_cast<IKFPWorkspaceService*>(this);
        else if (iid == IID_IKFPFileTypeService)
            *out = static_cast<IKFPFileTypeService*>(this);
        else if (iid == IID_IKFPExtensionService)
            *out = static_cast<IKFPExtensionService*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IServiceProvider
    STDMETHODIMP QueryService(REFGUID service, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (service == SRVCID_Plugin)
            return plugin ? plugin->QueryInterface(iid, out) : E_NOINTERFACE;
        if (service == SID_ViewService && iid == IID_IKFPViewService)
            return QueryInterface(iid, out);
        if (service == SID_ShellService &&
            (iid == IID_IKFPShellService || iid == IID_IKFPMessageBox || iid == IID_IKFPStatusText))
            return QueryInterface(iid, out);
        if (service == SID_WorkspaceService && iid == IID_IKFPWorkspaceService)
            return QueryInterface(iid, out);
        if (service == SID_FileTypeService && iid == IID_IKFPFileTypeService)
            return QueryInterface(iid, out);
        if (service == SID_ExtensionService && iid == IID_IKFPExtensionService)
            return QueryInterface(iid, out);
        return E_NOINTERFACE;
    }

    // IKFPViewService
    STDMETHODIMP GetVersion(LONG* version) override {
        if (!version)
            return E_POINTER;
        *version = 10;
        return S_OK;
    }
    STDMETHODIMP GetMainWindowObject(IUnknown** window) override {
        if (!window)
            return E_POINTER;
        *window = nullptr;
        if (!services_.GetMainWindowObject())
            return E_FAIL;
        *window = kf::pluginhost::NewMainWindowObject();
        return S_OK;
    }
    STDMETHODIMP GetStatusBarFont(HFONT* font) override {
        if (!font)
            return E_POINTER;
        *font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        return S_OK;
    }
    STDMETHODIMP OpenLocation(BSTR location) override {
        services_.OpenLocation(Text(location));
        return S_OK;
    }
    STDMETHODIMP GetRegistryRoot(IUnknown** root) override {
        if (!root)
            return E_POINTER;
        *root = kf::pluginhost::NewRegistryRoot();
        return S_OK;
    }
    STDMETHODIMP ToggleView(LONG viewId) override {
        services_.ToggleView(viewId);
        SyncWindow(viewId);
        return S_OK;
    }
    STDMETHODIMP GetViewWindow(LONG viewId, HWND* window) override {
        if (!window)
            return E_POINTER;
        *window = SyncWindow(viewId);
        return *window ? S_OK : S_FALSE;
    }
    STDMETHODIMP FindViewWindow(BSTR file, BSTR description, HWND* window) override {
        if (!window)
            return E_POINTER;
        *window = nullptr;
        const std::uint64_t found = services_.FindViewWindow(Text(file), Text(description));
        if (!found)
            return S_FALSE;
        *window = kf::pluginhost::ViewWindow(found);
        return *window ? S_OK : E_FAIL;
    }
    STDMETHODIMP NotifyFileClosed(BSTR file) override {
        services_.NotifyFileClosed(Text(file));
        return S_OK;
    }
    STDMETHODIMP ShowHelp(LONG topic) override {
        services_.ShowHelp(topic);
        return S_OK;
    }
    STDMETHODIMP CreateLibraryWithObject(BSTR target, BSTR library, BSTR sourceEntry,
                                         BSTR objectEntry, BSTR source, BSTR* error) override {
        auto text = services_.CreateLibraryWithObject(
            Text(target), Text(library), Text(sourceEntry), Text(objectEntry), Text(source));
        if (error)
            *error = text.empty() ? nullptr : Bstr(text);
        return text.empty() ? S_OK : E_FAIL;
    }
    STDMETHODIMP CheckGridSheetSource(BSTR source, BSTR* error) override {
        std::u16string text;
        const bool accepted = services_.CheckGridSheetSource(Text(source), text);
        if (error)
            *error = text.empty() ? nullptr : Bstr(text);
        return accepted ? S_OK : E_FAIL;
    }
    STDMETHODIMP GetSourceControlStatus(BSTR library, BSTR, BSTR entry, LONG* status) override {
        if (!status)
            return E_POINTER;
        *status = services_.GetSourceControlStatus(Text(library), Text(entry));
        return S_OK;
    }
    STDMETHODIMP GetLibraryListEntry(BSTR library, BSTR target, BSTR* entry) override {
        if (!entry)
            return E_POINTER;
        *entry = Bstr(services_.GetLibraryListEntry(Text(library), Text(target)));
        return S_OK;
    }
    STDMETHODIMP ExportLibrary(BSTR target, BSTR library, BSTR folder) override {
        return services_.ExportLibrary(Text(target), Text(library), Text(folder)).empty() ? S_OK
                                                                                          : E_FAIL;
    }

    // IKFPShellService: the named result list, recorded.
    STDMETHODIMP GetResultList(BSTR name, BSTR, IUnknown** list) override {
        if (!list)
            return E_POINTER;
        *list = kf::pluginhost::NewResultList(Text(name));
        return S_OK;
    }

    // IKFPStatusText: recorded, and shown in the frame's status bar.
    STDMETHODIMP SetStatusText(BSTR text, LONG pane) override {
        services_.SetStatusText(Text(text), pane);
        kf::pluginhost::SetStatusPaneText(pane, text ? text : L"");
        return S_OK;
    }

    // IKFPMessageBox: recorded and answered from the fixture; a real box only when
    // KF_HOST_SHOW_MESSAGES is set (demonstrations).
    STDMETHODIMP ShowMessage(BSTR text, LONG style, LONG* result) override {
        LONG answer = services_.ShowMessage(Text(text), style);
        if (GetEnvironmentVariableW(L"KF_HOST_SHOW_MESSAGES", nullptr, 0))
            answer =
                MessageBoxW(nullptr, text ? text : L"", L"Kestrelforge", static_cast<UINT>(style));
        if (result)
            *result = answer;
        return S_OK;
    }

    // IKFPWorkspaceService: fails while the fixture says no workspace is open.
    STDMETHODIMP GetWorkspace(IUnknown** workspace) override {
        if (!workspace)
            return E_POINTER;
        *workspace = nullptr;
        if (!services_.GetWorkspace())
            return E_FAIL;
        *workspace = kf::pluginhost::NewWorkspace();
        return S_OK;
    }

    // IKFPFileTypeService, IKFPExtensionService: ";"-separated lists.
    STDMETHODIMP GetViewFilter(BSTR viewName, BSTR argument) override {
        services_.GetViewFilter(Text(viewName), Text(argument));
        return S_OK;
    }
    STDMETHODIMP GetViewFileTypes(BSTR viewName, BSTR* types) override {
        return kf::automation::PutText(types, services_.GetViewFileTypes(Text(viewName)));
    }
    STDMETHODIMP GetTypeExtensions(BSTR typeName, BSTR* extensions) override {
        return kf::automation::PutText(extensions, services_.GetTypeExtensions(Text(typeName)));
    }

    HostServices& Services() { return services_; }
    Transcript& GetTranscript() { return transcript_; }

private:
    // The dockable view's window follows its state: created on first show, then shown or
    // hidden. A view the plug-in registered a factory for is the real view in a pane of the
    // frame; any other id gets a window of its own that only keeps the state.
    HWND SyncWindow(LONG viewId) {
        auto state = services_.ViewWindow(viewId);
        if (!state)
            return nullptr;
        if (HWND pane = kf::pluginhost::ShowDockableView(viewId, *state))
            return pane;
        HWND& w = windows_[viewId];
        if (!w)
            w = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC",
                                (L"View " + std::to_wstring(viewId)).c_str(), WS_POPUP, 0, 0, 200,
                                100, nullptr, nullptr, g_module, nullptr);
        if (w)
            ShowWindow(w, *state ? SW_SHOWNOACTIVATE : SW_HIDE);
        return w;
    }

    Transcript transcript_;
    HostServices services_;
    std::map<LONG, HWND> windows_;
};

Host& TheHost() {
    static Host* host = new Host(); // never destroyed: clients may call in at process exit
    return *host;
}

} // namespace

namespace kf::pluginhost {

IUnknown* HostProvider() {
    return static_cast<IServiceProvider*>(&TheHost());
}

HostServices& Services() {
    return TheHost().Services();
}
Transcript& HostTranscript() {
    return TheHost().GetTranscript();
}
HMODULE Module() {
    return g_module;
}

} // namespace kf::pluginhost

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

// The plug-in's way into the host: its service provider (one out argument).
extern "C" HRESULT __stdcall IKFPGetServiceProvider(IUnknown** provider) {
    if (!provider)
        return E_POINTER;
    *provider = static_cast<IServiceProvider*>(&TheHost());
    return S_OK;
}

// For the host program: the plug-in service that QueryService answers by SRVCID.
extern "C" HRESULT __stdcall KFHostSetPluginService(IUnknown* service) {
    TheHost().plugin = service;
    return S_OK;
}

// For the host program: one host fixture line (words as the scenario gives them).
extern "C" HRESULT __stdcall KFHostFixture(LONG count, const wchar_t* const* words) {
    if (count < 0 || (count > 0 && !words))
        return E_INVALIDARG;
    std::vector<std::u16string> line;
    for (LONG i = 0; i < count; ++i) {
        std::wstring w = words[i] ? words[i] : L"";
        line.emplace_back(w.begin(), w.end());
    }
    try {
        kf::pluginhost::ApplyHostFixtureLine(TheHost().Services().fixture, line);
    } catch (const std::exception&) {
        return E_INVALIDARG;
    }
    return S_OK;
}

// For the host program: writes one value of the plug-in's settings key in the registry (kind
// "dword", with the number as decimal text, or "string"); not recorded, the host program
// records the step itself.
extern "C" HRESULT __stdcall KFHostSetting(const wchar_t* kind, const wchar_t* name,
                                           const wchar_t* value) {
    if (!kind || !name || !value)
        return E_POINTER;
    std::wstring k(kind), n(name), v(value);
    std::u16string name16(n.begin(), n.end());
    auto& store = *TheHost().Services().settings;
    if (k == L"string")
        return store.WriteString(name16, std::u16string(v.begin(), v.end())) ? S_OK : E_FAIL;
    if (k != L"dword")
        return E_INVALIDARG;
    wchar_t* end = nullptr;
    long number = std::wcstol(v.c_str(), &end, 10);
    if (v.empty() || *end)
        return E_INVALIDARG;
    return store.WriteDword(name16, static_cast<std::uint32_t>(number)) ? S_OK : E_FAIL;
}

// For the host program: prints the menus handed over under one menu id ("{...}").
extern "C" HRESULT __stdcall KFHostDumpMenus(const wchar_t* menuId) {
    if (!menuId)
        return E_POINTER;
    std::wstring w(menuId);
    TheHost().Services().DumpMenus(std::u16string(w.begin(), w.end()));
    return S_OK;
}

// For the host program: prints the item records of the menus handed over under one menu id.
extern "C" HRESULT __stdcall KFHostDumpMenuRecords(const wchar_t* menuId) {
    if (!menuId)
        return E_POINTER;
    std::wstring w(menuId);
    TheHost().Services().DumpMenuRecords(std::u16string(w.begin(), w.end()));
    return S_OK;
}

// For the host program: closes one view as the user does, its window gone; S_FALSE when it
// is not open.
extern "C" HRESULT __stdcall KFHostCloseView(LONG viewId) {
    kf::pluginhost::Services().fixture.views.erase(viewId);
    return kf::pluginhost::CloseDockableView(viewId) ? S_OK : S_FALSE;
}

// For the host program: closes the open views, as the IDE does before it stops its plug-ins.
extern "C" HRESULT __stdcall KFHostCloseViews() {
    kf::pluginhost::CloseDockableViews();
    return S_OK;
}

// For the host program: frees every menu handed over, with its item records.
extern "C" HRESULT __stdcall KFHostFreeMenus() {
    kf::pluginhost::FreeKeptMenus();
    return S_OK;
}

// For the host program: the IDE opens a document (`open`): its editor, then its model and
// default diagram through the tool. S_FALSE when no registered editor opens it.
extern "C" HRESULT __stdcall KFHostOpenDocument(const wchar_t* file) {
    if (!file)
        return E_POINTER;
    const std::wstring w(file);
    return kf::pluginhost::Services().OpenDocument(std::u16string(w.begin(), w.end())) ? S_OK
                                                                                       : S_FALSE;
}

namespace {

// The open editor's control of the file, asked for an interface; null when none is open.
template <class T> T* EditorControlOf(const wchar_t* file, REFIID iid) {
    const std::wstring w(file);
    return static_cast<T*>(kf::pluginhost::EditorControl(std::u16string(w.begin(), w.end()), iid));
}

} // namespace

// For the host program: the file's editor saves its document (`save`); `result` is Save's.
// S_FALSE when no editor of the file is open.
extern "C" HRESULT __stdcall KFHostEditorSave(const wchar_t* file, HRESULT* result) {
    if (!file || !result)
        return E_POINTER;
    auto* document = EditorControlOf<IKFPDocument>(file, IID_IKFPDocument);
    if (!document)
        return S_FALSE;
    *result = document->Save();
    document->Release();
    return S_OK;
}

// For the host program: the command states of the file's editor under the command group (a
// menu id, "{…}") (`query-status`); S_FALSE when no editor of the file is open.
extern "C" HRESULT __stdcall KFHostEditorQueryStatus(const wchar_t* file, const wchar_t* group,
                                                     LONG count, const LONG* commands, LONG* states,
                                                     HRESULT* result) {
    if (!file || !group || !result || count < 0 || (count > 0 && (!commands || !states)))
        return E_POINTER;
    GUID id{};
    if (FAILED(CLSIDFromString(group, &id)))
        return E_INVALIDARG;
    auto* target = EditorControlOf<IOleCommandTarget>(file, IID_IOleCommandTarget);
    if (!target)
        return S_FALSE;
    std::vector<OLECMD> asked(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i)
        asked[static_cast<std::size_t>(i)] = {static_cast<ULONG>(commands[i]), 0};
    *result = target->QueryStatus(&id, static_cast<ULONG>(count), asked.data(), nullptr);
    for (LONG i = 0; i < count; ++i)
        states[i] = static_cast<LONG>(asked[static_cast<std::size_t>(i)].cmdf);
    target->Release();
    return S_OK;
}

// For the host program: the file's editor runs one command of the group (`exec`); S_FALSE
// when no editor of the file is open.
extern "C" HRESULT __stdcall KFHostEditorExec(const wchar_t* file, const wchar_t* group,
                                              LONG command, HRESULT* result) {
    if (!file || !group || !result)
        return E_POINTER;
    GUID id{};
    if (FAILED(CLSIDFromString(group, &id)))
        return E_INVALIDARG;
    auto* target = EditorControlOf<IOleCommandTarget>(file, IID_IOleCommandTarget);
    if (!target)
        return S_FALSE;
    *result = target->Exec(&id, static_cast<DWORD>(command), 0, nullptr, nullptr);
    target->Release();
    return S_OK;
}
