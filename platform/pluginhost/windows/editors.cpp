// The IDE's editors: a document opened in the frame gets the editor of the registered editor
// factory that can open it, in an MDI child, with a host document that names its file. The
// editor is handed the tool's view objects by number, only those the tool handed out (asked
// of draftora.dll, which made them). Activating an editor lets it register its menus and
// toolbars and refresh its commands.
#include <windows.h>

#include <docobj.h>
#include <ocidl.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "KFGenericPlugin.h"
#include "host.h"
#include "kf/automation/comobject.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolcontract.h"

namespace kf::pluginhost {
using kf::automation::ComObject;
using kf::automation::PutText;

namespace {

// Root of the service registrations, read from HKEY_LOCAL_MACHINE by both SubkeysWith and Factory;
// a service name and subkeys are appended to it.
constexpr wchar_t kServicesKey[] = L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\";

// Copies each wchar_t unit into a char16_t. Both are 16 bits on Windows, so UTF-16 text passes
// through unchanged.
std::u16string Wide16(const wchar_t* text, std::size_t n) {
    return std::u16string(text, text + n);
}

std::wstring WideOf(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// Each subkey of the key with one of its string values (empty when it has none).
std::vector<std::pair<std::u16string, std::u16string>> SubkeysWith(const std::wstring& path,
                                                                   const wchar_t* value) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    HKEY key = nullptr;
    // A missing key yields an empty list, not an error.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass because RegEnumKeyExW overwrites it with the name's length in
        // characters, without the terminator. That length is then used to build the name.
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        wchar_t data[1024] = {};
        // RegGetValueW takes the buffer size in bytes, here 2048 for 1024 characters.
        DWORD size = sizeof data;
        if (RegGetValueW(key, name, value, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
            data[0] = 0;
        out.emplace_back(Wide16(name, length), Wide16(data, wcslen(data)));
    }
    RegCloseKey(key);
    return out;
}

// The host document an editor is made for: its file, named as the IDE opened it.
class HostDocument final : public ComObject<IKFPDocument> {
public:
    explicit HostDocument(std::u16string file) : file_(std::move(file)) {}

    // The dispatch side reports no type info and knows no names, so callers can use the document
    // only through its IKFPDocument methods.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count)
            *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP GetDocumentFileName(BSTR* name) override { return PutText(name, file_); }
    STDMETHODIMP GetDocumentTitle(BSTR* title) override {
        // The title is the text after the last slash of either kind: "C:\\models\\a.oom" gives
        // "a.oom", and a name without a slash is used whole.
        const auto slash = file_.find_last_of(u"\\/");
        return PutText(title, slash == std::u16string::npos ? file_ : file_.substr(slash + 1));
    }
    // The document is saved under the name it was opened with.
    STDMETHODIMP GetDocumentSaveName(BSTR* name) override { return PutText(name, file_); }
    STDMETHODIMP GetFileTypeFilter(BSTR, BSTR* filter) override {
        if (filter)
            *filter = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP Activate() override { return S_OK; }
    STDMETHODIMP Save() override { return E_NOTIMPL; }

private:
    void* Cast(REFIID iid) override {
        // IKFPDocument and IDispatch are answered with the same pointer; other ids get null.
        return iid == IID_IKFPDocument || iid == IID_IDispatch ? static_cast<IKFPDocument*>(this)
                                                               : nullptr;
    }
    std::u16string file_;
};

// One record per open editor in editors_, keyed by the frame's document id. It holds one reference
// on view, which Close releases.
struct OpenEditor {
    std::u16string file;
    std::u16string viewName;
    IKFPView* view = nullptr; // the generic view the factory made
    HWND window = nullptr;    // its MDI child
};

class WindowsEditorFrame final : public EditorFrame {
public:
    // Tries each view service whose Type is "editor", in registry enumeration order. The first
    // factory whose CanOpen returns exactly S_OK (S_FALSE does not count) and whose CreateView
    // yields an IKFPView keeps the document.
    bool Open(std::int32_t id, const std::u16string& file) override {
        for (const auto& [viewName, type] :
             SubkeysWith(std::wstring(kServicesKey) + L"KFGenericPlugin.KFPViewService", L"Type")) {
            if (type != u"editor")
                continue;
            IKFPViewFactory* factory = Factory(viewName);
            if (!factory)
                continue;
            // Each factory gets a fresh document. The local reference is dropped further down,
            // whether or not the editor opened.
            auto* document = new HostDocument(file);
            const HRESULT can = factory->CanOpen(static_cast<IKFPDocument*>(document));
            HostTranscript().Add("host", "CanOpen " + Utf8(viewName) + " " + QuoteText(file) +
                                             " -> " + HrText(can));
            bool opened = false;
            if (can == S_OK) {
                // Each document id has its own pane number: id 3 maps to kEditorWindowBase + 3.
                HWND window = ViewWindow(kEditorWindowBase + static_cast<std::uint64_t>(id));
                if (window) {
                    SetWindowTextW(window, WideOf(file).c_str());
                    IUnknown* created = nullptr;
                    // Set only around CreateView and cleared right after, so the pane applies to
                    // this one creation and not to later ones.
                    SetNextViewPane(window);
                    const HRESULT hr = factory->CreateView(
                        HostProvider(), static_cast<IKFPDocument*>(document), &created);
                    SetNextViewPane(nullptr);
                    HostTranscript().Add("host", "CreateView " + Utf8(viewName) + " " +
                                                     QuoteText(file) + " -> " + HrText(hr));
                    IKFPView* view = nullptr;
                    // Only the IKFPView interface is kept; the created object's own reference is
                    // released either way.
                    if (SUCCEEDED(hr) && created)
                        created->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view));
                    if (created)
                        created->Release();
                    if (view) {
                        editors_[id] = OpenEditor{file, viewName, view, window};
                        opened = true;
                    } else {
                        // A pane left without a view is destroyed, and the loop moves on to the
                        // next factory.
                        DestroyViewWindow(window);
                    }
                }
            }
            document->Release();
            factory->Release();
            if (opened)
                return true;
        }
        // No factory opened the file; nothing was kept.
        return false;
    }

    // Returns an HRESULT as an int32: E_UNEXPECTED for an id that has no editor, E_INVALIDARG when
    // the tool has no object with that number.
    std::int32_t ShowObject(std::int32_t id, std::uint64_t number) override {
        auto it = editors_.find(id);
        if (it == editors_.end())
            return E_UNEXPECTED;
        IDispatch* object = ViewObject(number);
        if (!object)
            return E_INVALIDARG;
        IKFPView* view = it->second.view;
        view->AddRef(); // the editor may close while it shows the object
        const HRESULT hr = view->ShowObject(object);
        view->Release();
        object->Release();
        return hr;
    }

    // The active document's editor shows its menus and toolbars and refreshes its commands.
    void Activate(std::int32_t id) override {
        auto it = editors_.find(id);
        if (it == editors_.end())
            return;
        MakeActiveDocument(it->second.window);
        IKFPView* view = it->second.view;
        // Menus and toolbars each get their own service, so HandOverMenus gives the bar and the
        // strip separate sets.
        IUnknown* menus = NewMenuService();
        IUnknown* toolbars = NewMenuService();
        const HRESULT registered = view->RegisterMenus(menus);
        const HRESULT toolbarsRegistered = view->RegisterToolbars(toolbars);
        // An empty BSTR is passed rather than null, and freed right after the call. None of the
        // three results stops activation; they are only recorded in the transcript.
        BSTR all = SysAllocString(L"");
        const HRESULT refreshed = view->RefreshCommands(all);
        SysFreeString(all);
        // The menus and toolbars it registered are the frame's from now on: its menu bar and
        // its toolbar strip.
        ShowDocumentMenus(HandOverMenus(menus));
        ShowDocumentToolbars(id, HandOverMenus(toolbars));
        // Runs after the new menus are handed over, so it frees what the earlier editor's menus
        // left behind.
        FreeRetiredMenus();
        shown_ = id;
        HostTranscript().Add("host", "EditorActivated " + QuoteText(it->second.file) +
                                         " RegisterMenus -> " + HrText(registered) +
                                         " RegisterToolbars -> " + HrText(toolbarsRegistered) +
                                         " RefreshCommands -> " + HrText(refreshed));
    }

    void Close(std::int32_t id) override {
        auto it = editors_.find(id);
        if (it == editors_.end())
            return;
        // A copy is taken because erasing invalidates the iterator.
        OpenEditor editor = it->second;
        editors_.erase(it);
        // The bar and the strip are the closing editor's: they go with it.
        if (shown_ == id || editors_.empty()) {
            ShowDocumentMenus({});
            ShowDocumentToolbars(0, {});
            shown_ = 0;
        }
        // The view is closed and released before its MDI child is destroyed.
        editor.view->Close();
        editor.view->Release();
        DestroyViewWindow(editor.window);
    }

    // The control of the file's editor, asked for an interface; null when none is open.
    void* Control(const std::u16string& file, REFIID iid) {
        // Finds the editor id through Services().FindEditor, not through the frame's own map.
        // Returns an interface pointer or null.
        const HostServices::Editor* open = Services().FindEditor(file);
        auto it = open ? editors_.find(open->id) : editors_.end();
        void* out = nullptr;
        if (it == editors_.end() || FAILED(ControlInterface(it->second.view, iid, &out)))
            return nullptr;
        return out;
    }

    IOleCommandTarget* CommandTarget(std::int32_t id) {
        auto it = editors_.find(id);
        void* out = nullptr;
        if (it == editors_.end() ||
            FAILED(ControlInterface(it->second.view, IID_IOleCommandTarget, &out)))
            return nullptr;
        return static_cast<IOleCommandTarget*>(out);
    }

    // Returns an empty string for an id with no editor.
    std::u16string File(std::int32_t id) const {
        auto it = editors_.find(id);
        return it == editors_.end() ? std::u16string() : it->second.file;
    }

    void CloseAll() {
        // Close erases the entry it closes, so taking the first entry each time empties the map.
        while (!editors_.empty())
            Close(editors_.begin()->first);
    }

private:
    static IKFPViewFactory* Factory(const std::u16string& viewName) {
        const std::wstring path =
            std::wstring(kServicesKey) + L"KFGenericPlugin.KFPViewService\\" + WideOf(viewName);
        // The subkey's default value holds the class id as a string. A braced GUID is 38
        // characters plus the terminator, which fits in 64.
        wchar_t clsid[64] = {};
        DWORD size = sizeof clsid;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, clsid,
                         &size) != ERROR_SUCCESS)
            return nullptr;
        CLSID id{};
        IKFPViewFactory* factory = nullptr;
        // Returns null when the string does not parse or the in-process object cannot be created;
        // otherwise the caller owns the factory.
        if (FAILED(CLSIDFromString(clsid, &id)) ||
            FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IKFPViewFactory,
                                    reinterpret_cast<void**>(&factory))))
            return nullptr;
        return factory;
    }

    std::map<std::int32_t, OpenEditor> editors_;
    // Zero when the frame shows no editor's menus.
    std::int32_t shown_ = 0; // the editor whose menus and toolbars the frame shows
};

WindowsEditorFrame& Frame() {
    // Never deleted, so no destructor runs at process exit; editors are closed through
    // CloseEditors instead.
    static auto* frame = new WindowsEditorFrame(); // lives as long as the process
    return *frame;
}

using FindViewObjectFn = HRESULT(__stdcall*)(ULONGLONG, IDispatch**);

FindViewObjectFn ToolViewObjects() {
    // GetModuleHandleW finds draftora.dll only if it is already loaded and never loads it, so the
    // result is null until the tool is in the process.
    HMODULE tool = GetModuleHandleW(L"draftora.dll");
    return tool ? reinterpret_cast<FindViewObjectFn>(
                      reinterpret_cast<void*>(GetProcAddress(tool, "DraftoraFindViewObject")))
                : nullptr;
}

} // namespace

std::string HrText(HRESULT hr) {
    char text[16];
    // Eight hex digits after "0x", plus the terminator, fit in 16 bytes. E_NOINTERFACE gives
    // "0x80004002", and S_OK gives "0x00000000".
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

Registration ReadRegistration() {
    Registration r;
    // The Filters value of each view service, and of each file type, paired with its subkey name.
    r.viewFilters =
        SubkeysWith(std::wstring(kServicesKey) + L"KFGenericPlugin.KFPViewService", L"Filters");
    r.fileTypes = SubkeysWith(
        std::wstring(kServicesKey) + L"KFGenericPlugin.KFPFileTypeService\\File Types", L"Filters");
    return r;
}

IDispatch* ViewObject(std::uint64_t number) {
    FindViewObjectFn find = ToolViewObjects();
    IDispatch* object = nullptr;
    // Any result other than S_OK, S_FALSE included, gives null; otherwise the caller owns the
    // object.
    if (!find || find(number, &object) != S_OK)
        return nullptr;
    return object;
}

kf::automation::ObjectRef ToolPlugout() {
    const std::wstring id = WideOf(kf::automation::kPlugoutClsid);
    CLSID clsid{};
    IDispatch* plugout = nullptr;
    // Null when the class id does not parse or creation fails. The pointer from CoCreateInstance
    // is released once FromDispatch has wrapped it.
    if (FAILED(CLSIDFromString(id.c_str(), &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&plugout))))
        return nullptr;
    kf::automation::ObjectRef object = kf::automation::FromDispatch(plugout);
    plugout->Release();
    return object;
}

EditorFrame& Editors() {
    return Frame();
}

void CloseEditors() {
    // The services close the editors they know of first; the frame then closes whatever is left.
    Services().CloseEditors();
    Frame().CloseAll(); // any the services no longer knew of
}

IOleCommandTarget* EditorCommandTarget(std::int32_t id) {
    return Frame().CommandTarget(id);
}

std::u16string EditorFile(std::int32_t id) {
    return Frame().File(id);
}

void* EditorControl(const std::u16string& file, REFIID iid) {
    return Frame().Control(file, iid);
}

} // namespace kf::pluginhost
