// What the COM objects of pluginhost.dll share: the one set of host services of the process
// and its transcript.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <docobj.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KFGenericPlugin.h"
#include "kf/automation/automation.h"

#include "kf/pluginhost/services.h"

namespace kf::pluginhost {

HostServices& Services();
Transcript& HostTranscript();
// A result as the transcript gives it: "0x80004005".
std::string HrText(HRESULT hr);
HMODULE Module();

// The objects handed out by the services (each with one reference).
IUnknown* NewWorkspace();
IUnknown* NewResultList(std::u16string name);
IUnknown* NewRegistryRoot();
IUnknown* NewMainWindowObject();
// The diagram window of the host fixture's handle (HostServices::FindViewWindow), made in the
// main window's MDI client the first time it is asked for; null when none can be made.
HWND ViewWindow(std::uint64_t handle);
HRESULT CreateMenuService(REFIID iid, void** out);
// A menu a plug-in registered with one of the host's menu services, under its menu id ("{…}").
struct HandedMenu {
    std::u16string id;
    HMENU menu = nullptr;
};
// A new menu service of the host (one reference); null when none can be made.
IUnknown* NewMenuService();
// The menus a service of NewMenuService was given, each with its menu id, handed over to the
// host (Detach: kept and printed by menu id, freed at the end); the service is released.
// Nothing for another object.
std::vector<HandedMenu> HandOverMenus(IUnknown* service);
// Makes the MDI child the active document without recording it as the plug-in's request;
// destroys one.
void MakeActiveDocument(HWND window);
// The active editor's registered menus in the frame's menu bar, their owner-drawn items drawn
// from their records, a group's pop-up under the caption of the IDE's menu it joins (empty:
// the frame has no menu bar); the menus stay the host's.
void ShowDocumentMenus(const std::vector<HandedMenu>& menus);
// The toolbar strip (toolstrip.cpp): the toolbars the editor with this id registered, one
// toolbar control a toolbar, named by its menu id, across the top of the frame (none: the strip
// goes); the menus stay the host's. A button runs its command through that editor's command
// target with the toolbar's menu id as the group; the buttons' states follow the editor's
// QueryStatus, asked again whenever the frame is idle.
void ShowDocumentToolbars(std::int32_t editor, const std::vector<HandedMenu>& toolbars);
// Places the strip's toolbars in rows across the top of the frame's client area, `width`
// wide; the height they take.
int PlaceToolbars(int width);
// The frame's messages that concern the strip (a button's command or drop-down, the frame
// idle): true when handled, with the result.
bool ToolbarMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
void DestroyViewWindow(HWND window);

// The editors (editors.cpp): what registration wrote for the file type services, the frame's
// part of the editors, the tool's view object of a number (a new reference; null for a number
// the tool did not hand out or whose view is gone), the tool's plug-out.
Registration ReadRegistration();
EditorFrame& Editors();
// The command target of the editor with that id (a new reference), or null.
IOleCommandTarget* EditorCommandTarget(std::int32_t id);
// The file of the editor with that id; empty when none is open.
std::u16string EditorFile(std::int32_t id);
IDispatch* ViewObject(std::uint64_t number);
kf::automation::ObjectRef ToolPlugout();
// Closes every editor, as the IDE closes its documents before it stops its plug-ins.
void CloseEditors();
// The file's editor's control asked for an interface (a new reference), or null.
void* EditorControl(const std::u16string& file, REFIID iid);

// The host's service provider (static, not counted).
IUnknown* HostProvider();

// The frame (mainwindow.cpp): the IDE's main window, made once per process and shown with the
// first view; its dock panes by side (0 left, anything else bottom), its MDI client for
// documents, and its status bar.
HWND MainWindow();
HWND NewDockPane(DWORD side);
void LayOutFrame();
bool SetStatusPanes(LONG count, const LONG* widths);
bool SetStatusPaneText(LONG pane, const wchar_t* text);

// The view objects (views.cpp): the generic view and the embedding classes, and the dockable
// views the view service opens through the plug-in's registered factories.
HRESULT CreateGenericView(REFIID iid, void** out);
HRESULT CreateEmbedding(REFIID iid, void** out);
// The window the next generic view is placed in (null: one of its own).
void SetNextViewPane(HWND pane);
// The control a generic view of this module holds, asked for an interface.
HRESULT ControlInterface(IKFPView* view, REFIID iid, void** out);
// Creates the view on first use, in that state; the pane, or null when the view has none.
HWND ShowDockableView(LONG viewId, bool visible);
void ResizeDockableViews();
// Closes one view (its Close, then released); false when it is not open.
bool CloseDockableView(LONG viewId);
// Closes every view, as the IDE does before it stops its plug-ins.
void CloseDockableViews();

// Menus a menu set handed over (Detach): printed by menu id, freed by the host. Menus under an
// id handed over again are retired, and freed by FreeRetiredMenus once the frame shows the new
// ones.
void KeepMenus(const std::vector<HandedMenu>& menus);
void FreeRetiredMenus();
void FreeKeptMenus();
// Destroys a menu with the item records, captions and images it carries.
void DestroyMenuAndRecords(HMENU menu);
// The item record a plug-in's owner-drawn menu item carries; null for any other item.
KFPMenuItemRecord* RecordOf(const MENUITEMINFOW& mi);
// A record's image: the 32-bit field holds a handle's low half, which Windows widens by sign
// extension (LongToHandle), so the host does too.
inline HBITMAP ImageOf(const KFPMenuItemRecord& r) {
    return static_cast<HBITMAP>(LongToHandle(static_cast<LONG>(r.image)));
}

} // namespace kf::pluginhost
