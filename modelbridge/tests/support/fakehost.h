// A host for the service's tests: every call is recorded as one line, and what the host
// answers is plain data the test sets up. The stand-ins' in-memory host is what kfhost runs;
// this one lets a test fail a single service or look at one call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kf/automation/hostcontract.h"

namespace kf::model::test {

using automation::ObjectRef;
using automation::Status;

class FakeHost final : public automation::PluginHost {
public:
    // What the host answers.
    std::uint64_t mainWindow = 0x1234;             // 0: no window
    std::map<std::int32_t, int> views;             // view id -> 1 hidden, 2 visible (absent: none)
    std::map<std::u16string, std::int32_t> dwords; // the settings key's values
    std::map<std::u16string, std::u16string> strings;
    bool settingsKey = true;   // false: the key does not open
    bool workspace = true;     // false: GetWorkspace fails
    bool refuseWrites = false; // true: settings writes and SetAttribute fail with kFail
    // target path (as opened) -> attribute key -> value; a path not listed does not open
    std::map<std::u16string, std::map<std::u16string, std::u16string>> targets;
    std::int32_t messageAnswer = 1;
    ObjectRef plugout; // null: the creation fails
    // target path -> property name -> value ("applib", "liblist", ...)
    std::map<std::u16string, std::map<std::u16string, std::u16string>> properties;
    std::u16string gridSheetError; // not empty: CheckGridSheetSource refuses
    bool refuseGridSheet = false;  // true: CheckGridSheetSource refuses, also with an empty text
    std::map<std::u16string, std::int32_t> sourceControl; // entry name -> status
    std::u16string createLibraryError;       // not empty: CreateLibraryWithObject fails with it
    bool resultList = true;                  // false: GetResultList fails
    Status failTargetCall = automation::kOk; // what AddLibrary, SetProperty, ... answer
    Status failService = automation::kOk;    // a failure every service lookup gives
    // target path -> its library list, in order; a library with `unreadable` fails GetEntries
    struct Library {
        std::u16string path;
        std::vector<automation::HostEntry> entries;
        bool unreadable = false;
    };
    std::map<std::u16string, std::vector<Library>> libraries;
    // Open diagram windows: "<model file>|<description>" -> window (model file as asked)
    std::map<std::u16string, std::uint64_t> viewWindows;

    // What the plug-in did, one line a call ("ShowMessage \"text\" 0", "ToggleView 2100").
    std::vector<std::string> calls;
    std::vector<std::u16string> messages; // texts shown
    // Menus handed over: menu id -> the menus registered under it.
    std::map<std::u16string, std::vector<automation::PluginMenu>> menus;

    Status MainWindow(std::uint64_t& window) override;
    Status OpenLocation(std::u16string_view location) override;
    Status OpenSettingsKey(std::u16string_view path,
                           std::unique_ptr<automation::HostSettingsKey>& key) override;
    Status ToggleView(std::int32_t viewId) override;
    Status ViewWindow(std::int32_t viewId, automation::ViewWindowState& state) override;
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
                         std::unique_ptr<automation::HostResultList>& list) override;
    Status ShowMessage(std::u16string_view text, std::int32_t style, std::int32_t& result) override;
    Status SetStatusText(std::u16string_view text, std::int32_t pane) override;
    Status GetWorkspace(std::unique_ptr<automation::HostWorkspace>& workspace) override;
    Status CreateMenuService(std::unique_ptr<automation::HostMenuService>& service) override;
    Status CreatePlugout(ObjectRef& object) override;

    // Whether a recorded call line contains `text`.
    bool Called(std::string_view text) const;
};

std::string Narrow(std::u16string_view s);

} // namespace kf::model::test
