/*
 * Tells which of the tool's two view interfaces an object answers, asking QueryInterface with IIDs
 * parsed once from the tool's published text; the base object interface is tried before the report
 * interface.
 */
#include "viewobject.h"

#include <string>

#include "comptr.h"
#include "kf/automation/toolcontract.h"

namespace kf::model {
namespace {

IID IidOf(std::u16string_view text) {
    const std::wstring wide(text.begin(), text.end());
    IID id{};
    IIDFromString(wide.c_str(), &id);
    return id;
}

// Counts as answered only when the call succeeds and yields a non-null pointer, which the ComPtr
// then releases.
bool Answers(IUnknown* object, const IID& iid) {
    ComPtr<IUnknown> answer;
    return SUCCEEDED(object->QueryInterface(iid, answer.PutVoid())) && answer;
}

} // namespace

ViewObjectInterface AnsweredViewInterface(IUnknown* object) {
    static const IID kBaseObject = IidOf(automation::kToolBaseObjectIid);
    static const IID kReport = IidOf(automation::kToolReportIid);
    if (!object)
        return ViewObjectInterface::None;
    if (Answers(object, kBaseObject))
        return ViewObjectInterface::BaseObject;
    if (Answers(object, kReport))
        return ViewObjectInterface::Report;
    return ViewObjectInterface::None;
}

} // namespace kf::model
