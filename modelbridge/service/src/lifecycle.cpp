// Start and stop of the plug-in service: the site, the tool's plug-out, the version check,
// the connection of the tool to the IDE's main window, the sinks on the tool's adapters and
// the XML parser library.
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <limits>

#include "edge.h"
#include "kf/model/resources.h"
#include "kf/model/service.h"

namespace kf::model {

using automation::Call;
using automation::Get;
using automation::kFail;
using automation::kInvalidArg;
using automation::kNoInterface;
using automation::kOk;
using automation::kUnexpected;
using automation::Put;
using automation::Value;

namespace {

// The value of the decimal digits `text` starts with, 0 when it starts with none; too many
// digits give the largest value rather than a wrapped one.
std::int32_t LeadingNumber(std::u16string_view text) {
    std::int64_t n = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c - u'0');
        if (n > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(n);
}

// The null object the tool's Connect takes for the slots the IDE does not fill.
Value NoObject() {
    return Value(automation::ObjectRef());
}

} // namespace

ToolVersion ParseToolVersion(std::u16string_view version) {
    const std::size_t first = version.find(u'.');
    if (first == std::u16string_view::npos)
        return {LeadingNumber(version), 0};
    return {LeadingNumber(version.substr(0, first)),
            LeadingNumber(version.substr(version.rfind(u'.') + 1))};
}

bool IsSupportedTool(ToolVersion version) {
    return version.major > 10 || (version.major == 10 && version.build >= 1049);
}

Service::Service(PluginHost& host, CallbackFactory& callbacks)
    : host_(host), callbacks_(callbacks) {}

Service::~Service() {
    // A service released without a stop still balances its start of the parser library.
    if (xmlStarted_)
        xercesc::XMLPlatformUtils::Terminate();
}

Status Service::SetSite(std::shared_ptr<void> site) {
    if (!site)
        return kInvalidArg;
    if (site_)
        return kUnexpected;
    site_ = std::move(site);
    return kOk;
}

Status Service::GetSite(std::shared_ptr<void>& site) const {
    if (!site_)
        return kUnexpected;
    site = site_;
    return kOk;
}

Status Service::GetPlugout(ObjectRef& plugout) {
    if (!plugout_) {
        ObjectRef created;
        const Status status = host_.CreatePlugout(created);
        if (automation::Failed(status))
            return status;
        if (!created)
            return kFail;
        plugout_ = std::move(created);
    }
    plugout = plugout_;
    return kOk;
}

Status Service::Initialize() {
    if (terminated_)
        return kUnexpected;
    ObjectRef plugout;
    if (const Status status = GetPlugout(plugout); automation::Failed(status))
        return status;

    Status result = kOk;
    const Status attached = AtEdge(*this, [&]() -> Status {
        version_ = ParseToolVersion(Get(plugout, u"Version").AsString());
        if (!IsSupportedTool(version_))
            return kNoInterface;
        active_ = true;

        Connect();

        if (!application_) {
            application_ = Get(plugout, u"Application").AsObject();
            const ObjectRef client = Get(application_, u"ExternalClientAdapter").AsObject();
            if (client) {
                ObjectRef sink;
                if (automation::Succeeded(callbacks_.Create(Callback::WorkspaceEventSink, sink))) {
                    eventSinkAdapter_ = Get(client, u"ExternalEventSinkAdapter").AsObject();
                    Put(eventSinkAdapter_, u"WorkspaceEventSink", Value(sink));
                }
                ObjectRef layoutManager;
                result = callbacks_.Create(Callback::LayoutManager, layoutManager);
                if (automation::Succeeded(result)) {
                    layoutAdapter_ = Get(client, u"ExternalLayoutManagerAdapter").AsObject();
                    Put(layoutAdapter_, u"LayoutManager", Value(layoutManager));
                }
            }
        }
        return kOk;
    });
    if (!active_)
        return automation::Failed(attached) ? attached : kNoInterface;

    // The command map's refresh parses the tool's menus with the parser library, so it is
    // started for an accepted tool even when attaching the sinks failed above.
    if (!xmlStarted_) {
        try {
            xercesc::XMLPlatformUtils::Initialize();
            xmlStarted_ = true;
        } catch (const xercesc::XMLException&) {
            return kFail;
        }
    }
    return automation::Failed(attached) ? attached : result;
}

void Service::Connect() {
    if (connected_ || !plugout_)
        return;
    std::uint64_t window = 0;
    if (automation::Failed(host_.MainWindow(window)) || window == 0)
        return; // tried again on the next call that connects
    ObjectRef callback;
    ObjectRef statusBar;
    callbacks_.Create(Callback::ShellCallBack, callback);
    callbacks_.Create(Callback::ShellStatusBar, statusBar);
    // Window handles carry 32 significant bits; the tool takes the handle as a long.
    const auto handle = static_cast<std::int32_t>(static_cast<std::uint32_t>(window));
    // Connected whatever the tool answers, so it is never asked twice; a failure is shown
    // and the caller goes on (a start still attaches its sinks).
    connected_ = true;
    AtEdge(*this, [&] {
        Call(plugout_, u"Connect",
             {Value(callback), Value(handle), Value(std::int32_t{139}), Value(statusBar),
              NoObject(), NoObject()});
        return kOk;
    });
}

Status Service::Terminate() {
    if (xmlStarted_) {
        xercesc::XMLPlatformUtils::Terminate();
        xmlStarted_ = false;
    }
    // Each step runs even when an earlier one failed, so the tool lets go of every sink.
    AtEdge(*this, [&] {
        Put(eventSinkAdapter_, u"WorkspaceEventSink", NoObject());
        return kOk;
    });
    eventSinkAdapter_.reset();
    AtEdge(*this, [&] {
        Put(layoutAdapter_, u"LayoutManager", NoObject());
        return kOk;
    });
    layoutAdapter_.reset();
    application_.reset();
    if (plugout_) {
        AtEdge(*this, [&] {
            // A tool without Disconnect is told to let go by a Connect with nothing.
            if (plugout_->HasMember(u"Disconnect"))
                Call(plugout_, u"Disconnect");
            else
                Call(plugout_, u"Connect",
                     {NoObject(), Value(std::int32_t{0}), Value(std::int32_t{0}), NoObject(),
                      NoObject(), NoObject()});
            return kOk;
        });
        plugout_.reset();
    }
    active_ = false;
    terminated_ = true;
    connected_ = false;
    return kOk;
}

Status Service::GetName(std::u16string& name) {
    name = Text(40000);
    return kOk;
}

} // namespace kf::model
