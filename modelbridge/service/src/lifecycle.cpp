#include "kf/model/service.h"

namespace kf::model {

using automation::kNotImpl;

Service::Service(PluginHost& host, CallbackFactory& callbacks)
    : host_(host), callbacks_(callbacks) {}
Service::~Service() = default;

Status Service::SetSite(std::shared_ptr<void>) {
    return kNotImpl;
}
Status Service::GetSite(std::shared_ptr<void>&) const {
    return kNotImpl;
}
Status Service::GetPlugout(ObjectRef&) {
    return kNotImpl;
}
Status Service::Initialize() {
    return kNotImpl;
}
Status Service::Terminate() {
    return kNotImpl;
}
Status Service::GetName(std::u16string&) {
    return kNotImpl;
}
void Service::Connect() {}

ToolVersion ParseToolVersion(std::u16string_view) {
    return {};
}
bool IsSupportedTool(ToolVersion) {
    return false;
}

} // namespace kf::model
