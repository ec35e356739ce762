// A plug-in module for kfhost's own tests: it answers the host's calls trivially and uses a
// few of the host's services on the way, so a run shows that the module was loaded, that its
// calls reach the in-memory host and that the tool's plug-out reaches it.
#include "kf/automation/hostcontract.h"

namespace {

using namespace kf::automation;

const std::u16string kMainMenu = u"{4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}";
const std::u16string kTargetMenu = u"{4D7E0103-AE48-48AC-AEDF-B84887CE5CE8}";

class TestPlugin final : public PluginEntry {
public:
    explicit TestPlugin(PluginHost& host) : host_(host) {}

    Status SetSite(std::shared_ptr<void> site) override {
        if (!site)
            return kInvalidArg;
        if (site_)
            return kUnexpected;
        site_ = std::move(site);
        return kOk;
    }
    Status Initialize() override {
        std::uint64_t window = 0;
        host_.MainWindow(window);
        std::unique_ptr<HostSettingsKey> key;
        std::int32_t autoSync = 0;
        if (Succeeded(host_.OpenSettingsKey(u"KFPlugins\\Draftora 10", key)))
            key->ReadDword(u"AutoSync", autoSync);
        return kOk;
    }
    Status Terminate() override { return kOk; }
    Status GetName(std::u16string& name) override {
        name = u"Test module";
        return kOk;
    }
    // The main menu is handed over; a context menu is registered and dropped.
    Status GetMainMenu() override { return Register(kMainMenu, true); }
    Status GetContextMenu(std::u16string_view) override { return Register(kTargetMenu, false); }
    // Shows the tool's version, read from a plug-out the host made.
    Status InvokeCommand(std::int32_t, std::u16string_view) override {
        ObjectRef plugout;
        Status s = host_.CreatePlugout(plugout);
        if (Failed(s))
            return s;
        std::int32_t answer = 0;
        return host_.ShowMessage(u"version " + Get(plugout, u"Version").AsString(), 0, answer);
    }
    Status QueryCommandState(std::u16string_view, std::int32_t, std::uint8_t& state) override {
        state = 2;
        return kOk;
    }
    Status RebuildCommands() override { return kNotImpl; }
    Status Notify(std::int32_t, std::u16string_view) override { return kFalse; }
    Status CallMethod(std::u16string_view method, std::span<const std::u16string>) override {
        return method == u"GetPlugout" ? kOk : kInvalidArg;
    }

private:
    Status Register(const std::u16string& menuId, bool handOver) {
        std::unique_ptr<HostMenuService> service;
        Status s = host_.CreateMenuService(service);
        if (Failed(s))
            return s;
        PluginMenu menu{10100, {{0, u"Test", {{30011, u"Item", {}}}}}, {}};
        s = service->RegisterMenu(menu, menuId);
        return Succeeded(s) && handOver ? service->Detach() : s;
    }

    PluginHost& host_;
    std::shared_ptr<void> site_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) PluginEntry* KFCreatePlugin(PluginHost* host) {
    return host ? new TestPlugin(*host) : nullptr;
}
