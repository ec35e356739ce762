// An editor's menus handed over through menu handles, as the plug-in's host edge hands them:
// real menus and bitmaps described from the plug-in module's strips and tables, registered
// with the host's own menu service over COM. Only where there are menu handles (Windows).
#pragma once

#include <memory>
#include <string>

#include "kf/automation/hostcontract.h"

namespace kf::bench {

class HandleMenus {
public:
    virtual ~HandleMenus() = default;
    // A new menu service of the host over menu handles; null when it cannot be made.
    virtual std::unique_ptr<automation::HostMenuService> Create() = 0;
    // Has the host free every menu handed over to it so far.
    virtual void FreeHandedOver() = 0;
};

// Null with `error` set where there are none (away from Windows: no error) or they cannot be
// had.
std::unique_ptr<HandleMenus> OpenHandleMenus(std::string& error);

} // namespace kf::bench
