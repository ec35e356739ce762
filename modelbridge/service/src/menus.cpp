#include "kf/model/service.h"

namespace kf::model {

using automation::kNotImpl;

Status Service::GetMainMenu(std::unique_ptr<automation::HostMenuService>&) {
    return kNotImpl;
}
Status Service::GetContextMenu(std::u16string_view, std::unique_ptr<automation::HostMenuService>&) {
    return kNotImpl;
}

} // namespace kf::model
