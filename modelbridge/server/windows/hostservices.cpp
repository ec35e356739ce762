// The view and shell services of the host as the plug-in service calls them, and the
// modelling tool's plug-out created in process.
#include <oleidl.h>

#include <string>

#include "comedge.h"
#include "comptr.h"
#include "hostprovider.h"
#include "interfaces.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolcontract.h"

namespace kf::model {

using automation::Status;
using automation::ViewWindowState;

namespace {

// Looks the view service up afresh through QueryHostService. Each method below calls this once and
// lets the reference go when it returns.
HRESULT ViewService(ComPtr<IKFPViewService>& view) {
    return QueryHostService(HostService::View, IID_IKFPViewService, view.PutVoid());
}

// Copies each UTF-16 unit into a wstring, which holds 16-bit units on Windows, so the text is
// unchanged. IIDFromString accepts only the braced GUID form and fails on anything else, and
// CreatePlugout passes that failure on.
HRESULT GuidOf(std::u16string_view text, GUID& id) {
    std::wstring w(text.begin(), text.end());
    return IIDFromString(w.c_str(), &id);
}

} // namespace

// Only a main window object that answers IOleWindow with a window gives one; anything
// else is no window (the plug-in then connects the tool later).
Status ComPluginHost::MainWindow(std::uint64_t& window) {
    // Cleared first, so that a failed lookup reports no window.
    window = 0;
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> object;
    hr = view->GetMainWindowObject(object.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IOleWindow> ole;
    HWND handle = nullptr;
    // Any failure in this chain (no object, no IOleWindow, GetWindow failing) leaves window at 0
    // but still returns S_OK. Only failures of the view service itself reach the caller.
    if (object && SUCCEEDED(object.As(IID_IOleWindow, ole)) && SUCCEEDED(ole->GetWindow(&handle)))
        window = reinterpret_cast<std::uintptr_t>(handle);
    return S_OK;
}

Status ComPluginHost::OpenLocation(std::u16string_view location) {
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    return FAILED(hr) ? hr : view->OpenLocation(Bstr(location));
}

Status ComPluginHost::ToggleView(std::int32_t viewId) {
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    return FAILED(hr) ? hr : view->ToggleView(viewId);
}

// The view service answers S_FALSE and no window for a view that has none.
Status ComPluginHost::ViewWindow(std::int32_t viewId, ViewWindowState& state) {
    // Starts as None. A failed call, or a view with no window, keeps it that way.
    state = ViewWindowState::None;
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    if (FAILED(hr))
        return hr;
    HWND window = nullptr;
    hr = view->GetViewWindow(viewId, &window);
    if (FAILED(hr))
        return hr;
    // Only a window the view service returned is checked for visibility. S_FALSE with a null
    // window stays None, yet the method still returns S_OK.
    if (window)
        state = IsWindowVisible(window) ? ViewWindowState::Visible : ViewWindowState::Hidden;
    return S_OK;
}

Status ComPluginHost::NotifyFileClosed(std::u16string_view file) {
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    return FAILED(hr) ? hr : view->NotifyFileClosed(Bstr(file));
}

Status ComPluginHost::ShowHelp(std::int32_t topic) {
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    return FAILED(hr) ? hr : view->ShowHelp(topic);
}

Status ComPluginHost::FindViewWindow(std::u16string_view modelFile, std::u16string_view description,
                                     std::uint64_t& window) {
    // Zeroed first, so a failure leaves no stale handle behind.
    window = 0;
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    if (FAILED(hr))
        return hr;
    HWND found = nullptr;
    hr = view->FindViewWindow(Bstr(modelFile), Bstr(description), &found);
    if (FAILED(hr))
        return hr;
    window = reinterpret_cast<std::uintptr_t>(found);
    // A call that succeeds but finds no window becomes S_FALSE with window 0, so callers can tell
    // "not found" apart from an error.
    return found ? S_OK : S_FALSE;
}

// A diagram window is an MDI child: its parent is the frame's MDI client, which makes it the
// active child.
Status ComPluginHost::ActivateViewWindow(std::uint64_t window) {
    // The 64-bit value carries the handle as FindViewWindow produced it, through uintptr_t. A
    // handle that no longer names a window is rejected before any message is sent.
    HWND child = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    if (!IsWindow(child))
        return E_INVALIDARG;
    HWND client = GetParent(child);
    if (!client)
        return E_FAIL;
    // SendMessageW returns only after the MDI client has handled the activation. Its result is
    // ignored, so S_OK means only that the request was delivered.
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    return S_OK;
}

// A request, as the user's close would be: the window may still ask or refuse.
Status ComPluginHost::CloseViewWindow(std::uint64_t window) {
    HWND child = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    if (!IsWindow(child))
        return E_INVALIDARG;
    // WM_CLOSE is sent synchronously. S_OK says nothing about whether the window really closed.
    SendMessageW(child, WM_CLOSE, 0, 0);
    return S_OK;
}

Status ComPluginHost::CreateLibraryWithObject(std::u16string_view targetPath,
                                              std::u16string_view libraryPath,
                                              std::u16string_view sourceEntry,
                                              std::u16string_view objectEntry,
                                              std::u16string_view source,
                                              std::u16string& errorText) {
    // The error text comes back through a BSTR out-parameter and is taken even when hr failed. On
    // failure, errorText is meant to carry the host's explanation, and the HRESULT is returned as
    // is.
    errorText.clear();
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    if (FAILED(hr))
        return hr;
    BSTR text = nullptr;
    hr = view->CreateLibraryWithObject(Bstr(targetPath), Bstr(libraryPath), Bstr(sourceEntry),
                                       Bstr(objectEntry), Bstr(source), &text);
    TakeText(text, errorText);
    return hr;
}

Status ComPluginHost::CheckGridSheetSource(std::u16string_view source, std::u16string& errorText) {
    errorText.clear();
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    if (FAILED(hr))
        return hr;
    BSTR text = nullptr;
    hr = view->CheckGridSheetSource(Bstr(source), &text);
    // As in CreateLibraryWithObject, the text is kept whatever hr is, so a failed check can report
    // its reason.
    TakeText(text, errorText);
    return hr;
}

Status ComPluginHost::GetSourceControlStatus(std::u16string_view libraryPath,
                                             std::u16string_view entryPath,
                                             std::u16string_view entryName, std::int32_t& status) {
    status = 0;
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    if (FAILED(hr))
        return hr;
    LONG answer = 0;
    hr = view->GetSourceControlStatus(Bstr(libraryPath), Bstr(entryPath), Bstr(entryName), &answer);
    // Copied whether or not the call succeeded. Since answer starts at 0, the status stays 0
    // unless the view service wrote a value.
    status = answer;
    return hr;
}

Status ComPluginHost::GetLibraryListEntry(std::u16string_view libraryPath,
                                          std::u16string_view targetPath, std::u16string& entry) {
    entry.clear();
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    if (FAILED(hr))
        return hr;
    BSTR text = nullptr;
    hr = view->GetLibraryListEntry(Bstr(libraryPath), Bstr(targetPath), &text);
    TakeText(text, entry);
    // Unlike the error-text methods, a failure discards whatever text came back, so an entry is
    // only ever reported on success.
    if (FAILED(hr))
        entry.clear();
    return hr;
}

Status ComPluginHost::ExportLibrary(std::u16string_view targetPath, std::u16string_view libraryPath,
                                    std::u16string_view folder) {
    ComPtr<IKFPViewService> view;
    HRESULT hr = ViewService(view);
    return FAILED(hr) ? hr : view->ExportLibrary(Bstr(targetPath), Bstr(libraryPath), Bstr(folder));
}

Status ComPluginHost::ShowMessage(std::u16string_view text, std::int32_t style,
                                  std::int32_t& result) {
    // The message box is a second interface of the shell service, looked up by its own IID rather
    // than through the view service. result is 0 until the box answers.
    result = 0;
    ComPtr<IKFPMessageBox> box;
    HRESULT hr = QueryHostService(HostService::Shell, IID_IKFPMessageBox, box.PutVoid());
    if (FAILED(hr))
        return hr;
    LONG answer = 0;
    hr = box->ShowMessage(Bstr(text), style, &answer);
    result = answer;
    return hr;
}

Status ComPluginHost::SetStatusText(std::u16string_view text, std::int32_t pane) {
    ComPtr<IKFPStatusText> status;
    HRESULT hr = QueryHostService(HostService::Shell, IID_IKFPStatusText, status.PutVoid());
    return FAILED(hr) ? hr : status->SetStatusText(Bstr(text), pane);
}

// The plug-out class in process, asked for its own interface, then driven through its
// dispatch interface.
Status ComPluginHost::CreatePlugout(automation::ObjectRef& plugout) {
    // The plug-out is created in this process from the tool contract's CLSID and interface id
    // strings. Both must parse before anything is created.
    plugout.reset();
    CLSID clsid{};
    IID iid{};
    HRESULT hr = GuidOf(automation::kPlugoutClsid, clsid);
    if (SUCCEEDED(hr))
        hr = GuidOf(automation::kPlugoutIid, iid);
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> object;
    // CoCreateInstance asks for the plug-out's own interface rather than IDispatch. It needs COM
    // to be initialized on the calling thread.
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.PutVoid());
    if (FAILED(hr))
        return hr;
    ComPtr<IDispatch> dispatch;
    // The dispatch interface is what automation::FromDispatch wraps. An object without one fails
    // here with the QueryInterface result.
    hr = object.As(IID_IDispatch, dispatch);
    if (FAILED(hr))
        return hr;
    plugout = automation::FromDispatch(dispatch.Get());
    // A null reference from FromDispatch becomes E_FAIL, so S_OK always comes with a usable
    // plug-out.
    return plugout ? S_OK : E_FAIL;
}

} // namespace kf::model
