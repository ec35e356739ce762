#include "kf/model/service.h"

namespace kf::model {

using automation::kNotImpl;

Status Service::Notify(std::int32_t, std::u16string_view) {
    return kNotImpl;
}
Status Service::OnCloseModel(const ObjectRef&) {
    return kNotImpl;
}
Status Service::RememberWorkspaceModels() {
    return kNotImpl;
}
Status Service::ReopenWorkspaceModels() {
    return kNotImpl;
}
std::int32_t Service::ReadDwordSetting(std::u16string_view) {
    return 0;
}

} // namespace kf::model
