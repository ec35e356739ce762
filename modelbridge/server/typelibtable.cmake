# What registering the plug-in's type library writes, for the installer's rows
# (modelbridge/cmake/KfClassTable.cmake makes them). The package cannot call RegisterTypeLib, so
# it writes the same keys itself: TypeLib\{library}\<version in hex>, and Interface\{iid} of
# each dual interface, which the type library marshaller serves. A test holds this table to
# modelbridge.idl.
#
#   KF_MODEL_TYPE_LIBRARY_VERSION     the library's version(), as in the .idl
#   KF_MODEL_TYPE_LIBRARY_HELPSTRING  its helpstring
#   KF_MODEL_TYPE_LIBRARY_FLAGS       FLAGS as registration writes it (8: the library has a
#                                     disk image, the module it is registered from)
#   KF_MODEL_DUAL_INTERFACES          pairs: interface name, identifier

set(KF_MODEL_TYPE_LIBRARY_VERSION "10.0")
set(KF_MODEL_TYPE_LIBRARY_HELPSTRING "Kestrelforge Draftora Plugin Type Library")
set(KF_MODEL_TYPE_LIBRARY_FLAGS 8)
set(KF_MODEL_DUAL_INTERFACES
  _IShellCallBack         9A3FA824-7573-4086-B8AB-2BF2C26FAB2A
  _IShellStatusBar        280100B7-016F-4AB8-B91E-36A73A055751
  _IShellProgressBar      31EACAB6-9C11-48B4-8A45-29C378BD877E
  _IShellOutput           D1A76B7B-2B69-4606-B752-AD585454EEBC
  IDRAttributeEventSink   6D7ED7E0-AAA3-4474-9782-197B9962A3AA
  IDRCollectionEventSink  DC573765-7011-401F-9021-5E69A73A21E9
  IDRWorkspaceEventSink   862A0C5F-4D1B-416A-88EB-755607072AAF
  IDRLayoutManager        1C6BD64A-9D23-4C9E-8E77-F6D722C2BD65
  IDRAddInMenuProvider    0883032F-BA73-43D7-A8A4-387D6064406B
  IDRModelCodeSyncManager 66010BDF-54BB-451A-9178-BDAE947EFEA9
  IDRObjectEventHandler   AF9D80E8-5778-43F3-AD1E-11D10C69C795
  IKFPDRService           B0E6E210-FB42-4B47-9B4C-C5E9B0198E2E)
