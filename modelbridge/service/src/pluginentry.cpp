/*
 * Makes the plug-in entry that the host calls. ServiceEntry owns a MemoryCallbacks and a Service
 * built over it, and forwards each entry call to the Service unchanged. CallMethod is the
 * exception: it matches a method name and argument count, then turns the string arguments into a
 * typed Service call. Number is the one conversion it needs, used for NewModel's kind. Member
 * order and the constructor and destructor together make sure the callbacks exist before the
 * Service and lose their service pointer before it is destroyed.
 */
#include "kf/model/pluginentry.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "kf/automation/names.h"
#include "kf/model/memorycallbacks.h"
#include "kf/model/service.h"

namespace kf::model {
namespace {

using automation::kInvalidArg;

// A whole decimal number with an optional "-", as a script caller passes a long.
std::optional<std::int32_t> Number(std::u16string_view text) {
    // Only one leading '-' is stripped, so "--5" fails on the second '-' in the digit loop.
    const bool negative = !text.empty() && text.front() == u'-';
    if (negative)
        text.remove_prefix(1);
    // At most 10 digits are accepted, which covers every int32 and keeps n far below int64
    // overflow.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::int64_t n = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    n = negative ? -n : n;
    // After the sign is applied, "-2147483648" fits but "2147483648" is rejected.
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

class ServiceEntry final : public automation::PluginEntry {
public:
    // callbacks_ is declared first, so it is already constructed when service_ takes a reference
    // to it. Attach then gives the callback objects their service.
    explicit ServiceEntry(PluginHost& host) : service_(host, callbacks_) {
        callbacks_.Attach(&service_);
    }
    // Runs before service_ is destroyed, so callback objects the host still holds stop reaching
    // it.
    ~ServiceEntry() override { callbacks_.Attach(nullptr); }

    Status SetSite(std::shared_ptr<void> site) override { return service_.SetSite(site); }
    Status Initialize() override { return service_.Initialize(); }
    Status Terminate() override { return service_.Terminate(); }
    Status GetName(std::u16string& name) override { return service_.GetName(name); }
    // The host holds the menus once they are handed over; the set itself is not kept.
    Status GetMainMenu() override {
        // The set is dropped on return because the host already owns the menus.
        std::unique_ptr<automation::HostMenuService> set;
        return service_.GetMainMenu(set);
    }
    Status GetContextMenu(std::u16string_view menuName) override {
        std::unique_ptr<automation::HostMenuService> set;
        return service_.GetContextMenu(menuName, set);
    }
    Status InvokeCommand(std::int32_t commandId, std::u16string_view location) override {
        return service_.InvokeCommand(commandId, location);
    }
    Status QueryCommandState(std::u16string_view menuId, std::int32_t commandId,
                             std::uint8_t& state) override {
        return service_.QueryCommandState(menuId, commandId, state);
    }
    Status RebuildCommands() override { return service_.RebuildCommands(); }
    Status Notify(std::int32_t kind, std::u16string_view location) override {
        return service_.Notify(kind, location);
    }
    Status CallMethod(std::u16string_view method, std::span<const std::u16string> args) override;

private:
    MemoryCallbacks callbacks_; // before the service, which is made over it
    Service service_;
};

Status ServiceEntry::CallMethod(std::u16string_view method, std::span<const std::u16string> args) {
    // The name matches without regard to case, but the count must be exact. For example,
    // "opendiagram" with two arguments matches, while three arguments falls through to
    // kInvalidArg.
    const auto is = [&](std::u16string_view name, std::size_t count) {
        return automation::EqualsNoCase(method, name) && args.size() == count;
    };
    if (is(u"ReverseEngineer", 1))
        return service_.ReverseEngineer(args[0]);
    if (is(u"OpenDiagram", 2))
        return service_.OpenDiagram(args[0], args[1], nullptr);
    if (is(u"FindInDiagram", 3))
        return service_.FindInDiagram(args[0], args[1], args[2]);
    if (is(u"NewModel", 1)) {
        const auto kind = Number(args[0]);
        // Text that is not a whole number never reaches the Service.
        return kind ? service_.NewModel(*kind) : kInvalidArg;
    }
    if (is(u"CodeGeneration", 0))
        return service_.CodeGeneration();
    if (is(u"CheckModel", 0))
        return service_.CheckModel();
    if (is(u"KFCheckModel", 0))
        return service_.KFCheckModel();
    if (is(u"GetPlugout", 0)) {
        ObjectRef plugout;
        // The plugout is fetched only for its status and then discarded.
        return service_.GetPlugout(plugout);
    }
    if (is(u"RebuildCommands", 0))
        return service_.RebuildCommands();
    return kInvalidArg;
}

} // namespace

// The entry holds a reference to host, so the host must outlive it.
std::unique_ptr<automation::PluginEntry> MakePluginEntry(automation::PluginHost& host) {
    return std::make_unique<ServiceEntry>(host);
}

} // namespace kf::model
