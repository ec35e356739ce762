// The editors' controls: a model's diagram or report (or a physical model's diagram) shown in
// an IDE document window. The control is made empty with its document; the tool's view
// object arrives through ShowObject, which hooks its view frame and diagram window. Menus,
// commands and the document's saving go through the portable EditorLife.
#include <servprov.h>

#include <string>
#include <vector>

#include "controlbase.h"
#include "handlemenuservice.h"
#include "hostprovider.h"
#include "kf/automation/dispatch.h"
#include "kf/model/editorview.h"
#include "kf/model/resources.h"
#include "kf/model/ui/editorlife.h"
#include "viewobject.h"
#include "viewprocedure.h"

namespace kf::model {
namespace {

// The text whose width the status bar's second pane takes, and the host's pane widths.
constexpr std::int32_t kReadOnlyText = 40001;
constexpr LONG kFirstPaneWidth = 100;
constexpr LONG kPaneMargin = 6;

// Posted to the editor's window by the kind tools: it arrives after the tool has handled the
// mouse message that asked for it.
constexpr UINT kFollowUpMessage = WM_APP + 0x4B0;

// The editor's sink of the host's document events: nothing to do for any of them. An object
// of its own, so the connection the host keeps holds no reference on the editor.
class DocumentEventSink final : public ComObject<IKFPDocumentEvents> {
public:
    using ComObject::ComObject;
    STDMETHODIMP OnDocumentChanged() override { return S_OK; }
    STDMETHODIMP OnDocumentSaved() override { return S_OK; }
    STDMETHODIMP OnDocumentClosing() override { return S_OK; }
};

// The group's text as the menu ids are written ("{4D7E0009-…}"); empty without a group.
std::u16string GroupText(const GUID* group) {
    if (!group)
        return {};
    wchar_t text[40] = {};
    if (!StringFromGUID2(*group, text, 40))
        return {};
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The width of `text` in the host's status bar font (the host keeps the font).
LONG TextWidth(HFONT font, std::u16string_view text) {
    HDC dc = GetDC(nullptr);
    if (!dc)
        return 0;
    const HGDIOBJ old =
        SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()),
                          static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

template <int Kind>
class Editor final : public HostingControl<Kind, IKFPDocument, IKFPDocumentEvents>,
                     private ui::EditorWindows {
    using HostingControl<Kind, IKFPDocument, IKFPDocumentEvents>::site_;
    static constexpr bool kPhysical = Kind == kPdmView;
    static constexpr EditorViewKind kViewKind =
        kPhysical ? EditorViewKind::PhysicalModel : EditorViewKind::ObjectModel;

public:
    using HostingControl<Kind, IKFPDocument, IKFPDocumentEvents>::Close;
    using HostingControl<Kind, IKFPDocument, IKFPDocumentEvents>::Save;
    explicit Editor(IUnknown* outer)
        : HostingControl<Kind, IKFPDocument, IKFPDocumentEvents>(outer),
          life_(
              kPhysical, [] { return FrameworkService().get(); }, *this) {}
    ~Editor() override {
        Unadvise();
        site_.Deactivate();
    }

    // IKFPView
    STDMETHODIMP GetName(BSTR* name) override {
        if (!name)
            return E_POINTER;
        return PutText(name, Text(EditorViewOf(kViewKind).nameText));
    }
    STDMETHODIMP GetCaption(BSTR* caption) override {
        if (!caption)
            return E_POINTER;
        return PutText(caption, Text(EditorViewOf(kViewKind).captionText));
    }
    STDMETHODIMP GetDescription(BSTR* description) override {
        if (description)
            *description = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetHelpTopic(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP RegisterMenus(IUnknown* service) override {
        return Register(ui::EditorSetPart::Menus, service);
    }
    STDMETHODIMP RegisterToolbars(IUnknown* service) override {
        return Register(ui::EditorSetPart::Toolbars, service);
    }
    STDMETHODIMP UpdateToolbars(IUnknown* service) override { return RegisterToolbars(service); }
    STDMETHODIMP GetIcon(LONG* icon) override {
        if (!icon)
            return E_POINTER;
        *icon = 0;
        if (!site_.Hosted())
            return E_FAIL;
        *icon = EditorViewOf(kViewKind).icon;
        return S_OK;
    }
    // Cancels the document sink, closes and lets go of the hosted object; the tool's windows
    // get their own procedures back and lose their property.
    STDMETHODIMP Close() override {
        return Guarded([&] {
            Deactivate();
            return S_OK;
        });
    }
    STDMETHODIMP GetState(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetState(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP ExecuteDefault() override {
        return Guarded([&] { return life_.RunToolCommand(ui::kToolDefaultCommand); });
    }
    STDMETHODIMP ShowObject(IDispatch* view) override {
        if (!view)
            return E_POINTER;
        return Guarded([&]() -> HRESULT {
            if (!site_.Active())
                return E_UNEXPECTED;
            // The view frame is the object's window, the diagram window its first child;
            // both run through the editor's procedure.
            HRESULT hr = site_.Host(view);
            if (FAILED(hr))
                return hr;
            if (HWND frame = site_.HostedWindow())
                site_.HookAlso(::GetWindow(frame, GW_CHILD));
            site_.ActivateHosted();
            // A member failing while the editor reads what it keeps is shown to the user;
            // the view is shown all the same.
            life_.Show(automation::FromDispatch(view), AnsweredViewInterface(view));
            return S_OK;
        });
    }
    STDMETHODIMP RefreshCommands(BSTR name) override {
        return Guarded([&] { return life_.RefreshCommands(TextOf(name)); });
    }

    // IKFPDocument
    STDMETHODIMP GetDocumentFileName(BSTR* name) override {
        if (name)
            *name = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDocumentTitle(BSTR* title) override {
        if (title)
            *title = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDocumentSaveName(BSTR* name) override {
        if (name)
            *name = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetFileTypeFilter(BSTR argument, BSTR* filter) override {
        if (filter)
            *filter = nullptr;
        return Guarded([&]() -> HRESULT {
            ComPtr<IKFPFileTypeService> types;
            HRESULT hr =
                QueryHostService(HostService::FileTypes, IID_IKFPFileTypeService, types.PutVoid());
            if (FAILED(hr))
                return hr;
            return types->GetViewFilter(Bstr(Text(EditorViewOf(kViewKind).nameText)), argument);
        });
    }
    STDMETHODIMP Activate() override {
        return Guarded([&] { return life_.RunToolCommand(ui::kToolActivateCommand); });
    }
    // Saves under the name the host document gives for saving: the model of the view this
    // editor shows, whichever editor is active.
    STDMETHODIMP Save() override {
        return Guarded([&]() -> HRESULT {
            ComPtr<IKFPDocument> document;
            HRESULT hr = HostDocument(document);
            if (FAILED(hr))
                return hr;
            BSTR nameText = nullptr;
            hr = document->GetDocumentSaveName(&nameText);
            std::u16string name;
            TakeText(nameText, name);
            if (FAILED(hr))
                return hr;
            if (name.empty())
                return E_FAIL;
            return life_.Save(name);
        });
    }

    // IKFPDocumentEvents: the editor needs none of the host's document events.
    STDMETHODIMP OnDocumentChanged() override { return S_OK; }
    STDMETHODIMP OnDocumentSaved() override { return S_OK; }
    STDMETHODIMP OnDocumentClosing() override { return S_OK; }

    // IOleCommandTarget: the editor's groups by their menu ids.
    STDMETHODIMP QueryStatus(const GUID* group, ULONG count, OLECMD commands[],
                             OLECMDTEXT*) override {
        if (count && !commands)
            return E_POINTER;
        return Guarded([&]() -> HRESULT {
            std::vector<ui::QueriedCommand> queried(count);
            for (ULONG i = 0; i < count; ++i)
                queried[i] = {static_cast<std::uint32_t>(commands[i].cmdID),
                              static_cast<std::uint32_t>(commands[i].cmdf)};
            const HRESULT hr = life_.QueryStatus(GroupText(group), queried);
            if (SUCCEEDED(hr))
                for (ULONG i = 0; i < count; ++i)
                    commands[i].cmdf = queried[i].flags;
            return hr;
        });
    }
    STDMETHODIMP Exec(const GUID* group, DWORD command, DWORD, VARIANT*, VARIANT*) override {
        return Guarded([&]() -> HRESULT {
            return life_.Exec(GroupText(group), static_cast<std::int32_t>(command));
        });
    }

    // The editor's window: commands from the tool's windows, the copied mouse messages and
    // the kind tools' follow-up.
    LRESULT ControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_COMMAND:
            Guarded([&] { return life_.Command(LOWORD(wParam)); });
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
            Guarded([&] {
                life_.Mouse(message);
                return S_OK;
            });
            return 0;
        case kFollowUpMessage:
            Guarded([&] { return life_.FollowUp(); });
            return 0;
        default:
            return this->OtherControlMessage(window, message, wParam, lParam);
        }
    }

    // The view frame's and the diagram window's messages, routed by the editor's tables.
    LRESULT HostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          WNDPROC previous) override {
        const ui::EditorWindow which =
            window == site_.HostedWindow() ? ui::EditorWindow::Frame : ui::EditorWindow::Diagram;
        return ui::RouteEditorWindowMessage(life_.Kind(), which, site_.Window(), window, message,
                                            wParam, lParam, previous);
    }

private:
    // The creation steps: in place in the container, the document sink advised, the status
    // bar's panes set. Nothing is hosted until ShowObject.
    HRESULT InPlaceActivate() override {
        if (site_.Active()) {
            site_.Show(true);
            return S_OK;
        }
        HRESULT hr = site_.Activate();
        if (FAILED(hr))
            return hr;
        Advise();
        SetStatusBarPanes();
        return S_OK;
    }

    void Deactivate() override {
        Unadvise();
        statusBar_.Reset();
        life_.Close();
        site_.Deactivate();
    }

    // The view service's connection point of the document events; an editor without one
    // only misses events it does not need.
    void Advise() {
        if (cookie_)
            return;
        ComPtr<IConnectionPointContainer> container;
        if (FAILED(QueryHostService(HostService::View, IID_IConnectionPointContainer,
                                    container.PutVoid())))
            return;
        ComPtr<IConnectionPoint> point;
        if (FAILED(container->FindConnectionPoint(IID_IKFPDocumentEvents, point.Put())) || !point)
            return;
        ComPtr<IUnknown> sink;
        if (FAILED(CreateObject<DocumentEventSink>(nullptr, IID_IUnknown, sink.PutVoid())))
            return;
        DWORD cookie = 0;
        if (SUCCEEDED(point->Advise(sink.Get(), &cookie)) && cookie) {
            cookie_ = cookie;
            point_ = std::move(point);
        }
    }
    void Unadvise() {
        if (point_ && cookie_)
            point_->Unadvise(cookie_);
        cookie_ = 0;
        point_.Reset();
    }

    // The site's status bar: two panes, the second as wide as "Read Only" in the host's
    // status bar font, with that text.
    void SetStatusBarPanes() {
        ComPtr<IServiceProvider> provider;
        IOleClientSite* site = site_.ClientSite();
        if (!site || FAILED(site->QueryInterface(IID_IServiceProvider, provider.PutVoid())) ||
            !provider)
            return;
        ComPtr<IKFPStatusBar> bar;
        if (FAILED(provider->QueryService(IID_IKFPStatusBar, IID_IKFPStatusBar, bar.PutVoid())) ||
            !bar)
            return;
        HFONT font = nullptr;
        ComPtr<IKFPViewService> view;
        if (SUCCEEDED(QueryHostService(HostService::View, IID_IKFPViewService, view.PutVoid())))
            view->GetStatusBarFont(&font);
        const std::u16string_view text = Text(kReadOnlyText);
        const LONG widths[2] = {kFirstPaneWidth, TextWidth(font, text) + kPaneMargin};
        bar->SetPanes(2, widths);
        bar->SetPaneText(1, Bstr(text));
        statusBar_ = std::move(bar);
    }

    // The host document the editor was made for, from its site.
    HRESULT HostDocument(ComPtr<IKFPDocument>& document) {
        IOleClientSite* site = site_.ClientSite();
        if (!site)
            return E_FAIL;
        ComPtr<IServiceProvider> provider;
        if (SUCCEEDED(site->QueryInterface(IID_IServiceProvider, provider.PutVoid())) && provider &&
            SUCCEEDED(
                provider->QueryService(IID_IKFPDocument, IID_IKFPDocument, document.PutVoid())) &&
            document)
            return S_OK;
        const HRESULT hr = site->QueryInterface(IID_IKFPDocument, document.PutVoid());
        return SUCCEEDED(hr) && document ? S_OK : E_FAIL;
    }

    // The menus or toolbars registered with the menu service the host gave.
    HRESULT Register(ui::EditorSetPart part, IUnknown* service) {
        if (!service)
            return E_POINTER;
        return Guarded([&]() -> HRESULT {
            ComPtr<IKFPMenuRegistration> registration;
            HRESULT hr = service->QueryInterface(IID_IKFPMenuRegistration, registration.PutVoid());
            if (FAILED(hr))
                return hr;
            return life_.RegisterSet(part, std::make_unique<ui::HandleMenuService>(
                                               registration.Get(), ModuleInstance()));
        });
    }

    // EditorWindows
    Status SendToFrame(std::int32_t command) override {
        HWND frame = site_.HostedWindow();
        if (!frame || !IsWindow(frame))
            return E_FAIL;
        SendMessageW(frame, WM_COMMAND, MAKEWPARAM(command & 0xFFFF, 0), 0);
        return S_OK;
    }
    void PostFollowUp() override {
        if (HWND window = site_.Window())
            PostMessageW(window, kFollowUpMessage, 0, 0);
    }

    ui::EditorLife life_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    ComPtr<IKFPStatusBar> statusBar_;
};

} // namespace

template <int Kind> HRESULT CreateEditorControl(IUnknown* o, REFIID i, void** p) {
    return CreateObject<Editor<Kind>>(o, i, p);
}

template HRESULT CreateEditorControl<kOomView>(IUnknown*, REFIID, void**);
template HRESULT CreateEditorControl<kPdmView>(IUnknown*, REFIID, void**);

} // namespace kf::model
