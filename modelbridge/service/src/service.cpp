/*
 * A constructor that stores references to the host and callback factory, and Service bodies that
 * do no work. The listed members answer kNotImpl, ReadDwordSetting answers 0, Connect does
 * nothing, ParseToolVersion gives a default-constructed ToolVersion, and IsSupportedTool answers
 * false.
 */
#include "kf/model/service.h"

namespace kf::model {

using automation::kNotImpl;

// Only references are kept, so host and callbacks must outlive the Service. ServiceEntry arranges
// this through its member order.
Service::Service(PluginHost& host, CallbackFactory& callbacks)
    : host_(host), callbacks_(callbacks) {}
Service::~Service() = default;

Status Service::SetSite(std::shared_ptr<void>) {
    // ServiceEntry forwards this status to the host unchanged.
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
Status Service::GetMainMenu(std::unique_ptr<automation::HostMenuService>&) {
    return kNotImpl;
}
Status Service::GetContextMenu(std::u16string_view, std::unique_ptr<automation::HostMenuService>&) {
    return kNotImpl;
}
Status Service::InvokeCommand(std::int32_t, std::u16string_view) {
    return kNotImpl;
}
Status Service::QueryCommandState(std::u16string_view, std::int32_t, std::uint8_t&) {
    return kNotImpl;
}
Status Service::RebuildCommands() {
    return kNotImpl;
}
Status Service::Notify(std::int32_t, std::u16string_view) {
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
Status Service::OnCloseModel(const ObjectRef&) {
    return kNotImpl;
}
Status Service::RememberWorkspaceModels() {
    return kNotImpl;
}
Status Service::ReopenWorkspaceModels() {
    return kNotImpl;
}
Status Service::ShowMessage(std::int32_t, std::int32_t) {
    return kNotImpl;
}
Status Service::ShowText(std::u16string_view, std::int32_t) {
    return kNotImpl;
}
// Callers treat 0 as a setting that is off, as the menu and notification code do.
std::int32_t Service::ReadDwordSetting(std::u16string_view) {
    return 0;
}
void Service::Connect() {}

ToolVersion ParseToolVersion(std::u16string_view) {
    return {};
}
// Every version is refused, including the default one that ParseToolVersion gives.
bool IsSupportedTool(ToolVersion) {
    return false;
}

} // namespace kf::model
