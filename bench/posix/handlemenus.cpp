// Without menu handles the editor's set is measured through the portable description only.
#include "../handlemenus.h"

namespace kf::bench {

std::unique_ptr<HandleMenus> OpenHandleMenus(std::string&) {
    return nullptr;
}

} // namespace kf::bench
