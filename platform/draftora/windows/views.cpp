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
#include <vector>

#include "KFGenericPlugin.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolview.h"
#include "windowedobject.h"

namespace kf::draftora {
namespace {

using kf::automation::IToolView;
using kf::automation::ToolViewIid;

// The one window class for the frames of all three view kinds; MakeFrame registers it once, and
// the kind travels in each window's ViewWindow, not in the class.
constexpr wchar_t kViewClass[] = L"DraftoraView";

// Gives both the journal prefix and the frame's title; ResultList breaks out to the final return,
// so it and any value outside the three enumerators come back as "ResultListView".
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

// The views' context menus, each as a fresh pop-up: the browser has one per kind of
// object it lists (by first caption), the lists one each.
const std::vector<std::vector<PopupItem>>& BrowserPopups() {
    // Each pop-up is keyed by its first caption: NewViewPopup takes the first one whose first
    // caption matches, and an empty key takes the first, "&Folder".
    static const std::vector<std::vector<PopupItem>> popups = {
        {{40001, L"&Folder"},
         {40002, L"Conceptual Data Model"},
         {40003, L"Physical Data Model"},
         {40004, L"Object-Oriented Model"},
         {40005, L"Business Process Model"},
         {40006, L"XML Model"},
         {40007, L"Free Model"},
         {40008, L"Multi-Model Report"},
         {40009, L"Merise Process Model"},
         {0, L""},
         {40010, L"Requirements Model"}},
        {{40101, L"Activity Diagram"},
         {40102, L"Class"},
         {40103, L"Package"},
         {40104, L"Use Case"},
         {40105, L"Report"},
         {40106, L"Component Diagram"}},
        {{40201, L"&Activities..."}, {40202, L"&Classes..."}, {40203, L"Pac&kages..."}},
        {{40301, L"&Find in Diagram\tCtrl+Shift+F"},
         {40302, L"Create I&nterface"},
         {40303, L"Create &BeanInfo Class"},
         {40304, L"Create &Component..."},
         {40305, L"Create &Enterprise Java Bean..."},
         {40306, L"Create &Servlet..."},
         {40307, L"Create &Web Service Component..."},
         {40308, L"&Properties"}},
        {{40401, L"&Open Diagram\tCtrl+Alt+D"},
         {40402, L"&Move to Package..."},
         {40403, L"&Convert to Package..."},
         {40404, L"&Delete"}},
    };
    return popups;
}

// Output and result list: a first command of their own, Undo and Redo, and ten more.
std::vector<PopupItem> ListPopup(Tool::ViewKind kind) {
    // Only the first item depends on the kind: Output gets 110 "&Copy" and the result list 1006
    // "&Go To"; Undo 120 and Redo 122 follow for both.
    std::vector<PopupItem> items{{kind == Tool::ViewKind::Output ? 110u : 1006u,
                                  kind == Tool::ViewKind::Output ? L"&Copy" : L"&Go To"},
                                 {120, L"&Undo"},
                                 {122, L"&Redo"}};
    static const wchar_t* more[] = {L"Cu&t",      L"&Paste",     L"&Delete", L"Select &All",
                                    L"&Find...",  L"Find &Next", L"&Clear",  L"&Save As...",
                                    L"&Print...", L"P&roperties"};
    // The ten further items are numbered in caption order, Cu&t as 50001 through P&roperties as
    // 50010, so each list pop-up holds thirteen items.
    UINT command = 50001;
    for (const wchar_t* caption : more)
        items.push_back({command++, caption});
    return items;
}

// A fresh pop-up whose first caption is `first` (the browser's) or the list's own; null when
// the view has none.
HMENU NewViewPopup(Tool::ViewKind kind, const std::wstring& first) {
    std::vector<PopupItem> items;
    if (kind != Tool::ViewKind::Browser) {
        items = ListPopup(kind);
        // A list has a single pop-up, so a named first caption must be the list's own; the Output
        // view asked for "&Go To" returns null.
        if (!first.empty() && first != items[0].caption)
            return nullptr;
    } else {
        // The browser's pop-ups are searched in order; the first match wins and the search stops.
        for (const auto& popup : BrowserPopups())
            if (first.empty() || first == popup[0].caption) {
                items = popup;
                break;
            }
        // No pop-up matched the caption, so the view has none to give.
        if (items.empty())
            return nullptr;
    }
    return NewPopup(items);
}

// The per-window state ViewProc reaches through WindowState; MakeFrame passes the ViewObject's own
// copy as the frame's creation parameter.
struct ViewWindow {
    Tool* tool = nullptr;
    Tool::ViewKind kind = Tool::ViewKind::Browser;
    HWND content = nullptr; // the tree or the list
};

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Each branch below checks view for null before it reaches the tool or the kind.
    auto* view = WindowState<ViewWindow>(window, message, lParam);
    switch (message) {
    // Commands only go to the journal, e.g. "BrowserView command 40102"; none of them acts.
    case WM_COMMAND:
        if (view)
            Note(*view->tool,
                 std::string(KindName(view->kind)) + " command " + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_CONTEXTMENU:
        // The user's right click: the view's first pop-up, as the host would trim it.
        if (view) {
            // An empty caption asks for the view's first pop-up: "&Folder" for the browser, the
            // list's own otherwise.
            if (HMENU menu = NewViewPopup(view->kind, L"")) {
                POINT at{LOWORD(lParam), HIWORD(lParam)};
                // With this window as owner and no TPM_RETURNCMD, a chosen item comes back as
                // WM_COMMAND and is journaled by the branch above.
                TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
                // Each pop-up is built fresh for the request, so it is destroyed once tracking
                // ends.
                DestroyMenu(menu);
            }
        }
        return 0;
    case WM_SIZE:
        // Keeps the tree or list filling the frame; content is still null while the frame itself
        // is being created.
        if (view && view->content)
            MoveWindow(view->content, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    default:
        // The registered pop-up request carries a wide caption pointer in wParam and returns a
        // fresh menu handle, which the sender must destroy; a zero wParam falls through to
        // DefWindowProcW.
        if (message == PopupRequest() && view && wParam)
            return reinterpret_cast<LRESULT>(
                NewViewPopup(view->kind, reinterpret_cast<const wchar_t*>(wParam)));
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The inner view: the host's view interface and command routing, each call journaled.
class InnerView final : public kf::automation::ComObject<IKFPView, IOleCommandTarget> {
public:
    // name_ prefixes every journal line, e.g. "OutputView.inner Exec 5".
    InnerView(Tool& tool, Tool::ViewKind kind) : tool_(tool), name_(KindName(kind)) {}

    // The IDispatch side exposes no type information and no names, so its members are reached only
    // through the IKFPView methods below.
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
    // Each host call is journaled and answered with a fixed result: E_NOTIMPL for the getters and
    // state calls, S_OK for registration, icon and Close.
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
    // Every command asked about is marked supported and enabled; the journal keeps only how many
    // were asked, e.g. "QueryStatus 3".
    STDMETHODIMP QueryStatus(const GUID*, ULONG count, OLECMD commands[], OLECMDTEXT*) override {
        for (ULONG i = 0; commands && i < count; ++i)
            commands[i].cmdf = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
        return Journaled("QueryStatus " + std::to_string(count), S_OK);
    }
    // Nothing runs; only the command id is journaled.
    STDMETHODIMP Exec(const GUID*, DWORD command, DWORD, VARIANT*, VARIANT*) override {
        return Journaled("Exec " + std::to_string(command), S_OK);
    }

private:
    // IDispatch and IKFPView share one pointer; any other id gets null from here.
    void* Cast(REFIID iid) override {
        if (iid == IID_IDispatch || iid == IID_IKFPView)
            return static_cast<IKFPView*>(this);
        if (iid == IID_IOleCommandTarget)
            return static_cast<IOleCommandTarget*>(this);
        return nullptr;
    }
    HRESULT Journaled(const std::string& call, HRESULT hr) {
        Note(tool_, name_ + ".inner " + call);
        return hr;
    }

    Tool& tool_;
    std::string name_;
};

// The view object handed to clients: the node's members through IDispatch, the frame through
// IOleWindow and the tool's view interface on top.
class ViewObject final : public WindowedObject<IToolView> {
public:
    ViewObject(Tool& tool, Tool::ViewKind kind, const NodeRef& node)
        : WindowedObject(kf::automation::ToDispatch(node)), node_(node) {
        window_.tool = &tool;
        window_.kind = kind;
    }
    ~ViewObject() override { DestroyFrame(); }

    // The tool's view interface.
    STDMETHODIMP GetKind(LONG* kind) override {
        if (!kind)
            return E_POINTER;
        *kind = static_cast<LONG>(window_.kind);
        return S_OK;
    }
    // Returns the same frame that IOleWindow::GetWindow does.
    STDMETHODIMP GetViewWindow(HWND* window) override { return GetWindow(window); }
    // Before the frame exists, content is null and Fill does nothing.
    STDMETHODIMP Refresh() override {
        Fill();
        return S_OK;
    }
    // A new inner view is made on each call; separate ones journal under the same kind name.
    STDMETHODIMP GetInnerView(IUnknown** view) override {
        if (!view)
            return E_POINTER;
        *view = static_cast<IKFPView*>(new InnerView(*window_.tool, window_.kind));
        return S_OK;
    }

private:
    // The tool's view interface by its id; every other id is left to WindowedObject.
    void* Cast(REFIID iid) override {
        if (iid == ToolViewIid())
            return static_cast<IToolView*>(this);
        return WindowedObject::Cast(iid);
    }

    HWND MakeFrame() override {
        // Registered once in a function-local static, with the tree-view controls initialized
        // first; if registration fails, every later frame request returns null too.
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
        // A pop-up tool window, 240 by 160, whose creation parameter is window_, so ViewProc finds
        // the state from the first message on.
        HWND frame = CreateWindowExW(
            WS_EX_TOOLWINDOW, kViewClass, std::wstring(name.begin(), name.end()).c_str(),
            WS_POPUP | WS_CLIPCHILDREN, 0, 0, 240, 160, nullptr, nullptr, Module(), &window_);
        if (!frame)
            return nullptr;
        const bool browser = window_.kind == Tool::ViewKind::Browser;
        // A tree with lines and buttons for the browser, a list box otherwise;
        // LBS_NOINTEGRALHEIGHT lets the list take the exact size WM_SIZE gives it.
        window_.content = CreateWindowExW(
            0, browser ? WC_TREEVIEWW : L"LISTBOX", L"",
            WS_CHILD | WS_VISIBLE |
                (browser ? TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS : LBS_NOINTEGRALHEIGHT),
            0, 0, 240, 160, frame, nullptr, Module(), nullptr);
        // Fills the content as soon as it exists, so a new view already shows its models or its
        // line.
        Fill();
        return frame;
    }

    // The browser shows the open models; the lists one line naming the view.
    void Fill() {
        HWND content = window_.content;
        if (!content)
            return;
        // Each list is cleared and gets one line naming its kind, e.g. "ResultListView".
        if (window_.kind != Tool::ViewKind::Browser) {
            SendMessageW(content, LB_RESETCONTENT, 0, 0);
            const std::string name = KindName(window_.kind);
            SendMessageW(content, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(std::wstring(name.begin(), name.end()).c_str()));
            return;
        }
        // Deleting TVI_ROOT clears the whole tree; each open model is then added at the top level
        // in the application's order, labelled by Describe.
        SendMessageW(content, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        for (const auto& model : window_.tool->Application()->models) {
            std::u16string text = model->Describe();
            std::wstring wide(text.begin(), text.end());
            TVINSERTSTRUCTW item{};
            item.hParent = TVI_ROOT;
            item.hInsertAfter = TVI_LAST;
            item.item.mask = TVIF_TEXT;
            item.item.pszText = wide.data();
            // The tree view copies pszText on insert, so wide only has to live until this call
            // returns.
            SendMessageW(content, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }

    NodeRef node_;
    ViewWindow window_;
};

} // namespace

void GiveViewsWindows(Tool& tool) {
    // The lambda keeps a reference to the tool, so the tool must outlive every view it makes.
    tool.viewMaker = [&tool](Tool::ViewKind kind, const NodeRef& node) -> ObjectRef {
        auto* view = new ViewObject(tool, kind, node);
        ObjectRef object = kf::automation::FromDispatch(static_cast<IDispatch*>(view));
        // The reference taken by new is given up once FromDispatch has wrapped the object, in the
        // same order as the diagram views' maker.
        view->Release();
        return object;
    };
}

} // namespace kf::draftora
