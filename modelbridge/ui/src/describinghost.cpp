/*
 * Wraps a plug-in host so that the menus a plug-in registers are described before they reach the
 * real host. Host forwards every call to the wrapped host unchanged except CreateMenuService,
 * which wraps the menu service it gets back in DescribingMenuService. That service passes menus
 * marked Description::None straight through. It turns any other menu's bar into a tree, runs
 * DescribeRegistered over it with the built-in resources and zero text widths, and registers a
 * copy carrying the rewritten bar. The returned host holds only a reference to the wrapped host,
 * so the wrapped host must outlive it.
 */
#include "kf/model/ui/describinghost.h"

#include "kf/model/ui/describe.h"
#include "kf/model/ui/menu.h"

namespace kf::model::ui {
namespace {

using automation::Status;

// Widths need a screen; in memory they are left out.
class NoScreen final : public TextMeasure {
public:
    // Each measurement answers zero, so describing never makes room for text or a scroll bar.
    int TextWidth(std::u16string_view) const override { return 0; }
    int ScrollBarWidth() const override { return 0; }
};

// Owns the menu service it wraps; only RegisterMenu changes what passes through, and Detach goes
// straight to the wrapped service.
class DescribingMenuService final : public automation::HostMenuService {
public:
    explicit DescribingMenuService(std::unique_ptr<automation::HostMenuService> inner)
        : inner_(std::move(inner)) {}
    Status RegisterMenu(const automation::PluginMenu& menu, std::u16string_view menuId) override {
        // Menus with no description skip the round trip through the tree and reach the wrapped
        // service exactly as given.
        if (menu.description == automation::PluginMenu::Description::None)
            return inner_->RegisterMenu(menu, menuId);
        // DescribeRegistered edits this tree in place, using the menu's description kind and both
        // of its tables.
        auto tree = TreeMenu::FromEntries(menu.bar);
        DescribeRegistered(*tree, menu.description, menu.table, menu.secondTable,
                           BuiltInResources(), NoScreen());
        // Copies the menu so the caller's menu stays as it was; only the bar is replaced, and
        // every other field, tables included, is passed on as registered.
        automation::PluginMenu described = menu;
        described.bar = tree->ToEntries();
        return inner_->RegisterMenu(described, menuId);
    }
    Status Detach() override { return inner_->Detach(); }

private:
    // Owned here and destroyed with the wrapper, so Detach and all registrations go through this
    // one object.
    std::unique_ptr<automation::HostMenuService> inner_;
};

// Forwards every member to the wrapped host with the same arguments and returns its status, except
// CreateMenuService.
class Host final : public automation::PluginHost {
public:
    explicit Host(automation::PluginHost& inner) : inner_(inner) {}
    Status MainWindow(std::uint64_t& window) override { return inner_.MainWindow(window); }
    Status OpenLocation(std::u16string_view location) override {
        return inner_.OpenLocation(location);
    }
    Status OpenSettingsKey(std::u16string_view path,
                           std::unique_ptr<automation::HostSettingsKey>& key) override {
        return inner_.OpenSettingsKey(path, key);
    }
    Status ToggleView(std::int32_t viewId) override { return inner_.ToggleView(viewId); }
    Status ViewWindow(std::int32_t viewId, automation::ViewWindowState& state) override {
        return inner_.ViewWindow(viewId, state);
    }
    Status NotifyFileClosed(std::u16string_view file) override {
        return inner_.NotifyFileClosed(file);
    }
    Status ShowHelp(std::int32_t topic) override { return inner_.ShowHelp(topic); }
    Status FindViewWindow(std::u16string_view modelFile, std::u16string_view description,
                          std::uint64_t& window) override {
        return inner_.FindViewWindow(modelFile, description, window);
    }
    Status ActivateViewWindow(std::uint64_t window) override {
        return inner_.ActivateViewWindow(window);
    }
    Status CloseViewWindow(std::uint64_t window) override { return inner_.CloseViewWindow(window); }
    Status CreateLibraryWithObject(std::u16string_view targetPath, std::u16string_view libraryPath,
                                   std::u16string_view sourceEntry, std::u16string_view objectEntry,
                                   std::u16string_view source, std::u16string& errorText) override {
        return inner_.CreateLibraryWithObject(targetPath, libraryPath, sourceEntry, objectEntry,
                                              source, errorText);
    }
    Status CheckGridSheetSource(std::u16string_view source, std::u16string& errorText) override {
        return inner_.CheckGridSheetSource(source, errorText);
    }
    Status GetSourceControlStatus(std::u16string_view libraryPath, std::u16string_view entryPath,
                                  std::u16string_view entryName, std::int32_t& status) override {
        return inner_.GetSourceControlStatus(libraryPath, entryPath, entryName, status);
    }
    Status GetLibraryListEntry(std::u16string_view libraryPath, std::u16string_view targetPath,
                               std::u16string& entry) override {
        return inner_.GetLibraryListEntry(libraryPath, targetPath, entry);
    }
    Status ExportLibrary(std::u16string_view targetPath, std::u16string_view libraryPath,
                         std::u16string_view folder) override {
        return inner_.ExportLibrary(targetPath, libraryPath, folder);
    }
    Status ShowMessage(std::u16string_view text, std::int32_t style,
                       std::int32_t& result) override {
        return inner_.ShowMessage(text, style, result);
    }
    Status GetResultList(std::u16string_view name, std::u16string_view argument,
                         std::unique_ptr<automation::HostResultList>& list) override {
        return inner_.GetResultList(name, argument, list);
    }
    Status SetStatusText(std::u16string_view text, std::int32_t pane) override {
        return inner_.SetStatusText(text, pane);
    }
    Status GetWorkspace(std::unique_ptr<automation::HostWorkspace>& workspace) override {
        return inner_.GetWorkspace(workspace);
    }
    Status CreateMenuService(std::unique_ptr<automation::HostMenuService>& service) override {
        std::unique_ptr<automation::HostMenuService> made;
        // The wrapped host's status is returned as it is, whatever it is; only the object it
        // produced decides whether there is anything to wrap.
        const Status status = inner_.CreateMenuService(made);
        // With no service made, the caller gets null together with the wrapped host's status,
        // never a wrapper around null.
        service = made ? std::make_unique<DescribingMenuService>(std::move(made)) : nullptr;
        return status;
    }
    Status CreatePlugout(automation::ObjectRef& plugout) override {
        return inner_.CreatePlugout(plugout);
    }

private:
    // Borrowed, not owned.
    automation::PluginHost& inner_;
};

} // namespace

// The result keeps a reference to inner and does not copy it.
std::unique_ptr<automation::PluginHost> DescribingHost(automation::PluginHost& inner) {
    return std::make_unique<Host>(inner);
}

} // namespace kf::model::ui
