// The tool's request to show one of its views inside the IDE: the plug-in only names the view
// in an open location; the IDE's framework opens (or finds) the editor and hands the view
// object back to it.
#include "edge.h"
#include "kf/automation/toolcontract.h"
#include "kf/model/location.h"
#include "kf/model/service.h"

namespace kf::model {
namespace {

using automation::Call;
using automation::Get;
using automation::Value;

constexpr std::int32_t kNotScriptLanguageText = 40407;
constexpr std::u16string_view kScriptLanguage = u"Kestrelforge";
// "<Model>": the place of an object at the model's top level; what follows it is the path
// of packages below the model.
constexpr std::size_t kModelPlaceLength = 7;

} // namespace

ViewObjectInterface ViewObjectInterfaceByMembers(const ObjectRef& view) {
    if (!view)
        return ViewObjectInterface::None;
    if (view->HasMember(u"IsKindOf"))
        return ViewObjectInterface::BaseObject;
    if (view->HasMember(u"Model"))
        return ViewObjectInterface::Report;
    return ViewObjectInterface::None;
}

Status Service::OnViewOpen(const ObjectRef& view, ViewObjectInterface answers,
                           std::uint64_t pointer) {
    if (const Status active = CheckActive(); active != automation::kOk)
        return active;
    if (!view || answers == ViewObjectInterface::None)
        return automation::kFail;
    return AtEdge(*this, [&]() -> Status {
        if (answers == ViewObjectInterface::BaseObject &&
            !Call(view, u"IsKindOf", {Value(automation::kDiagramClass)}).AsBool())
            return automation::kFail;
        const ObjectRef model = Get(view, u"Model").AsObject();
        if (answers == ViewObjectInterface::BaseObject) {
            const ObjectRef language = Get(model, u"ObjectLanguage").AsObject();
            if (Get(language, u"Name").AsString() != kScriptLanguage) {
                ShowMessage(kNotScriptLanguageText);
                return automation::kOk;
            }
        }
        const std::u16string file = Get(model, u"FileName").AsString();
        if (file.empty())
            return automation::kFail;
        const std::u16string place = Get(view, u"ObjectLocation").AsString();
        std::u16string entry = Get(model, u"Name").AsString();
        if (place.size() > kModelPlaceLength)
            entry += place.substr(kModelPlaceLength);
        entry += u", ";
        entry += Get(view, u"Name").AsString();
        return host_.OpenLocation(OpenViewLocation(file, entry, pointer));
    });
}

} // namespace kf::model
