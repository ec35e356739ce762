// The tool's status bar callback, which the COM object and the in-memory one both forward to.
#include "kf/model/service.h"

namespace kf::model {

Status Service::SetStatusText(std::u16string_view text) {
    return host_.SetStatusText(text, 0);
}

} // namespace kf::model
