// The new model's build: every step works on the object the previous one gave, so a step the
// tool answers with nothing ends the build where it stands.
#include "kf/automation/toolcontract.h"
#include "kf/model/editing/editing.h"
#include "kf/support/namerule.h"
#include "members.h"

namespace kf::model::editing {

using automation::Call;
using automation::Get;
using automation::Put;
using automation::Value;

namespace {

void Name(const ObjectRef& object, std::u16string_view name) {
    Put(object, u"Name", Value(std::u16string(name)));
    Put(object, u"Code", Value(support::DeriveCode(name)));
}

} // namespace

ObjectRef BuildNewModel(const ObjectRef& application, const NewModelNames& names) {
    const ObjectRef model =
        Call(application, u"CreateModel",
             {Value(automation::kModelClass), Value(u"|Language=Kestrelforge|Diagram=ClassDiagram"),
              Value(std::int32_t(1))})
            .AsObject();
    if (!model)
        return nullptr;
    Name(model, names.model);

    const ObjectRef modelDiagram = Get(model, u"DefaultDiagram").AsObject();
    if (!modelDiagram)
        return model;
    const ObjectRef package = Call(modelDiagram, u"ConvertToPackage").AsObject();
    if (!package)
        return model;
    Name(package, names.package);

    const ObjectRef cls = Call(package, u"CreateObject",
                               {Value(automation::kClassClass), Value(u""), Value(std::int32_t(-1)),
                                Value(std::int32_t(1))})
                              .AsObject();
    if (!cls)
        return model;
    Name(cls, names.application);
    Put(cls, u"Stereotype", Value(u"application"));

    const std::u16string code = support::DeriveCode(names.application);
    detail::AddAttribute(cls, u"appname", u"string", u"\"" + code + u"\"");

    Call(modelDiagram, u"AttachObject", {Value(package)});
    const ObjectRef packageDiagram = Get(package, u"DefaultDiagram").AsObject();
    if (!packageDiagram)
        return model;
    Call(packageDiagram, u"AttachObject", {Value(cls)});
    Call(model, u"Save", {Value(names.file)});
    Call(packageDiagram, u"OpenView");
    return model;
}

} // namespace kf::model::editing
