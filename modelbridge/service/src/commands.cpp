#include "kf/model/service.h"

namespace kf::model {

using automation::kNotImpl;

Status Service::InvokeCommand(std::int32_t, std::u16string_view) {
    return kNotImpl;
}
Status Service::ReverseEngineer(std::u16string_view) {
    return kNotImpl;
}
Status Service::OpenDiagram(std::u16string_view, std::u16string_view, ObjectRef*) {
    return kNotImpl;
}
Status Service::FindInDiagram(std::u16string_view, std::u16string_view, std::u16string_view) {
    return kNotImpl;
}
Status Service::NewModel(std::int32_t) {
    return kNotImpl;
}
Status Service::CodeGeneration() {
    return kNotImpl;
}
Status Service::CheckModel() {
    return kNotImpl;
}
Status Service::KFCheckModel() {
    return kNotImpl;
}
Status Service::ShowMessage(std::int32_t, std::int32_t) {
    return kNotImpl;
}
Status Service::ShowText(std::u16string_view, std::int32_t) {
    return kNotImpl;
}

} // namespace kf::model
