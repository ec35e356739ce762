// The host's side of the plug-in contract in memory: the IDE framework's services as the
// plug-in calls them, over HostServices (its settings store is the plug-in's key), with the
// modelling tool's plug-out from a given source. It records the lines pluginhost.dll records
// for the same calls, so one scenario gives one transcript in both lanes.
#pragma once

#include <functional>

#include "kf/automation/hostcontract.h"
#include "kf/pluginhost/services.h"

namespace kf::pluginhost {

// The registry root's one key in memory: the plug-in's own, which registration creates.
inline constexpr std::u16string_view kPluginSettingsKey = u"KFPlugins\\Draftora 10";

// The main window the in-memory host hands out: a handle of no real window.
inline constexpr std::uint64_t kMemoryMainWindow = 0x10010;

class MemoryPluginHost final : public kf::automation::PluginHost {
public:
    // `plugout` makes the tool's plug-out (null: the tool cannot be had).
    MemoryPluginHost(HostServices& services, std::function<kf::automation::ObjectRef()> plugout);

    using Status = kf::automation::Status;
    Status MainWindow(std::uint64_t& window) override;
    Status OpenLocation(std::u16string_view location) override;
    Status OpenSettingsKey(std::u16string_view path,
                           std::unique_ptr<kf::automation::HostSettingsKey>& key) override;
    Status ToggleView(std::int32_t viewId) override;
    Status ViewWindow(std::int32_t viewId, kf::automation::ViewWindowState& state) override;
    Status NotifyFileClosed(std::u16string_view file) override;
    Status ShowHelp(std::int32_t topic) override;
    Status FindViewWindow(std::u16string_view modelFile, std::u16string_view description,
                          std::uint64_t& window) override;
    Status ActivateViewWindow(std::uint64_t window) override;
    Status CloseViewWindow(std::uint64_t window) override;
    Status CreateLibraryWithObject(std::u16string_view targetPath, std::u16string_view libraryPath,
                                   std::u16string_view sourceEntry, std::u16string_view objectEntry,
                                   std::u16string_view source, std::u16string& errorText) override;
    Status CheckGridSheetSource(std::u16string_view source, std::u16string& errorText) override;
    Status GetSourceControlStatus(std::u16string_view libraryPath, std::u16string_view entryPath,
                                  std::u16string_view entryName, std::int32_t& status) override;
    Status GetLibraryListEntry(std::u16string_view libraryPath, std::u16string_view targetPath,
                               std::u16string& entry) override;
    Status ExportLibrary(std::u16string_view targetPath, std::u16string_view libraryPath,
                         std::u16string_view folder) override;
    Status GetResultList(std::u16string_view name, std::u16string_view argument,
                         std::unique_ptr<kf::automation::HostResultList>& list) override;
    Status ShowMessage(std::u16string_view text, std::int32_t style, std::int32_t& result) override;
    Status SetStatusText(std::u16string_view text, std::int32_t pane) override;
    Status GetWorkspace(std::unique_ptr<kf::automation::HostWorkspace>& workspace) override;
    Status CreateMenuService(std::unique_ptr<kf::automation::HostMenuService>& service) override;
    Status CreatePlugout(kf::automation::ObjectRef& plugout) override;

private:
    HostServices& services_;
    std::function<kf::automation::ObjectRef()> plugout_;
};

// The menus of one registration as the host keeps them: a bar of pop-ups gives one menu
// per pop-up; anything else is one pop-up without caption.
std::vector<HostServices::MenuItem> HostMenus(const kf::automation::PluginMenu& menu);

} // namespace kf::pluginhost
