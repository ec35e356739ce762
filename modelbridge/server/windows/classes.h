// Creation functions of the 21 served classes, in the order of the class table.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "kf/model/classtable.h"
#include "kf/model/service.h"

namespace kf::model {

using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

struct ClassCreator {
    const CLSID* clsid;
    CreateFunction create;
};

// Index i belongs to kClassTable[i].
extern const std::array<ClassCreator, kClassTable.size()> kClassCreators;

HRESULT CreateService(IUnknown* outer, REFIID iid, void** out);
// The plug-in service as the framework hands it out by its service id, as views, editors
// and callbacks reach it; null while the framework has none, or one that is not ours
// (service.cpp).
std::shared_ptr<Service> FrameworkService();
HRESULT CreateShellCallBack(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateShellStatusBar(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateShellProgressBar(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateWorkspaceEventSink(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateLayoutManager(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateAddInMenuProvider(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateModelCodeSyncManager(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateObjectEventHandler(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateAttributeEventSink(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateCollectionEventSink(IUnknown* outer, REFIID iid, void** out);
template <int Kind> HRESULT CreateViewFactory(IUnknown* outer, REFIID iid, void** out);
template <int Kind> HRESULT CreateControl(IUnknown* outer, REFIID iid, void** out);

// The five views: editors of the two model kinds and the three dockable panes.
enum ViewKind { kOomView, kPdmView, kModelView, kResultListView, kOutputView };

// The class id of the control that shows a view kind (controls.cpp).
const CLSID& ControlClassId(int kind);

} // namespace kf::model
