// The tool's dockable views with windows: the browser (a tree of the open models) and the
// output and result list (lists). Each view object answers its node's members through
// IDispatch, its window through IOleWindow, and the tool's view interface, whose inner view
// answers the host's view interface and IOleCommandTarget; the windows and the inner view
// journal what they are asked.
#include "views.h"

#include <windows.h>

#include <commctrl.h>
#include <docobj.h>

#include <string>

#include "KFGenericPlugin.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolview.h"

namespace kf::draftora {
namespace {

using kf::automation::IToolView;
using kf::automation::ToolViewIid;

constexpr wchar_t kViewClass[] = L"DraftoraView";

const char* KindName(Tool::ViewKind kind) {
    switch (kind) {
    case Tool::ViewKind::Browser:
        return "BrowserView";
    case Tool::ViewKind::Output:
        return "OutputView";
    case Tool::ViewKind::ResultList:
        break;
    }
    return "ResultListView";
}

void Note(Tool& tool, const std::string& line) {
    if (tool.fixture().journal)
        tool.journal().Note(line);
}

struct ViewWindow {
    Tool* tool = nullptr;
    Tool::ViewKind kind = Tool::ViewKind::Browser;
    HWND content = nullptr; // the tree or the list
};

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<ViewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_COMMAND:
        if (view)
            Note(*view->tool,
                 std::string(KindName(view->kind)) + " command " + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_SIZE:
        if (view && view->content)
            MoveWindow(view->content, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The inner view: the host's view interface and command routing, each call journaled.
class InnerView final : public IKFPView, public IOleCommandTarget {
public:
    InnerView(Tool& tool, Tool::ViewKind kind) : tool_(tool), name_(KindName(kind)) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKFPView)
            *out = static_cast<IKFPView*>(this);
        else if (iid == IID_IOleCommandTarget)
            *out = static_cast<IOleCommandTarget*>(this);
        else
            *out = nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }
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
    STDMETHODIMP GetName(BSTR*) override { return Journaled("GetName", E_NOTIMPL); }
    STDMETHODIMP GetCaption(BSTR*) override { return Journaled("GetCaption", E_NOTIMPL); }
    STDMETHODIMP GetDescription(BSTR*) override { return Journaled("GetDescription", E_NOTIMPL); }
    STDMETHODIMP GetHelpTopic(LONG*) override { return Journaled("GetHelpTopic", E_NOTIMPL); }
    STDMETHODIMP RegisterMenus(IUnknown*) override { return Journaled("RegisterMenus", S_OK); }
    STDMETHODIMP RegisterToolbars(IUnknown*) override {
        return Journaled("RegisterToolbars", S_OK);
    }
    STDMETHODIMP UpdateToolbars(IUnknown*) override { return Journaled("UpdateToolbars", S_OK); }
    STDMETHODIMP GetIcon(LONG* icon) override {
        if (icon)
            *icon = 0;
        return Journaled("GetIcon", S_OK);
    }
    STDMETHODIMP Close() override { return Journaled("Close", S_OK); }
    STDMETHODIMP GetState(VARIANT*) override { return Journaled("GetState", E_NOTIMPL); }
    STDMETHODIMP SetState(VARIANT) override { return Journaled("SetState", E_NOTIMPL); }
    STDMETHODIMP ExecuteDefault() override { return Journaled("ExecuteDefault", E_NOTIMPL); }
    STDMETHODIMP ShowObject(IDispatch*) override { return Journaled("ShowObject", E_NOTIMPL); }
    STDMETHODIMP RefreshCommands(BSTR) override { return Journaled("RefreshCommands", E_NOTIMPL); }
    STDMETHODIMP QueryStatus(const GUID*, ULONG count, OLECMD commands[], OLECMDTEXT*) override {
        for (ULONG i = 0; commands && i < count; ++i)
            commands[i].cmdf = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
        return Journaled("QueryStatus " + std::to_string(count), S_OK);
    }
    STDMETHODIMP Exec(const GUID*, DWORD command, DWORD, VARIANT*, VARIANT*) override {
        return Journaled("Exec " + std::to_string(command), S_OK);
    }

private:
    HRESULT Journaled(const std::string& call, HRESULT hr) {
        Note(tool_, name_ + ".inner " + call);
        return hr;
    }

    Tool& tool_;
    std::string name_;
    LONG refs_ = 1;
};

class ViewObject final : public IDispatch, public IOleWindow, public IToolView {
public:
    ViewObject(Tool& tool, Tool::ViewKind kind, const NodeRef& node)
        : node_(node), members_(kf::automation::ToDispatch(node)) {
        window_.tool = &tool;
        window_.kind = kind;
    }
    ~ViewObject() {
        if (frame_)
            DestroyWindow(frame_);
        if (members_)
            members_->Release();
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch)
            *out = static_cast<IDispatch*>(this);
        else if (iid == IID_IOleWindow)
            *out = static_cast<IOleWindow*>(this);
        else if (iid == ToolViewIid())
            *out = static_cast<IToolView*>(this);
        else
            *out = nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    // IDispatch: the view node's members.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        return members_->GetTypeInfoCount(count);
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return members_->GetTypeInfo(index, lcid, info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                               DISPID* ids) override {
        return members_->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* error, UINT* argError) override {
        return members_->Invoke(id, iid, lcid, flags, params, result, error, argError);
    }

    // IOleWindow: the view's window, made on first request (hidden until a host shows it).
    STDMETHODIMP GetWindow(HWND* window) override {
        if (!window)
            return E_POINTER;
        *window = Frame();
        return *window ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // The tool's view interface.
    STDMETHODIMP GetKind(LONG* kind) override {
        if (!kind)
            return E_POINTER;
        *kind = static_cast<LONG>(window_.kind);
        return S_OK;
    }
    STDMETHODIMP GetViewWindow(HWND* window) override { return GetWindow(window); }
    STDMETHODIMP Refresh() override {
        Fill();
        return S_OK;
    }
    STDMETHODIMP GetInnerView(IUnknown** view) override {
        if (!view)
            return E_POINTER;
        *view = static_cast<IKFPView*>(new InnerView(*window_.tool, window_.kind));
        return S_OK;
    }

private:
    HWND Frame() {
        if (frame_)
            return frame_;
        static const bool registered = [] {
            INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
            InitCommonControlsEx(&controls);
            WNDCLASSW wc{};
            wc.lpfnWndProc = ViewProc;
            wc.hInstance = Module();
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = kViewClass;
            return RegisterClassW(&wc) != 0;
        }();
        if (!registered)
            return nullptr;
        const std::string name = KindName(window_.kind);
        frame_ = CreateWindowExW(
            WS_EX_TOOLWINDOW, kViewClass, std::wstring(name.begin(), name.end()).c_str(),
            WS_POPUP | WS_CLIPCHILDREN, 0, 0, 240, 160, nullptr, nullptr, Module(), &window_);
        if (!frame_)
            return nullptr;
        const bool browser = window_.kind == Tool::ViewKind::Browser;
        window_.content = CreateWindowExW(
            0, browser ? WC_TREEVIEWW : L"LISTBOX", L"",
            WS_CHILD | WS_VISIBLE |
                (browser ? TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS : LBS_NOINTEGRALHEIGHT),
            0, 0, 240, 160, frame_, nullptr, Module(), nullptr);
        Fill();
        return frame_;
    }

    // The browser shows the open models; the lists one line naming the view.
    void Fill() {
        HWND content = window_.content;
        if (!content)
            return;
        if (window_.kind != Tool::ViewKind::Browser) {
            SendMessageW(content, LB_RESETCONTENT, 0, 0);
            const std::string name = KindName(window_.kind);
            SendMessageW(content, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(std::wstring(name.begin(), name.end()).c_str()));
            return;
        }
        SendMessageW(content, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        for (const auto& model : window_.tool->Application()->models) {
            std::u16string text = model->Describe();
            std::wstring wide(text.begin(), text.end());
            TVINSERTSTRUCTW item{};
            item.hParent = TVI_ROOT;
            item.hInsertAfter = TVI_LAST;
            item.item.mask = TVIF_TEXT;
            item.item.pszText = wide.data();
            SendMessageW(content, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }

    NodeRef node_;
    IDispatch* members_;
    ViewWindow window_;
    HWND frame_ = nullptr;
    LONG refs_ = 1;
};

} // namespace

void GiveViewsWindows(Tool& tool) {
    tool.viewMaker = [&tool](Tool::ViewKind kind, const NodeRef& node) -> ObjectRef {
        auto* view = new ViewObject(tool, kind, node);
        ObjectRef object = kf::automation::FromDispatch(static_cast<IDispatch*>(view));
        view->Release();
        return object;
    };
}

} // namespace kf::draftora
