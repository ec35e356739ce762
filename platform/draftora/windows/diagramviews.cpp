// The tool's diagram and report views with windows: the object the tool hands its client when
// it wants a diagram shown. It answers the node's members through IDispatch (and the base
// object or report interface by id), and its window through IOleWindow: a frame holding the
// diagram window, which draws the diagram's symbols, offers its context menus, starts the
// tool's idle timer, makes a class of the current kind tool's kind where the mouse is let go,
// and journals what it gets.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "kf/automation/dispatch.h"
#include "kf/automation/names.h"
#include "kf/automation/toolcontract.h"
#include "views.h"
#include "windowedobject.h"

namespace kf::draftora {
namespace {

constexpr wchar_t kFrameClass[] = L"DraftoraDiagramFrame";
constexpr wchar_t kDiagramClass[] = L"DraftoraDiagram";
constexpr UINT_PTR kIdleTimer = 0xE000;

GUID GuidOf(std::u16string_view text) {
    GUID id{};
    const std::wstring wide(text.begin(), text.end());
    IIDFromString(wide.c_str(), &id);
    return id;
}

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The kind tools: each kind's command number, the tool's defaults unless the custom tools key
// gives another (a double word, or a text of decimal digits).
std::map<UINT, std::u16string> KindTools() {
    static const std::pair<const char16_t*, UINT> kinds[] = {
        {u"application", 31002}, {u"window", 31003},    {u"userObject", 31004},
        {u"function", 31005},    {u"structure", 31000}, {u"proxyObject", 31001}};
    std::map<UINT, std::u16string> tools;
    const std::wstring key =
        std::wstring(kRegistryHome.begin(), kRegistryHome.end()) + L"General\\CustomTools";
    for (const auto& [kind, number] : kinds) {
        UINT command = number;
        const std::wstring name(kind, kind + std::char_traits<char16_t>::length(kind));
        DWORD value = 0, size = sizeof value;
        wchar_t text[16];
        DWORD textSize = sizeof text;
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr,
                         &value, &size) == ERROR_SUCCESS) {
            if (value >= 1 && value <= 65535)
                command = value;
        } else if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ,
                                nullptr, text, &textSize) == ERROR_SUCCESS) {
            wchar_t* end = nullptr;
            const unsigned long n = std::wcstoul(text, &end, 10);
            if (end != text && !*end && n >= 1 && n <= 65535)
                command = static_cast<UINT>(n);
        }
        tools[command] = kind;
    }
    return tools;
}

// The diagram window's context menus, by first caption, as fresh pop-ups: the items the
// client's trims edit and some they keep.
const std::vector<std::vector<PopupItem>>& DiagramPopups() {
    static const std::vector<std::vector<PopupItem>> popups = {
        {{57643, L"&Edit"},
         {57634, L"&Copy"},
         {0, L""},
         {41001, L"Create I&nterface"},
         {41002, L"Create &BeanInfo Class"},
         {41003, L"Create &Component..."},
         {0, L""},
         {2601, L"&Check Model...\tF4"},
         {41004, L"&Properties"}},
        {{41101, L"&New Diagram"},
         {41102, L"&Move to Package..."},
         {41103, L"Convert to &Package..."},
         {41104, L"&Properties"}},
        {{41201, L"Class Diagram"}, {41202, L"Use Case Diagram"}, {41203, L"Sequence Diagram"}},
    };
    return popups;
}

HMENU NewDiagramPopup(const std::wstring& first) {
    for (const auto& popup : DiagramPopups())
        if (first.empty() || first == popup[0].caption)
            return NewPopup(popup);
    return nullptr;
}

// What the frame and the diagram window share: the node shown and the current tool.
struct DiagramWindows {
    Tool* tool = nullptr;
    NodeRef node;
    std::string name; // "Diagram(ClassDiagram_1)" for the journal
    UINT currentTool = 2700;
    HWND diagram = nullptr;
    bool timerNoted = false;
};

// A class of the kind where the mouse was let go, in the diagram's package, with its symbol.
void MakeClass(DiagramWindows& w, const std::u16string& kind) {
    const NodeRef package = w.node->parent.lock();
    if (!package || package->kind() != Kind::Package) {
        Note(*w.tool, w.name + " no class made: the diagram is not a package's");
        return;
    }
    try {
        using kf::automation::Call;
        using kf::automation::Put;
        using kf::automation::Value;
        const ObjectRef cls = Call(ObjectRef(package), u"CreateObject",
                                   {Value(kClassClass), Value(u""), Value(-1), Value(1)})
                                  .AsObject();
        Put(cls, u"Stereotype", Value(kind));
        Call(ObjectRef(w.node), u"AttachObject", {Value(cls)});
        // The diagram drawn in is the active one, its new symbol the last.
        w.tool->SetActiveDiagram(w.node);
        Note(*w.tool, w.name + " made a class of kind " + Narrow(kind));
    } catch (const std::exception& e) {
        Note(*w.tool, w.name + " no class made: " + e.what());
    }
    InvalidateRect(w.diagram, nullptr, TRUE);
}

void Paint(HWND window, const DiagramWindows& w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    int i = 0;
    if (w.node)
        for (const auto& symbol : w.node->symbols) {
            const NodeRef object = symbol->target.lock();
            const std::u16string code = object ? object->Field(u"Code").AsString() : u"";
            const std::wstring text(code.begin(), code.end());
            RECT box{10 + (i % 4) * 130, 10 + (i / 4) * 50, 130 + (i % 4) * 130, 50 + (i / 4) * 50};
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            ++i;
        }
    EndPaint(window, &ps);
}

const char* MouseName(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
        return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN:
        return "WM_RBUTTONDOWN";
    default:
        return nullptr;
    }
}

LRESULT CALLBACK DiagramProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* w = WindowState<DiagramWindows>(window, message, lParam);
    switch (message) {
    case WM_CREATE:
        // The tool's idle work runs on this timer; its client stops it.
        SetTimer(window, kIdleTimer, 500, nullptr);
        return 0;
    case WM_TIMER:
        // Once: a client that lets the timer run would fill the journal otherwise.
        if (w && !w->timerNoted) {
            w->timerNoted = true;
            Note(*w->tool, w->name + " timer " + std::to_string(wParam));
        }
        return 0;
    case WM_PAINT:
        if (w) {
            Paint(window, *w);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (w)
            Note(*w->tool, w->name + " command " + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_CONTEXTMENU:
        if (HMENU menu = NewDiagramPopup(L"")) {
            TrackPopupMenu(menu, TPM_RIGHTBUTTON, LOWORD(lParam), HIWORD(lParam), 0, window,
                           nullptr);
            DestroyMenu(menu);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        if (w) {
            Note(*w->tool, w->name + " " + MouseName(message) + " " +
                               std::to_string(static_cast<short>(LOWORD(lParam))) + "," +
                               std::to_string(static_cast<short>(HIWORD(lParam))));
            if (message == WM_LBUTTONUP) {
                const auto tools = KindTools();
                if (auto it = tools.find(w->currentTool); it != tools.end())
                    MakeClass(*w, it->second);
            }
        }
        return 0;
    default:
        if (message == PopupRequest() && wParam)
            return reinterpret_cast<LRESULT>(
                NewDiagramPopup(reinterpret_cast<const wchar_t*>(wParam)));
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The frame: commands make the current tool (the palette and kind tools reach the tool so).
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* w = WindowState<DiagramWindows>(window, message, lParam);
    switch (message) {
    case WM_COMMAND:
        if (w) {
            Note(*w->tool, w->name + " frame command " + std::to_string(LOWORD(wParam)));
            w->currentTool = LOWORD(wParam);
        }
        return 0;
    case WM_SIZE:
        if (w && w->diagram)
            MoveWindow(w->diagram, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterClasses() {
    static const bool registered = [] {
        WNDCLASSW frame{};
        frame.lpfnWndProc = FrameProc;
        frame.hInstance = Module();
        frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        frame.lpszClassName = kFrameClass;
        WNDCLASSW diagram{};
        diagram.style = CS_DBLCLKS;
        diagram.lpfnWndProc = DiagramProc;
        diagram.hInstance = Module();
        diagram.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        diagram.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        diagram.lpszClassName = kDiagramClass;
        return RegisterClassW(&frame) != 0 && RegisterClassW(&diagram) != 0;
    }();
    return registered;
}

// The frame is the object's window; its first child is the diagram window.
class DiagramViewObject final : public WindowedObject<> {
public:
    DiagramViewObject(Tool& tool, const NodeRef& node)
        : WindowedObject(kf::automation::ToDispatch(
              node, GuidOf(node->kind() == Kind::Report ? kf::automation::kToolReportIid
                                                        : kf::automation::kToolBaseObjectIid))),
          report_(node->kind() == Kind::Report) {
        windows_.tool = &tool;
        windows_.node = node;
        windows_.name = Narrow(node->Describe());
    }
    ~DiagramViewObject() override { DestroyFrame(); }

private:
    // The base object interface, or the report's, as the members' class is.
    void* Cast(REFIID iid) override {
        static const GUID base = GuidOf(kf::automation::kToolBaseObjectIid);
        static const GUID report = GuidOf(kf::automation::kToolReportIid);
        if (iid == (report_ ? report : base))
            return static_cast<IDispatch*>(this);
        return WindowedObject::Cast(iid);
    }

    HWND MakeFrame() override {
        if (!RegisterClasses())
            return nullptr;
        const std::wstring title(windows_.name.begin(), windows_.name.end());
        HWND frame = CreateWindowExW(0, kFrameClass, title.c_str(), WS_POPUP | WS_CLIPCHILDREN, 0,
                                     0, 520, 320, nullptr, nullptr, Module(), &windows_);
        if (!frame)
            return nullptr;
        windows_.diagram = CreateWindowExW(0, kDiagramClass, title.c_str(), WS_CHILD | WS_VISIBLE,
                                           0, 0, 520, 320, frame, nullptr, Module(), &windows_);
        return frame;
    }

    bool report_;
    DiagramWindows windows_;
};

} // namespace

void GiveDiagramsWindows(Tool& tool) {
    tool.viewObjectMaker = [&tool](const NodeRef& node) -> ObjectRef {
        auto* view = new DiagramViewObject(tool, node);
        ObjectRef object = kf::automation::FromDispatch(static_cast<IDispatch*>(view));
        view->Release();
        return object;
    };
    // The number is the dispatch interface the receiver is given: the one FromDispatch wraps.
    tool.viewNumber = [](const ObjectRef& view) -> std::uint64_t {
        IDispatch* dispatch = kf::automation::ToDispatch(view);
        if (!dispatch)
            return 0;
        const auto number = reinterpret_cast<std::uintptr_t>(dispatch);
        dispatch->Release();
        return number;
    };
}

} // namespace kf::draftora
