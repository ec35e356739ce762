// View factories: one class per view kind, telling the host how to make the view. The host's
// generic view object makes and embeds the control whose class a factory names.
#include "classes.h"
#include "comedge.h"
#include "comobject.h"
#include "comptr.h"
#include "hostprovider.h"
#include "interfaces.h"
#include "kf/model/editorview.h"
#include "kf/model/resources.h"

namespace kf::model {
namespace {

// The host framework's generic view class (pluginhost.dll).
const CLSID CLSID_KFPGenericView = {
    0x7c3e0006, 0xbb5e, 0x4d2b, {0xad, 0xc1, 0x6d, 0x35, 0x3a, 0xe4, 0xf1, 0x7d}};

template <int Kind> class ViewFactory final : public ComObject<IKFPViewFactory> {
public:
    using ComObject::ComObject;
    static constexpr bool kEditor = Kind == kOomView || Kind == kPdmView;

    // An editor opens a document, a dockable pane has none. A failed initialisation gives
    // no view: the caller of a failing call releases nothing, so the object would be lost.
    STDMETHODIMP CreateView(IUnknown* site, IUnknown* document, IUnknown** view) override {
        if (!view)
            return E_POINTER;
        *view = nullptr;
        if (kEditor && !document)
            return E_POINTER;
        if (!kEditor && document)
            return E_INVALIDARG;
        return Guarded([&] {
            ComPtr<IKFPView> created;
            HRESULT hr = CoCreateInstance(CLSID_KFPGenericView, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IKFPView, created.PutVoid());
            if (FAILED(hr))
                return hr;
            ComPtr<IKFPViewInit> init;
            hr = created.As(IID_IKFPViewInit, init);
            if (FAILED(hr))
                return hr;
            wchar_t clsid[40] = {};
            if (!StringFromGUID2(ControlClassId(Kind), clsid, 40))
                return E_FAIL;
            hr = init->InitializeView(site, document,
                                      Bstr(reinterpret_cast<const char16_t*>(clsid)), 0);
            if (FAILED(hr))
                return hr;
            *view = created.Detach();
            return hr;
        });
    }
    // An editor opens a document whose extension is one of the file types registered for its
    // view name; a dockable pane opens none.
    STDMETHODIMP CanOpen(IUnknown* document) override {
        if constexpr (!kEditor) {
            return S_FALSE;
        } else {
            if (!document)
                return E_POINTER;
            return Guarded([&]() -> HRESULT {
                ComPtr<IKFPDocument> opened;
                HRESULT hr = document->QueryInterface(IID_IKFPDocument, opened.PutVoid());
                if (FAILED(hr))
                    return hr;
                ComPtr<IKFPFileTypeService> types;
                hr = QueryHostService(HostService::FileTypes, IID_IKFPFileTypeService,
                                      types.PutVoid());
                if (FAILED(hr))
                    return hr;
                ComPtr<IKFPExtensionService> extensions;
                hr = QueryHostService(HostService::Extensions, IID_IKFPExtensionService,
                                      extensions.PutVoid());
                if (FAILED(hr))
                    return hr;
                const auto kind =
                    Kind == kOomView ? EditorViewKind::ObjectModel : EditorViewKind::PhysicalModel;
                BSTR typeText = nullptr;
                hr = types->GetViewFileTypes(Bstr(Text(EditorViewOf(kind).nameText)), &typeText);
                std::u16string typeList;
                TakeText(typeText, typeList);
                if (FAILED(hr))
                    return hr;
                BSTR fileText = nullptr;
                hr = opened->GetDocumentFileName(&fileText);
                std::u16string file;
                TakeText(fileText, file);
                if (FAILED(hr))
                    return hr;
                const bool opens = EditorOpensFile(typeList, file, [&](std::u16string_view type) {
                    BSTR listed = nullptr;
                    const HRESULT asked = extensions->GetTypeExtensions(Bstr(type), &listed);
                    std::u16string list;
                    TakeText(listed, list);
                    return SUCCEEDED(asked) ? list : std::u16string();
                });
                return opens ? S_OK : S_FALSE;
            });
        }
    }
};

} // namespace

template <int Kind> HRESULT CreateViewFactory(IUnknown* o, REFIID i, void** p) {
    return CreateObject<ViewFactory<Kind>>(o, i, p);
}

template HRESULT CreateViewFactory<kOomView>(IUnknown*, REFIID, void**);
template HRESULT CreateViewFactory<kPdmView>(IUnknown*, REFIID, void**);
template HRESULT CreateViewFactory<kModelView>(IUnknown*, REFIID, void**);
template HRESULT CreateViewFactory<kResultListView>(IUnknown*, REFIID, void**);
template HRESULT CreateViewFactory<kOutputView>(IUnknown*, REFIID, void**);

} // namespace kf::model
