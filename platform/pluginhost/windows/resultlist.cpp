// The shell service's result list: every call recorded, nothing shown.
#include "KFGenericPlugin.h"
#include "host.h"
#include "kf/automation/comobject.h"

namespace kf::pluginhost {
using kf::automation::ComObject;
using kf::automation::Text;

namespace {

// Keeps no entries of its own: each method hands its BSTR arguments, converted by Text, to the
// matching Services() result call and returns S_OK whatever that call does.
class ResultList final : public ComObject<IKFPResultList> {
public:
    // name_ is passed on only by Begin, so every list that is begun is reported under the name it
    // was created with.
    explicit ResultList(std::u16string name) : name_(std::move(name)) {}
    STDMETHODIMP Begin(BSTR title, BSTR file) override {
        Services().ResultBegin(name_, Text(title), Text(file));
        return S_OK;
    }
    STDMETHODIMP SetSummary(BSTR title, BSTR text) override {
        Services().ResultSummary(Text(title), Text(text));
        return S_OK;
    }
    STDMETHODIMP AddItem(BSTR text, BSTR link) override {
        Services().ResultItem(Text(text), Text(link));
        return S_OK;
    }
    STDMETHODIMP Show() override {
        Services().ResultShow();
        return S_OK;
    }
    STDMETHODIMP End() override {
        Services().ResultEnd();
        return S_OK;
    }

private:
    // Only IID_IKFPResultList is answered here; any other identity is left to ComObject.
    void* Cast(REFIID iid) override {
        return iid == IID_IKFPResultList ? static_cast<IKFPResultList*>(this) : nullptr;
    }
    std::u16string name_;
};

} // namespace

// Returned through the IKFPResultList base, so the caller receives the reference the object is
// made with and must release it.
IUnknown* NewResultList(std::u16string name) {
    return static_cast<IKFPResultList*>(new ResultList(std::move(name)));
}

} // namespace kf::pluginhost
