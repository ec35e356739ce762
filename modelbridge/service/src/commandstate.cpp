#include "kf/model/service.h"

namespace kf::model {

using automation::kNotImpl;

Status Service::QueryCommandState(std::u16string_view, std::int32_t, std::uint8_t&) {
    return kNotImpl;
}
Status Service::RebuildCommands() {
    return kNotImpl;
}

} // namespace kf::model
