// The tool's view interface (its identifier is in toolcontract.h) as COM sees it, for the
// tool stand-in that serves it and the plug-in that calls it.
#pragma once

#include <windows.h>

#include <objbase.h>

#include "kf/automation/toolcontract.h"

namespace kf::automation {

struct IToolView : IUnknown {
    // The view's kind: 0 browser, 1 output, 2 result list.
    virtual HRESULT STDMETHODCALLTYPE GetKind(LONG* kind) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetViewWindow(HWND* window) = 0;
    // Redraws the view from the tool's state.
    virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInnerView(IUnknown** view) = 0;
};

// The interface's identifier, read once from its text.
inline const IID& ToolViewIid() {
    static const IID iid = [] {
        IID id{};
        IIDFromString(reinterpret_cast<LPCOLESTR>(kToolViewIid.data()), &id);
        return id;
    }();
    return iid;
}

} // namespace kf::automation
