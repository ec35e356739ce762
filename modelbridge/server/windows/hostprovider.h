// The IDE framework's services as the plug-in service calls them: the framework's service
// provider comes from pluginhost.dll's export (imported at load time, as the framework's
// plug-ins do), and every call looks its service up afresh and releases it afterwards.
#pragma once

#include <windows.h>

#include <servprov.h>

#include "kf/automation/hostcontract.h"

namespace kf::model {

// A fresh reference to the host's IServiceProvider; the caller releases it.
HRESULT HostServiceProvider(IServiceProvider** provider);

// The host services the plug-in looks up by service id; Plugin is the plug-in's own service
// as the framework registered it (its SRVCID); FileTypes and Extensions name the file types
// registered for a view and a type's extensions.
enum class HostService { View, Shell, Workspace, Plugin, FileTypes, Extensions };

// One lookup: QueryService of the service for interface `iid`; the caller releases it.
HRESULT QueryHostService(HostService service, REFIID iid, void** out);

// automation::PluginHost over the framework's COM services. `resources` is the module whose
// menu resources the menu service registers (the plug-in's own).
class ComPluginHost final : public automation::PluginHost {
public:
    explicit ComPluginHost(HINSTANCE resources) : resources_(resources) {}

    automation::Status MainWindow(std::uint64_t& window) override;
    automation::Status OpenLocation(std::u16string_view location) override;
    automation::Status OpenSettingsKey(std::u16string_view path,
                                       std::unique_ptr<automation::HostSettingsKey>& key) override;
    automation::Status ToggleView(std::int32_t viewId) override;
    automation::Status ViewWindow(std::int32_t viewId, automation::ViewWindowState& state) override;
    automation::Status NotifyFileClosed(std::u16string_view file) override;
    automation::Status ShowHelp(std::int32_t topic) override;
    automation::Status FindViewWindow(std::u16string_view modelFile,
                                      std::u16string_view description,
                                      std::uint64_t& window) override;
    automation::Status ActivateViewWindow(std::uint64_t window) override;
    automation::Status CloseViewWindow(std::uint64_t window) override;
    automation::Status
    CreateLibraryWithObject(std::u16string_view targetPath, std::u16string_view libraryPath,
                            std::u16string_view sourceEntry, std::u16string_view objectEntry,
                            std::u16string_view source, std::u16string& errorText) override;
    automation::Status CheckGridSheetSource(std::u16string_view source,
                                            std::u16string& errorText) override;
    automation::Status GetSourceControlStatus(std::u16string_view libraryPath,
                                              std::u16string_view entryPath,
                                              std::u16string_view entryName,
                                              std::int32_t& status) override;
    automation::Status GetLibraryListEntry(std::u16string_view libraryPath,
                                           std::u16string_view targetPath,
                                           std::u16string& entry) override;
    automation::Status ExportLibrary(std::u16string_view targetPath,
                                     std::u16string_view libraryPath,
                                     std::u16string_view folder) override;
    automation::Status GetResultList(std::u16string_view name, std::u16string_view argument,
                                     std::unique_ptr<automation::HostResultList>& list) override;
    automation::Status ShowMessage(std::u16string_view text, std::int32_t style,
                                   std::int32_t& result) override;
    automation::Status SetStatusText(std::u16string_view text, std::int32_t pane) override;
    automation::Status GetWorkspace(std::unique_ptr<automation::HostWorkspace>& workspace) override;
    automation::Status
    CreateMenuService(std::unique_ptr<automation::HostMenuService>& service) override;
    automation::Status CreatePlugout(automation::ObjectRef& plugout) override;

private:
    HINSTANCE resources_;
};

// The menu set interface (a new reference) of a menu service that ComPluginHost made, for
// the IDE that asked for the menus; null for any other menu service.
IUnknown* MenuSetOf(automation::HostMenuService* service);

} // namespace kf::model
