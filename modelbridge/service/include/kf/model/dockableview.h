// The IDE's dockable panes that show the modelling tool's browser, result list and output:
// what identifies each, and what a pane's control asks of the service over its life. The COM
// control is the Windows edge over this; the rules are tested here without windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "kf/model/service.h"

namespace kf::model {

enum class DockableKind { Browser, ResultList, Output };

struct DockableViewInfo {
    std::int32_t viewId;   // the id the view is registered under
    std::int32_t nameText; // string ids of the view's name and caption
    std::int32_t captionText;
    std::u16string_view toolView; // the Application property that gives the tool's object
};
const DockableViewInfo& DockableViewOf(DockableKind kind);

// Commands that arrive at a pane's control window.
inline constexpr std::int32_t kNewModelCommand = 30002;
inline constexpr std::int32_t kCheckModelCommand = 10006;

// What one pane's control does with the service. The service is looked up on each use, so a
// control that outlives the plug-in service does nothing.
class DockableViewLife {
public:
    using ServiceLookup = std::function<Service*()>;

    DockableViewLife(DockableKind kind, ServiceLookup service);
    // A control destroyed without Close closes here.
    ~DockableViewLife();
    DockableViewLife(const DockableViewLife&) = delete;
    DockableViewLife& operator=(const DockableViewLife&) = delete;

    DockableKind Kind() const { return kind_; }

    // The control is in place with its window. The browser reopens the remembered models, on
    // the first activation only: a later one (the pane shown again) must not close the
    // workspace the user has been working in.
    Status Activated();
    // The tool's object the pane hosts; kFail without a connected tool or object.
    Status HostedObject(ObjectRef& object);
    // A command sent to the control's window: the browser's New Model and Check Model;
    // anything else kFalse.
    Status Command(std::int32_t command);
    // The control closes: the browser remembers the workspace's models, once, while the tool
    // is still connected.
    Status Closed();

private:
    // The service while it still drives a connected tool; else null.
    Service* ConnectedService() const;

    DockableKind kind_;
    ServiceLookup service_;
    bool activated_ = false;
    bool closed_ = false;
};

} // namespace kf::model
