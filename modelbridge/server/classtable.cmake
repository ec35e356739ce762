# The classes the plug-in serves, in registration order: the one place a class is declared.
# modelbridge/cmake/KfClassTable.cmake makes from this file the C++ class table that the
# class factories and the registrar walk, and each class's registration script, embedded as
# REGISTRY resource 10000 + the class's position.
#
#   kf_model_class(<name> <xx> <kind> [THREADING <model>] [VIEW <view>] [FILE_TYPE <ext>]
#                  [VALUES <value>...] [SETTINGS <value>...])
#
#   xx         the class identifier is {7C3E01xx-BB5E-4D2B-ADC1-6D353AE4F17D}
#   kind       Service, Callback, EditorFactory, DockableFactory, EditorControl, ViewControl;
#              the two control kinds register as ActiveX controls
#   THREADING  InprocServer32's threading model (KF_MODEL_THREADING when not given)
#   VIEW       a factory's view, registered with the host's view service; VALUES are its
#              values, followed by Type ("editor" or "dockable") and PluginService
#   FILE_TYPE  an editor's document type, registered with the host's file type service;
#              VALUES are its values
#   SETTINGS   the service's user settings, reset to these values by registration
#   VALUES and SETTINGS are written as in a script: "<name> = s '<text>'" or "<name> = d <n>".

set(KF_MODEL_PROGID_PREFIX "KFDraftoraPlugin")
set(KF_MODEL_PROGID_VERSION "10")
set(KF_MODEL_CLASS_ID_HEAD "{7C3E01")
set(KF_MODEL_CLASS_ID_TAIL "-BB5E-4D2B-ADC1-6D353AE4F17D}")
set(KF_MODEL_TYPE_LIBRARY_ID "{D2241128-8412-44CB-B581-BF2873DF9997}")
set(KF_MODEL_SERVICE_ID "{45ACFB1E-174F-4FB7-8BF4-C585BEBA5B33}")
set(KF_MODEL_PLUGIN_NAME "Draftora 10")
set(KF_MODEL_THREADING "Apartment")

kf_model_class(KFPDRService 00 Service
  SETTINGS "AutoSync = d 0" "AutoOpenFiles = d 1")
kf_model_class(KFPShellCallBack 01 Callback)
kf_model_class(KFPShellStatusBar 02 Callback)
kf_model_class(KFPOOMFactory 03 EditorFactory VIEW Draftora.OOM
  VALUES "Priority = d 100" "Filters = s 'Object-Oriented Model'" "DefaultFileType = s '.oom'")
kf_model_class(KFPOOMEditor 04 EditorControl FILE_TYPE .oom
  VALUES "DynamicServerContent = d 0" "Filters = s 'Object-Oriented Model'")
kf_model_class(KFPModelFactory 05 DockableFactory VIEW Draftora.Model
  VALUES "ID = d 2100" "Priority = d 500" "Side = d 0")
kf_model_class(KFPModelView 06 ViewControl)
kf_model_class(KFPResultListFactory 07 DockableFactory VIEW Draftora.ResultList
  VALUES "ID = d 2102" "Priority = d 500" "Side = d 3")
kf_model_class(KFPResultListView 08 ViewControl)
kf_model_class(KFPOutputFactory 09 DockableFactory VIEW Draftora.Output
  VALUES "ID = d 2101" "Priority = d 500" "Side = d 3")
kf_model_class(KFPOutputView 0A ViewControl)
kf_model_class(KFPWorkspaceEventSink 0B Callback)
kf_model_class(KFPPDMFactory 0C EditorFactory VIEW Draftora.PDM
  VALUES "Priority = d 100" "Filters = s 'Physical Data Model'" "DefaultFileType = s '.pdm'")
kf_model_class(KFPPDMEditor 0D EditorControl FILE_TYPE .pdm
  VALUES "DynamicServerContent = d 0" "Filters = s 'Physical Data Model'")
kf_model_class(KFPShellProgressBar 0E Callback)
kf_model_class(KFPLayoutManager 0F Callback)
kf_model_class(KFPAddInMenuProvider 10 Callback)
kf_model_class(KFPModelCodeSyncManager 11 Callback)
kf_model_class(KFPObjectEventHandler 14 Callback)
kf_model_class(KFPAttributeEventSink 12 Callback)
kf_model_class(KFPCollectionEventSink 13 Callback)
