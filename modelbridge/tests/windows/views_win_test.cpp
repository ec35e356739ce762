// The dockable panes' factories and controls through the real COM runtime, with a container
// and the host's embedding and generic view objects of the test's own (registered for this
// process only), and in Wine's own ActiveX container; the hooking routine and the panes'
// window procedure over real windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <docobj.h>
#include <ocidl.h>
#include <ole2.h>
#include <psapi.h>
#include <servprov.h>

#include <string>
#include <vector>

#include "hostedwindow.h"
#include "kf/wintest/process.h"
#include "modelbridge.h"
#include "viewprocedure.h"

namespace kf::model::wintest {
namespace {

using kf::wintest::WinePath;

// Class of the host's generic view. The view factories obtain their view through this class, so
// whatever a test registers for it in this process, with Registration or ModuleClass, is what
// CreateView hands back.
const CLSID CLSID_KFPGenericView = {
    0x7c3e0006, 0xbb5e, 0x4d2b, {0xad, 0xc1, 0x6d, 0x35, 0x3a, 0xe4, 0xf1, 0x7d}};
// Class of the host's embedding object, which a control needs for in-place activation. The tests
// register either a TestEmbedding or pluginhost.dll's own class object under it; with neither,
// activation fails.
const CLSID CLSID_KFPEmbedding = {
    0x7c3e0009, 0xbb5e, 0x4d2b, {0xad, 0xc1, 0x6d, 0x35, 0x3a, 0xe4, 0xf1, 0x7d}};

// The function-local static loads the plug-in once, on first use, and keeps the handle for the
// whole process; nothing here frees it. LOAD_WITH_ALTERED_SEARCH_PATH makes the loader resolve the
// DLL's imports from its own directory. The result is null if loading fails, and SetUp asserts on
// that.
HMODULE Server() {
    // pluginhost.dll, imported at load time, lies beside the plug-in.
    static HMODULE module = LoadLibraryExW(WinePath(KF_MODELBRIDGE_DLL).c_str(), nullptr,
                                           LOAD_WITH_ALTERED_SEARCH_PATH);
    // Every helper that reaches the plug-in's exports goes through this handle, so all of them see
    // the same loaded copy.
    return module;
}

// Creates an object of the plug-in straight through its exported DllGetClassObject, bypassing the
// registry, so the tests do not depend on what the prefix has registered. It returns null if the
// export or the class is missing. The result of CreateInstance is not looked at, so a failed
// creation also yields null. The caller owns the one reference it gets back.
template <class T> T* Create(const CLSID& clsid, REFIID iid) {
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // The cast goes through void* because FARPROC and the class-object function type are unrelated
    // function pointer types.
    auto fn = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(Server(), "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (!fn || FAILED(fn(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return nullptr;
    T* object = nullptr;
    factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object));
    // The factory is only needed for the single CreateInstance call, so its reference is dropped
    // at once; the object keeps its own.
    factory->Release();
    return object;
}

// Reference counting for the test's own objects, which live on the stack of a test.
#define KF_STACK_UNKNOWN                                                                           \
    STDMETHODIMP_(ULONG) AddRef() override {                                                       \
        return ++refs;                                                                             \
    }                                                                                              \
    STDMETHODIMP_(ULONG) Release() override {                                                      \
        return --refs;                                                                             \
    }                                                                                              \
    LONG refs = 1;

// The host's embedding object: records what the control gives it.
class TestEmbedding final : public IKFPEmbedding {
public:
    // Answers only IUnknown and IKFPEmbedding, both with the same pointer, and adds a reference
    // for every interface it hands out.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IKFPEmbedding ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The count starts at 1 for the test that owns the object on its stack. A test that finds 1
    // again at its end knows the code under test released every reference it took.
    KF_STACK_UNKNOWN
    STDMETHODIMP SetContainerWindow(HWND window) override {
        container = window;
        return S_OK;
    }
    // Records only the area window, whether a site came along, and the flags. After in-place
    // activation the tests expect the area to be the container's one child and the flags to be 1.
    STDMETHODIMP CreateArea(HWND window, const RECT*, OLEINPLACEFRAMEINFO*, IUnknown* site,
                            LONG flags) override {
        area = window;
        siteGiven = site != nullptr;
        areaFlags = flags;
        return S_OK;
    }
    // Keeps the hosted object as a raw pointer without AddRef, so the object's own count shows
    // only what the control itself did to it.
    STDMETHODIMP Host(IUnknown* object) override {
        hosted = object;
        return S_OK;
    }
    // Counts activations; showing an object in an editor is expected to activate exactly once.
    STDMETHODIMP Activate() override {
        ++activated;
        return S_OK;
    }

    IUnknown* hosted = nullptr;
    int activated = 0;
    HWND container = nullptr;
    HWND area = nullptr;
    bool siteGiven = false;
    LONG areaFlags = 0;
};

// The host's generic view: InitializeView answers `answer` and records its arguments.
// A host document that names its file.
class TestDocument final : public IKFPDocument {
public:
    // Only the pointer is kept. The string must therefore outlive the document, which holds for
    // the literals the tests pass.
    explicit TestDocument(const wchar_t* file) : file_(file) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // IDispatch is answered with the IKFPDocument pointer, which works because IKFPDocument
        // derives from IDispatch, as the dispatch overrides below show.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKFPDocument)
            *out = static_cast<IKFPDocument*>(this);
        else
            *out = nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    KF_STACK_UNKNOWN
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        return E_NOTIMPL;
    }
    // Each call allocates a fresh BSTR that the caller must free with SysFreeString.
    STDMETHODIMP GetDocumentFileName(BSTR* name) override {
        *name = SysAllocString(file_);
        return S_OK;
    }
    STDMETHODIMP GetDocumentTitle(BSTR*) override { return E_NOTIMPL; }
    // Counts the calls so a test can prove that Save asked the host document for a name, and did
    // so exactly once.
    STDMETHODIMP GetDocumentSaveName(BSTR* name) override {
        ++saveNamesAsked;
        *name = SysAllocString(file_);
        return S_OK;
    }
    STDMETHODIMP GetFileTypeFilter(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP Activate() override { return E_NOTIMPL; }
    STDMETHODIMP Save() override { return E_NOTIMPL; }

    // Read by the editor tests after Save: 1 means one request for the save name.
    int saveNamesAsked = 0;

private:
    const wchar_t* file_;
};

// Stands for the host's generic view: InitializeView records its arguments and answers `answer`.
// Every other view method answers E_NOTIMPL.
class TestGenericView final : public IKFPView, public IKFPViewInit {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // IKFPViewInit has its own vtable in this object, so it is handed out through its own base
        // pointer. Every other supported interface goes through the IKFPView base.
        if (iid == IID_IUnknown || iid == IID_IKFPView || iid == IID_IDispatch)
            *out = static_cast<IKFPView*>(this);
        else if (iid == IID_IKFPViewInit)
            *out = static_cast<IKFPViewInit*>(this);
        else
            *out = nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    KF_STACK_UNKNOWN
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCaption(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDescription(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetHelpTopic(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP RegisterMenus(IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP RegisterToolbars(IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP UpdateToolbars(IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP GetIcon(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Close() override { return E_NOTIMPL; }
    STDMETHODIMP GetState(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetState(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP ExecuteDefault() override { return E_NOTIMPL; }
    STDMETHODIMP ShowObject(IDispatch*) override { return E_NOTIMPL; }
    STDMETHODIMP RefreshCommands(BSTR) override { return E_NOTIMPL; }
    // The pointers are stored without AddRef, so the test compares identities and reference counts
    // stay untouched. The control class is copied into a std::wstring because the caller keeps
    // ownership of its BSTR; a null BSTR becomes the empty string.
    STDMETHODIMP InitializeView(IUnknown* site, IUnknown* document, BSTR control,
                                LONG flags) override {
        siteGiven = site;
        documentGiven = document;
        controlClass = control ? control : L"";
        initFlags = flags;
        // A failing answer lets a test check that the factory hands out no view and drops the
        // references it took.
        return answer;
    }

    HRESULT answer = S_OK;
    IUnknown* siteGiven = nullptr;
    IUnknown* documentGiven = nullptr;
    std::wstring controlClass;
    // Starts at -1 so that a call passing 0 can be told apart from no call at all.
    LONG initFlags = -1;
};

// A class object handing out one test object, registered for this process while it lives.
class Registration final : public IClassFactory {
public:
    // Registers this factory for the process with REGCLS_MULTIPLEUSE, so every creation of the
    // class while the Registration lives gets the same test object. The destructor revokes it,
    // which limits the class to the enclosing scope; in a loop, each iteration's registration is
    // gone before the next one is made.
    Registration(const CLSID& clsid, IUnknown* object) : object_(object) {
        CoRegisterClassObject(clsid, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
    }
    ~Registration() { CoRevokeClassObject(cookie_); }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    KF_STACK_UNKNOWN
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        // Each "new instance" is the one test object with one more reference, taken through
        // QueryInterface. An interface the object lacks therefore fails creation with
        // E_NOINTERFACE. Aggregation is refused.
        return outer ? CLASS_E_NOAGGREGATION : object_->QueryInterface(iid, out);
    }
    // The object lives on the test's stack, so there is no server lifetime to lock.
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    IUnknown* object_;
    DWORD cookie_ = 0;
};

// A container's client site; `inPlace` false answers no in-place site, `window` is the
// container window it gives (null: none).
class TestSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    // Client site and in-place site in one object. With `inPlace` false the control cannot reach
    // IOleInPlaceSite or IOleWindow, which is one of the activation failure cases.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // IServiceProvider is handed to the `services` object's own QueryInterface, so that
        // reference is counted on the services object and not on the site.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite*>(this);
        else if (inPlace && (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow))
            *out = static_cast<IOleInPlaceSite*>(this);
        else if (services && iid == IID_IServiceProvider)
            return services->QueryInterface(iid, out);
        else
            *out = nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    KF_STACK_UNKNOWN
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    // E_NOINTERFACE tells the control that the site has no container to walk.
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // With no container window the call fails and reports null, which is the "no container window"
    // activation case.
    STDMETHODIMP GetWindow(HWND* out) override {
        *out = window;
        return window ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    // Counted so the tests can check that a failed activation never told the site it went in
    // place, and that a successful one told it once.
    STDMETHODIMP OnInPlaceActivate() override {
        ++activations;
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Gives no frame and no document window, with a fixed 200 by 100 rectangle that is also the
    // clip. The control must cope with a null frame.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                  LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
        *frame = nullptr;
        *document = nullptr;
        *position = {0, 0, 200, 100};
        *clip = *position;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    // Counted so the tests can check that Close, or an editor's Close, ends in-place activation
    // exactly once.
    STDMETHODIMP OnInPlaceDeactivate() override {
        ++deactivations;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // The IOleClientSite base is what the control receives through SetClientSite. Tests that
    // compare a recorded site pointer use this same address.
    IUnknown* Unknown() { return static_cast<IOleClientSite*>(this); }

    bool inPlace = true;
    HWND window = nullptr;
    // When this is null the site has no service provider, which is how the dockable tests run. The
    // editor tests set it to an EditorServices.
    IServiceProvider* services = nullptr; // what the site's service provider answers
    int activations = 0;
    int deactivations = 0;
};

// A plain top-level window for containers and the routing tests; the messages its procedure
// gets are recorded by window.
std::vector<std::pair<HWND, UINT>>& Received() {
    // A function-local static, cleared by ViewsTest::SetUp, so each test starts with an empty
    // record.
    static std::vector<std::pair<HWND, UINT>> received;
    return received;
}

// WM_COMMAND is recorded as its command ID, the low word of wParam, and not as the message. For
// example, MAKEWPARAM(50, 1) is recorded as 50. The other two messages are recorded as the message
// itself. Everything, recorded or not, then goes to DefWindowProcW.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_INITMENUPOPUP || message == WM_USER)
        Received().emplace_back(window, message == WM_COMMAND ? UINT(LOWORD(wParam)) : message);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Behaves exactly like RecordingProc but has a different address. Windows made with it belong to a
// second class, and their window procedure can be told apart from the first class's.
LRESULT CALLBACK OtherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RecordingProc(window, message, wParam, lParam);
}

HWND NewWindow(WNDPROC procedure = RecordingProc) {
    // Any procedure other than RecordingProc selects the second class name. The class and the
    // procedure therefore stay paired across every later registration attempt.
    const wchar_t* name = procedure == RecordingProc ? L"KFViewsTestWindow" : L"KFViewsOther";
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassW(&wc); // again for later windows: fails harmlessly
    // A hidden top-level window of 300 by 200 with no parent or owner. It is destroyed only where
    // a test calls DestroyWindow.
    return CreateWindowExW(0, name, L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// EnumChildWindows also visits descendants of children. The counts in the tests therefore include
// nested windows, such as the pane's two.
std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

class ViewsTest : public ::testing::Test {
protected:
    // OleInitialize is needed for the in-place activation and the ActiveX container tests, not
    // just plain COM.
    void SetUp() override {
        // S_FALSE once Wine's container library initialised the thread for itself.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // Loads the plug-in before any test asks for its exports, and stops the test early if it
        // cannot be loaded.
        ASSERT_TRUE(Server());
        Received().clear();
    }
    // Each successful OleInitialize, S_FALSE included, needs its own OleUninitialize.
    void TearDown() override { OleUninitialize(); }
};

// The editor factories' CanOpen reads the file types registration wrote; other tests of the
// prefix unregister the plug-in, so it is registered here once (and left so, as the set-up
// test leaves it).
class Registered : public ::testing::Environment {
public:
    // regsvr32 runs as a separate process, with /s suppressing its dialogs. Its exit code must be
    // 0 or every test in the run fails in set-up.
    void SetUp() override {
        ASSERT_EQ(
            kf::wintest::RunProcess(L"regsvr32.exe /s \"" + WinePath(KF_MODELBRIDGE_DLL) + L"\""),
            0);
    }
};
// gtest takes ownership of the environment. The static only serves to make the call during static
// initialisation, before RUN_ALL_TESTS runs the environments.
[[maybe_unused]] const auto* const g_registered =
    ::testing::AddGlobalTestEnvironment(new Registered);

// The three dockable panes create their view without any document, so a null site is the only
// thing CreateView can reject. CanOpen answers S_FALSE for any argument, null included, because
// these panes open no file.
TEST_F(ViewsTest, DockableFactoriesNeedNoDocumentAndOpenNoFile) {
    for (const CLSID* clsid :
         {&CLSID_KFPModelFactory, &CLSID_KFPResultListFactory, &CLSID_KFPOutputFactory}) {
        IKFPViewFactory* factory = Create<IKFPViewFactory>(*clsid, IID_IKFPViewFactory);
        ASSERT_TRUE(factory);
        TestSite document;
        // A non-null sentinel proves that a failing CreateView writes null to its out-pointer
        // instead of leaving it alone.
        IUnknown* view = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(factory->CreateView(nullptr, document.Unknown(), &view), E_INVALIDARG);
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(factory->CanOpen(document.Unknown()), S_FALSE);
        EXPECT_EQ(factory->CanOpen(nullptr), S_FALSE);
        factory->Release();
    }
}

// The editor factories need a host document. A null one is E_POINTER, and an object that does not
// answer IKFPDocument is E_NOINTERFACE.
TEST_F(ViewsTest, EditorFactoriesNeedADocumentThatNamesItsFile) {
    for (const CLSID* clsid : {&CLSID_KFPOOMFactory, &CLSID_KFPPDMFactory}) {
        IKFPViewFactory* factory = Create<IKFPViewFactory>(*clsid, IID_IKFPViewFactory);
        ASSERT_TRUE(factory);
        TestSite site;
        IUnknown* view = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(factory->CreateView(site.Unknown(), nullptr, &view), E_POINTER);
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(factory->CanOpen(nullptr), E_POINTER);
        // An object that is no host document has no file name to match.
        EXPECT_EQ(factory->CanOpen(site.Unknown()), E_NOINTERFACE);
        factory->Release();
    }

    // The extensions are those the host registered for each editor's file types.
    const struct {
        const CLSID* factory;
        const wchar_t* file;
        // The answer CanOpen should give for that factory and file name.
        HRESULT opens;
    } cases[] = {
        {&CLSID_KFPOOMFactory, L"C:\\Models\\SALES.OOM", S_OK},
        {&CLSID_KFPOOMFactory, L"C:\\Models\\sales.pdm", S_FALSE},
        {&CLSID_KFPPDMFactory, L"C:\\Models\\stock.Pdm", S_OK},
        {&CLSID_KFPPDMFactory, L"C:\\Models\\sales.oom", S_FALSE},
        {&CLSID_KFPOOMFactory, L"C:\\my.oom\\model", S_FALSE},
        {&CLSID_KFPOOMFactory, L"", S_FALSE},
    };
    // Matching ignores case: "SALES.OOM" opens in the OOM editor and "stock.Pdm" in the PDM
    // editor. Only the last path component counts, so "C:\my.oom\model" does not open. An empty
    // name does not open either.
    for (const auto& c : cases) {
        IKFPViewFactory* factory = Create<IKFPViewFactory>(*c.factory, IID_IKFPViewFactory);
        ASSERT_TRUE(factory);
        TestDocument document(c.file);
        // The file name is streamed with the failure so the message shows which case broke.
        EXPECT_EQ(factory->CanOpen(&document), c.opens) << c.file;
        factory->Release();
    }
}

// The plug-in's factory gets the generic view through COM. Registering the test object for
// CLSID_KFPGenericView makes that view the one returned.
TEST_F(ViewsTest, CreateViewInitialisesTheHostsGenericViewWithTheControlsClass) {
    TestGenericView generic;
    Registration registration(CLSID_KFPGenericView, static_cast<IKFPView*>(&generic));
    IKFPViewFactory* factory = Create<IKFPViewFactory>(CLSID_KFPModelFactory, IID_IKFPViewFactory);
    ASSERT_TRUE(factory);
    TestSite site;
    IUnknown* view = nullptr;
    EXPECT_EQ(factory->CreateView(site.Unknown(), nullptr, &view), S_OK);
    // The factory returns the generic view itself and not a wrapper, so the pointer equals the
    // test object's IKFPView base.
    EXPECT_EQ(view, static_cast<IKFPView*>(&generic));
    // The site reaches the generic view as the same IOleClientSite pointer the test passed in, and
    // a dockable pane passes no document.
    EXPECT_EQ(generic.siteGiven, static_cast<IOleClientSite*>(&site));
    EXPECT_EQ(generic.documentGiven, nullptr);
    EXPECT_EQ(generic.controlClass, L"{7C3E0106-BB5E-4D2B-ADC1-6D353AE4F17D}");
    EXPECT_EQ(generic.initFlags, 0);
    if (view)
        view->Release();

    // A failed initialisation hands out no view, and keeps no reference to it.
    generic.answer = E_ACCESSDENIED;
    // Taken after the first view was released. An equal count after the failing call shows that
    // the factory released every reference it took on the view.
    const LONG before = generic.refs;
    view = nullptr;
    EXPECT_EQ(factory->CreateView(site.Unknown(), nullptr, &view), E_ACCESSDENIED);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(generic.refs, before);
    factory->Release();
}

// Each dockable control reports its name and caption, publishes its own coclass type information,
// and has no default event source.
TEST_F(ViewsTest, ControlsNameThemselvesAndHaveNoEventSource) {
    const struct {
        const CLSID* clsid;
        const wchar_t* name;
        const wchar_t* caption;
    } cases[] = {
        {&CLSID_KFPModelView, L"Draftora.Model", L"Model"},
        {&CLSID_KFPResultListView, L"Draftora.ResultList", L"Result List"},
        {&CLSID_KFPOutputView, L"Draftora.Output", L"Output"},
    };
    for (const auto& c : cases) {
        IKFPView* view = Create<IKFPView>(*c.clsid, IID_IKFPView);
        ASSERT_TRUE(view);
        BSTR text = nullptr;
        EXPECT_EQ(view->GetName(&text), S_OK);
        EXPECT_STREQ(text, c.name);
        SysFreeString(text);
        EXPECT_EQ(view->GetCaption(&text), S_OK);
        EXPECT_STREQ(text, c.caption);
        SysFreeString(text);

        // GetClassInfo must find type information whose coclass GUID equals the control's class,
        // so the control's type library has to be loadable.
        IProvideClassInfo2* info = nullptr;
        ASSERT_EQ(view->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)),
                  S_OK);
        ITypeInfo* type = nullptr;
        ASSERT_EQ(info->GetClassInfo(&type), S_OK);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(type->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(attr->typekind, TKIND_COCLASS);
        EXPECT_EQ(attr->guid, *c.clsid);
        type->ReleaseTypeAttr(attr);
        type->Release();
        // Preset to a GUID that is not null so the check can show that the failing call reset it
        // to GUID_NULL.
        GUID source = CLSID_KFPEmbedding;
        EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), E_FAIL);
        EXPECT_EQ(source, GUID_NULL);
        // Any GUID kind other than the default source dispatch ID is rejected as an invalid
        // argument.
        EXPECT_EQ(info->GetGUID(12345, &source), E_INVALIDARG);
        info->Release();

        // Nothing hosted: the host's command routing finds no group here.
        IOleCommandTarget* target = nullptr;
        ASSERT_EQ(view->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target)),
                  S_OK);
        OLECMD command{1, 0};
        // With no tool object hosted, any group, the null group included, is unknown to both
        // QueryStatus and Exec.
        EXPECT_EQ(target->QueryStatus(nullptr, 1, &command, nullptr), OLECMDERR_E_UNKNOWNGROUP);
        EXPECT_EQ(target->Exec(nullptr, 1, 0, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);
        target->Release();
        view->Release();
    }
}

// The model browser's GetState is not implemented, but it still resets the caller's VARIANT. A
// value preset to VT_I4 7 comes back VT_EMPTY.
TEST_F(ViewsTest, TheBrowsersGetStateClearsItsOutValue) {
    IKFPView* view = Create<IKFPView>(CLSID_KFPModelView, IID_IKFPView);
    ASSERT_TRUE(view);
    VARIANT state;
    state.vt = VT_I4;
    state.lVal = 7;
    EXPECT_EQ(view->GetState(&state), E_NOTIMPL);
    EXPECT_EQ(state.vt, VT_EMPTY);
    view->Release();
}

// Each case removes one piece that in-place activation needs. DoVerb must fail with E_FAIL without
// creating any child window, without telling the site it went in place, and without keeping a
// window of its own.
TEST_F(ViewsTest, ActivationWithAPieceMissingFailsAndLeavesNoWindow) {
    HWND container = NewWindow();
    ASSERT_TRUE(container);
    const struct {
        const char* name;
        bool site;
        bool inPlace;
        bool window;
        bool embedding;
    } cases[] = {
        {"no client site", false, true, true, true},
        {"no in-place site", true, false, true, true},
        {"no container window", true, true, false, true},
        {"no embedding object", true, true, true, false},
    };
    for (const auto& c : cases) {
        TestEmbedding embedding;
        // Without one, a class that makes no embedding object stands in for whatever the
        // prefix's registry holds.
        TestSite noEmbedding;
        Registration registration(CLSID_KFPEmbedding, c.embedding
                                                          ? static_cast<IUnknown*>(&embedding)
                                                          : noEmbedding.Unknown());
        TestSite site;
        site.inPlace = c.inPlace;
        site.window = c.window ? container : nullptr;
        IOleObject* control = Create<IOleObject>(CLSID_KFPModelView, IID_IOleObject);
        ASSERT_TRUE(control);
        // In the "no client site" case SetClientSite is never called, so DoVerb runs with no site
        // at all.
        if (c.site) {
            EXPECT_EQ(control->SetClientSite(&site), S_OK);
        }
        EXPECT_EQ(
            control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, container, nullptr),
            E_FAIL)
            << c.name;
        EXPECT_TRUE(Children(container).empty()) << c.name;
        EXPECT_EQ(site.activations, 0) << c.name;
        IOleWindow* window = nullptr;
        ASSERT_EQ(control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
        // A non-null sentinel shows that GetWindow clears its out value when there is no window.
        HWND handle = reinterpret_cast<HWND>(1);
        EXPECT_EQ(window->GetWindow(&handle), E_FAIL) << c.name;
        EXPECT_EQ(handle, nullptr);
        window->Release();
        // Clearing the client site before the final Release makes the control drop its site
        // reference. Both counts can then be checked against 1.
        control->SetClientSite(nullptr);
        control->Release();
        EXPECT_EQ(site.refs, 1) << c.name;
        EXPECT_EQ(embedding.refs, 1) << c.name;
    }
    DestroyWindow(container);
}

// Activation asks the embedding object for one area window inside the container, with flags 1, and
// tells the site once. A later OLEIVERB_SHOW reuses that area. IKFPView::Close destroys the area,
// ends in-place activation once, and releases the embedding.
TEST_F(ViewsTest, ActivationPutsTheControlInPlaceAndCloseTakesItAllBack) {
    HWND container = NewWindow();
    TestEmbedding embedding;
    Registration registration(CLSID_KFPEmbedding, &embedding);
    TestSite site;
    site.window = container;
    IOleObject* control = Create<IOleObject>(CLSID_KFPOutputView, IID_IOleObject);
    ASSERT_TRUE(control);
    ASSERT_EQ(control->SetClientSite(&site), S_OK);
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, container, nullptr),
              S_OK);
    EXPECT_EQ(embedding.container, container);
    const auto children = Children(container);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(embedding.area, children[0]);
    EXPECT_TRUE(embedding.siteGiven);
    EXPECT_EQ(embedding.areaFlags, 1);
    EXPECT_EQ(site.activations, 1);
    // Activated again (the pane shown again): the same window.
    EXPECT_EQ(control->DoVerb(OLEIVERB_SHOW, nullptr, &site, 0, container, nullptr), S_OK);
    EXPECT_EQ(Children(container).size(), 1u);

    IKFPView* view = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view)), S_OK);
    EXPECT_EQ(view->Close(), S_OK);
    view->Release();
    EXPECT_TRUE(Children(container).empty());
    EXPECT_EQ(site.deactivations, 1);
    // Back to the owner's single reference, so the control released the embedding object at Close.
    EXPECT_EQ(embedding.refs, 1);
    control->SetClientSite(nullptr);
    control->Release();
    EXPECT_EQ(site.refs, 1);
    DestroyWindow(container);
}

// Wine's own container hosts the control as any ActiveX container would: site first,
// InitNew, in-place activation.
TEST_F(ViewsTest, WinesOwnContainerHostsAControl) {
    // atl100.dll is loaded by name, so the test is skipped when it is missing instead of failing.
    HMODULE atl = LoadLibraryW(L"atl100.dll");
    if (!atl)
        GTEST_SKIP() << "atl100.dll is not in this Wine";
    using InitFn = BOOL(WINAPI*)();
    using CreateFn =
        HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**, IUnknown**, REFIID, IUnknown*);
    auto init =
        reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
    auto create = reinterpret_cast<CreateFn>(
        reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxCreateControlEx")));
    ASSERT_TRUE(init && create);
    // AtlAxWinInit registers the container window class that AtlAxCreateControlEx needs.
    ASSERT_TRUE(init());

    TestEmbedding embedding;
    Registration hostEmbedding(CLSID_KFPEmbedding, &embedding);
    // The control's class object from the server, for this process only.
    IClassFactory* factory = nullptr;
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // The container creates the control by class through COM. Registering the plug-in's own class
    // object for this process avoids depending on the prefix's registry.
    auto get = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(Server(), "DllGetClassObject")));
    ASSERT_EQ(get(CLSID_KFPResultListView, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_KFPResultListView, factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);

    HWND parent = NewWindow();
    ShowWindow(parent, SW_SHOWNA);
    IUnknown* host = nullptr;
    IUnknown* control = nullptr;
    // AtlAxCreateControlEx creates the control from its string, sites it in a container window
    // under `parent`, and returns both the container's host object and the control.
    const HRESULT hr = create(L"{7C3E0108-BB5E-4D2B-ADC1-6D353AE4F17D}", parent, nullptr, &host,
                              &control, IID_NULL, nullptr);
    EXPECT_EQ(hr, S_OK);
    if (control) {
        IOleWindow* window = nullptr;
        ASSERT_EQ(control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
        HWND handle = nullptr;
        EXPECT_EQ(window->GetWindow(&handle), S_OK);
        // The control's window is the embedding's area and a descendant of the parent, so the
        // control went in place under the container.
        EXPECT_TRUE(handle && IsChild(parent, handle));
        EXPECT_EQ(embedding.area, handle);
        window->Release();
        control->Release();
    }
    if (host)
        host->Release();
    DestroyWindow(parent);
    // The class object is revoked before the test's own reference is released, so COM drops its
    // reference while the factory is still alive.
    CoRevokeClassObject(cookie);
    factory->Release();
}

// A class object of a loaded module, registered for this process while it lives.
class ModuleClass {
public:
    // Gets a module's class object through its exported DllGetClassObject and registers it for
    // this process. If the export is missing, or the class or the registration fails, the cookie
    // stays 0 and Registered() reports false.
    ModuleClass(HMODULE module, const CLSID& clsid) {
        using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto get = reinterpret_cast<GetClassObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        if (get && SUCCEEDED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory_))))
            CoRegisterClassObject(clsid, factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                  &cookie_);
    }
    // Revoke first, so COM drops its reference, then release the reference taken from
    // DllGetClassObject.
    ~ModuleClass() {
        if (cookie_)
            CoRevokeClassObject(cookie_);
        if (factory_)
            factory_->Release();
    }
    bool Registered() const { return cookie_ != 0; }

private:
    IClassFactory* factory_ = nullptr;
    DWORD cookie_ = 0;
};

// An object that only has a window, as the tool's views have.
class WindowObject final : public IOleWindow {
public:
    // The window is not owned. The test destroys it itself after the embedding has given it back.
    explicit WindowObject(HWND window) : window_(window) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IOleWindow ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    KF_STACK_UNKNOWN
    STDMETHODIMP GetWindow(HWND* window) override {
        *window = window_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    HWND window_;
};

HMODULE PluginHostModule() {
    // GetModuleHandleW takes no reference and returns null when the module is not loaded. It is
    // loaded here because Server() loaded the plug-in that imports it.
    return GetModuleHandleW(L"pluginhost.dll"); // the plug-in imports it
}

// The real generic view and embedding from pluginhost.dll with the real output control. CreateView
// without a site or document builds a pane of its own, and Close destroys that pane.
TEST_F(ViewsTest, TheHostsGenericViewKeepsAPaneInPlaceUntilClosed) {
    ModuleClass generic(PluginHostModule(), CLSID_KFPGenericView);
    ModuleClass embedding(PluginHostModule(), CLSID_KFPEmbedding);
    ModuleClass control(Server(), CLSID_KFPOutputView);
    ASSERT_TRUE(generic.Registered() && embedding.Registered() && control.Registered());
    IKFPViewFactory* factory = Create<IKFPViewFactory>(CLSID_KFPOutputFactory, IID_IKFPViewFactory);
    ASSERT_TRUE(factory);
    IUnknown* created = nullptr;
    ASSERT_EQ(factory->CreateView(nullptr, nullptr, &created), S_OK);
    factory->Release();
    ASSERT_TRUE(created);

    IKFPView* view = nullptr;
    ASSERT_EQ(created->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view)), S_OK);
    BSTR name = nullptr;
    // The generic view answers GetName with the control's name, not a name of its own.
    EXPECT_EQ(view->GetName(&name), S_OK); // the control's
    EXPECT_STREQ(name, L"Draftora.Output");
    SysFreeString(name);
    IOleWindow* site = nullptr;
    ASSERT_EQ(created->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&site)), S_OK);
    HWND pane = nullptr;
    ASSERT_EQ(site->GetWindow(&pane), S_OK);
    site->Release();
    // Pane, control window, the embedding's area.
    EXPECT_EQ(Children(pane).size(), 2u);

    EXPECT_EQ(view->Close(), S_OK);
    // Closing the view destroyed the pane window itself, not just its contents.
    EXPECT_FALSE(IsWindow(pane));
    view->Release();
    created->Release();
}

// The real embedding makes an area under the container window. Host reparents the tool's window
// into that area and sizes it to the area's width. Releasing the embedding hands the window back
// alive under another parent, destroys the area, and drops the hosted object.
TEST_F(ViewsTest, TheEmbeddingHostsAWindowAndGivesItBack) {
    ModuleClass registration(PluginHostModule(), CLSID_KFPEmbedding);
    ASSERT_TRUE(registration.Registered());
    HWND control = NewWindow();
    HWND tool = NewWindow(OtherProc);
    // Sized to the rectangle given to CreateArea below, so the area's client width is known.
    MoveWindow(control, 0, 0, 320, 240, FALSE);
    IKFPEmbedding* embedding = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KFPEmbedding, nullptr, CLSCTX_INPROC_SERVER, IID_IKFPEmbedding,
                               reinterpret_cast<void**>(&embedding)),
              S_OK);
    RECT position{0, 0, 320, 240};
    EXPECT_EQ(embedding->SetContainerWindow(control), S_OK);
    EXPECT_EQ(embedding->CreateArea(control, &position, nullptr, nullptr, 1), S_OK);
    const auto areas = Children(control);
    ASSERT_EQ(areas.size(), 1u);
    WindowObject object(tool);
    EXPECT_EQ(embedding->Host(&object), S_OK);
    EXPECT_EQ(GetParent(tool), areas[0]);
    RECT area{}, hosted{};
    GetClientRect(areas[0], &area);
    GetWindowRect(tool, &hosted);
    // Checks only that the hosted window is as wide as the area's client rectangle.
    EXPECT_EQ(hosted.right - hosted.left, area.right);

    embedding->Release();
    // After the embedding's last release the WindowObject's count is back at 1, so every reference
    // the embedding took on it is gone.
    EXPECT_EQ(object.refs, 1);
    EXPECT_TRUE(IsWindow(tool));
    EXPECT_NE(GetParent(tool), areas[0]);
    EXPECT_FALSE(IsWindow(areas[0]));
    DestroyWindow(tool);
    DestroyWindow(control);
}

// The hooking routine over two windows with procedures of their own.
class RecordingHost final : public ui::WindowHost {
public:
    // Records which windows got WM_USER, then passes every message on to the procedure that was in
    // place before the hook. CallWindowProcW is used because that value need not be a plain
    // function pointer.
    LRESULT HostedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          WNDPROC previous) override {
        if (message == WM_USER)
            seen.push_back(window);
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
    std::vector<HWND> seen;
};

LONG_PTR Procedure(HWND window) {
    // Reads the current procedure so the tests can compare what is installed before hooking and
    // after unhooking.
    return GetWindowLongPtrW(window, GWLP_WNDPROC);
}

// Hooks two windows with different procedures to one host. The host sees each window's message,
// and each message then reaches that window's own procedure. Unhooking restores each procedure and
// removes the property.
TEST_F(ViewsTest, EachHookedWindowKeepsItsOwnProcedureAndGetsItBack) {
    HWND first = NewWindow(RecordingProc);
    HWND second = NewWindow(OtherProc);
    const LONG_PTR firstProc = Procedure(first), secondProc = Procedure(second);
    RecordingHost host;
    ASSERT_TRUE(ui::HookWindow(first, host));
    ASSERT_TRUE(ui::HookWindow(second, host));
    // A window that already carries a host cannot be hooked a second time.
    EXPECT_FALSE(ui::HookWindow(first, host)); // once only
    EXPECT_EQ(ui::HostOf(first), &host);
    EXPECT_TRUE(GetPropW(second, ui::kHostProperty));

    SendMessageW(first, WM_USER, 0, 0);
    SendMessageW(second, WM_USER, 0, 0);
    // The order shows that the host saw `first` before `second`, in the order of the sends.
    EXPECT_EQ(host.seen, (std::vector<HWND>{first, second}));
    // Each window's message went on to its own procedure.
    EXPECT_EQ(Received(),
              (std::vector<std::pair<HWND, UINT>>{{first, WM_USER}, {second, WM_USER}}));

    ui::UnhookWindow(first, host);
    ui::UnhookWindow(second, host);
    EXPECT_EQ(Procedure(first), firstProc);
    EXPECT_EQ(Procedure(second), secondProc);
    EXPECT_FALSE(GetPropW(first, ui::kHostProperty));
    // IsSubclassed must agree with the restored procedure: the window no longer carries the hook.
    EXPECT_FALSE(ui::IsSubclassed(second));
    SendMessageW(first, WM_USER, 0, 0);
    // After the unhook the host sees no further messages from the window.
    EXPECT_EQ(host.seen.size(), 2u); // a released control gets nothing more
    DestroyWindow(first);
    DestroyWindow(second);
}

// Holds the procedure that was installed when OverOursProc was put on top; OverOursProc forwards
// everything to it.
WNDPROC g_overOurs = nullptr;
LRESULT CALLBACK OverOursProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(g_overOurs, window, message, wParam, lParam);
}

// Another procedure is installed on top of the hook. Unhooking cannot take the hook out of the
// chain without removing that procedure, so OverOursProc stays installed. The hook's procedure
// stays in the chain as a pass-through: the property is gone, the host sees nothing, and the
// message still reaches RecordingProc.
TEST_F(ViewsTest, AProcedureInstalledOverOursSurvivesTheUnhook) {
    HWND window = NewWindow();
    RecordingHost host;
    ASSERT_TRUE(ui::HookWindow(window, host));
    g_overOurs = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OverOursProc)));
    ui::UnhookWindow(window, host);
    EXPECT_EQ(Procedure(window), reinterpret_cast<LONG_PTR>(OverOursProc));
    EXPECT_FALSE(GetPropW(window, ui::kHostProperty));
    SendMessageW(window, WM_USER, 0, 0);
    EXPECT_TRUE(host.seen.empty());
    // One entry: the WM_USER passed by OverOursProc, through the hook's procedure, to the window's
    // own procedure.
    EXPECT_EQ(Received().size(), 1u); // still reaches the window's own procedure

    // Another control may take the window up again.
    RecordingHost next;
    // With the property gone, another host can hook the same window, even though the earlier hook
    // procedure is still in the chain.
    ASSERT_TRUE(ui::HookWindow(window, next));
    SendMessageW(window, WM_USER, 0, 0);
    EXPECT_EQ(next.seen.size(), 1u);
    ui::UnhookWindow(window, next);
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
}

// RouteDockableMessage decides by pane kind and command ID whether a WM_COMMAND goes to the
// control, to the tool's previous procedure, or to both. For the Browser, 30002 goes to the
// control only, 10006 to the control and then the tool, and 30008 to the tool only. For Output,
// 30002 goes to the tool only. A WM_INITMENUPOPUP is trimmed and not passed on.
TEST_F(ViewsTest, ThePanesProcedureRoutesCommandsAndTrimsWithoutPassingPopupsOn) {
    HWND control = NewWindow();
    HWND tool = NewWindow(OtherProc);
    const auto previous = reinterpret_cast<WNDPROC>(Procedure(tool));
    using kf::model::DockableKind;

    // The window handle passed in is `tool`, so a command that reaches the previous procedure is
    // recorded under `tool`. A command sent to the control is recorded under `control`.
    ui::RouteDockableMessage(DockableKind::Browser, control, tool, WM_COMMAND, 30002, 0, previous);
    ui::RouteDockableMessage(DockableKind::Browser, control, tool, WM_COMMAND, 10006, 0, previous);
    ui::RouteDockableMessage(DockableKind::Browser, control, tool, WM_COMMAND, 30008, 0, previous);
    ui::RouteDockableMessage(DockableKind::Output, control, tool, WM_COMMAND, 30002, 0, previous);
    EXPECT_EQ(
        Received(),
        (std::vector<std::pair<HWND, UINT>>{
            {control, 30002}, {control, 10006}, {tool, 10006}, {tool, 30008}, {tool, 30002}}));

    Received().clear();
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 110, L"Copy");
    AppendMenuW(popup, MF_STRING, 120, L"Undo");
    AppendMenuW(popup, MF_STRING, 122, L"Redo");
    AppendMenuW(popup, MF_STRING, 1, L"Clear");
    // The Output pane handles the popup itself: it returns 0, removes items, and does not call the
    // tool's procedure.
    EXPECT_EQ(ui::RouteDockableMessage(DockableKind::Output, control, tool, WM_INITMENUPOPUP,
                                       reinterpret_cast<WPARAM>(popup), 0, previous),
              0);
    // Of the four items two remain, and the one at index 1 has ID 1.
    EXPECT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(GetMenuItemID(popup, 1), 1u);
    EXPECT_TRUE(Received().empty());
    DestroyMenu(popup);
    DestroyWindow(control);
    DestroyWindow(tool);
}

// What a show-and-close cycle could leave behind.
struct Footprint {
    // Count of the thread's windows, top-level windows and their descendants.
    std::size_t windows = 0;
    std::size_t hooked = 0; // windows carrying PROP_KFPWND
    // The process's kernel handle count, as GetProcessHandleCount reports it.
    DWORD handles = 0;
    // The process's private commit, from PROCESS_MEMORY_COUNTERS_EX::PrivateUsage.
    SIZE_T privateBytes = 0;
};

// The enumeration callback for Measure: counts every window, and the hooked ones separately.
BOOL CALLBACK CountWindow(HWND window, LPARAM out) {
    auto* f = reinterpret_cast<Footprint*>(out);
    ++f->windows;
    if (GetPropW(window, ui::kHostProperty))
        ++f->hooked;
    return TRUE;
}

// EnumThreadWindows visits only this thread's top-level windows. Each of them is counted, and then
// all its descendants through EnumChildWindows, so every window of the thread is counted once.
Footprint Measure() {
    Footprint f;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND top, LPARAM out) {
            CountWindow(top, out);
            EnumChildWindows(top, CountWindow, out);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    GetProcessHandleCount(GetCurrentProcess(), &f.handles);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    // PrivateUsage exists only in the extended structure, so cb must be its size and the call must
    // be given the same size.
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof memory);
    f.privateBytes = memory.PrivateUsage;
    return f;
}

// A hundred rounds over the three dockable factories, 300 cycles in all. Each cycle creates a pane
// with the real generic view, closes it, and hooks and unhooks a tool window. Afterwards the
// window count must be unchanged, nothing may be hooked, the handle count may not have grown, and
// private bytes may grow by at most 1 MiB.
TEST_F(ViewsTest, AHundredShowAndCloseCyclesLeaveNothingBehind) {
    ModuleClass generic(PluginHostModule(), CLSID_KFPGenericView);
    ModuleClass embedding(PluginHostModule(), CLSID_KFPEmbedding);
    // The controls too: the test does not rely on the prefix's registry.
    ModuleClass browser(Server(), CLSID_KFPModelView);
    ModuleClass results(Server(), CLSID_KFPResultListView);
    ModuleClass output(Server(), CLSID_KFPOutputView);
    ASSERT_TRUE(generic.Registered() && embedding.Registered() && browser.Registered() &&
                results.Registered() && output.Registered());
    HWND tool = NewWindow(OtherProc);
    RecordingHost host;
    // A failed ASSERT in the lambda ends only that cycle, because gtest's fatal assertions return
    // from the function they are in; the loops carry on.
    auto cycle = [&](const CLSID& factoryClass) {
        IKFPViewFactory* factory = Create<IKFPViewFactory>(factoryClass, IID_IKFPViewFactory);
        ASSERT_TRUE(factory);
        IUnknown* created = nullptr;
        ASSERT_EQ(factory->CreateView(nullptr, nullptr, &created), S_OK);
        factory->Release();
        IKFPView* view = nullptr;
        created->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view));
        EXPECT_EQ(view->Close(), S_OK);
        view->Release();
        created->Release();
        // The hosted tool window's hook comes and goes with it.
        ASSERT_TRUE(ui::HookWindow(tool, host));
        ui::UnhookWindow(tool, host);
    };
    const CLSID* panes[] = {&CLSID_KFPModelFactory, &CLSID_KFPResultListFactory,
                            &CLSID_KFPOutputFactory};
    // Measuring only after these rounds keeps one-time allocations out of the comparison.
    for (int i = 0; i < 5; ++i) // warm-up: classes registered, caches filled
        for (const CLSID* pane : panes)
            cycle(*pane);
    const Footprint before = Measure();
    for (int i = 0; i < 100; ++i)
        for (const CLSID* pane : panes)
            cycle(*pane);
    const Footprint after = Measure();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.hooked, 0u);
    EXPECT_LE(after.handles, before.handles);
    // 1024 * 1024 bytes of slack: allocator growth of the process itself below this does not fail
    // the test.
    EXPECT_LE(after.privateBytes, before.privateBytes + 1024 * 1024);
    DestroyWindow(tool);
}

// --- the editors

// The host's status bar object an editor's site gives: records what the editor sets.
class TestStatusBar final : public IKFPStatusBar {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IKFPStatusBar ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    KF_STACK_UNKNOWN
    STDMETHODIMP SetPanes(LONG count, const LONG* given) override {
        widths.assign(given, given + count);
        return S_OK;
    }
    STDMETHODIMP SetPaneText(LONG pane, BSTR text) override {
        // Keeps every call in order, with a null text recorded as the empty string, so a test can
        // compare the whole sequence of texts.
        texts.emplace_back(pane, text ? text : L"");
        return S_OK;
    }
    std::vector<LONG> widths;
    std::vector<std::pair<LONG, std::wstring>> texts;
};

// The editor's site as a service provider: the status bar and the host document.
class EditorServices final : public IServiceProvider {
public:
    // Neither pointer is owned. Both objects live on the test's stack and must outlive the
    // services.
    EditorServices(IKFPStatusBar* bar, IKFPDocument* document) : bar_(bar), document_(document) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IServiceProvider ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    KF_STACK_UNKNOWN
    STDMETHODIMP QueryService(REFGUID service, REFIID iid, void** out) override {
        *out = nullptr;
        // Services are picked by the service GUID. The requested interface then goes to that
        // object's QueryInterface, so references are counted there. Any other service leaves the
        // out value null with E_NOINTERFACE.
        if (service == IID_IKFPStatusBar)
            return bar_->QueryInterface(iid, out);
        if (service == IID_IKFPDocument)
            return document_->QueryInterface(iid, out);
        return E_NOINTERFACE;
    }

private:
    IKFPStatusBar* bar_;
    IKFPDocument* document_;
};

// A view object of the tool: a view frame window holding its diagram window.
class ToolViewObject final : public IDispatch, public IOleWindow {
public:
    // The frame uses OtherProc's class. The diagram is a child of the class NewWindow registers
    // for RecordingProc, so that class must already be registered in the process when this runs.
    ToolViewObject() {
        frame = NewWindow(OtherProc);
        diagram = CreateWindowExW(0, L"KFViewsTestWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100,
                                  100, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    // Destroying the frame also destroys its child diagram window.
    ~ToolViewObject() { DestroyWindow(frame); }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch)
            *out = static_cast<IDispatch*>(this);
        else if (iid == IID_IOleWindow)
            *out = static_cast<IOleWindow*>(this);
        else
            *out = nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    KF_STACK_UNKNOWN
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        // No names and no members, so any dispatch call the editor makes on the tool's view fails.
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP GetWindow(HWND* window) override {
        *window = frame;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    HWND frame = nullptr;
    HWND diagram = nullptr;
};

// The IDE's group of a place of the editor's menus and toolbars.
GUID EditorGroup(unsigned place) {
    // `place` is added to the first field, so groups differ only there: place 9 gives 0x4D7E0009.
    return {0x4D7E0000u + place, 0xAE48, 0x48AC, {0xAE, 0xDF, 0xB8, 0x48, 0x87, 0xCE, 0x5C, 0xE8}};
}

// One OOM editor through its whole life: the status bar set at activation, no icon or command
// routing until a tool view object is shown, hooks on the frame and diagram windows while it is
// shown, Save consulting the host document, and Close returning everything.
TEST_F(ViewsTest, AnEditorShowsAViewObjectAndGivesItsWindowsBackAtClose) {
    HWND container = NewWindow();
    TestEmbedding embedding;
    Registration registration(CLSID_KFPEmbedding, &embedding);
    TestStatusBar bar;
    TestDocument document(L"C:\\Models\\sales.oom");
    EditorServices services(&bar, &document);
    TestSite site;
    site.window = container;
    site.services = &services;
    IOleObject* control = Create<IOleObject>(CLSID_KFPOOMEditor, IID_IOleObject);
    ASSERT_TRUE(control);
    ASSERT_EQ(control->SetClientSite(&site), S_OK);
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, container, nullptr),
              S_OK);
    // The status bar: two panes, the second as wide as its text and a margin.
    ASSERT_EQ(bar.widths.size(), 2u);
    EXPECT_EQ(bar.widths[0], 100);
    EXPECT_GT(bar.widths[1], 6);
    // Exactly one text was set: pane 1, the second pane.
    EXPECT_EQ(bar.texts, (std::vector<std::pair<LONG, std::wstring>>{{1, L"Read Only"}}));

    IKFPView* view = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view)), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(view->GetName(&text), S_OK);
    EXPECT_STREQ(text, L"Draftora.OOM");
    SysFreeString(text);
    EXPECT_EQ(view->GetCaption(&text), S_OK);
    EXPECT_STREQ(text, L"OOM");
    SysFreeString(text);
    LONG icon = 1;
    // GetIcon fails until a tool view object is shown.
    EXPECT_EQ(view->GetIcon(&icon), E_FAIL); // nothing hosted yet
    IOleCommandTarget* target = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target)),
              S_OK);
    const GUID palette = EditorGroup(9);
    // With nothing shown, even a known group of the editor is refused as unknown.
    EXPECT_EQ(target->Exec(&palette, 3052, 0, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);

    ToolViewObject tool;
    // Kept so that after Close both windows can be checked to have their own procedures back.
    const auto frameProc = Procedure(tool.frame), diagramProc = Procedure(tool.diagram);
    // Showing null is E_POINTER and must change nothing.
    EXPECT_EQ(view->ShowObject(nullptr), E_POINTER);
    ASSERT_EQ(view->ShowObject(&tool), S_OK);
    // The embedding receives the tool object's IDispatch pointer and is activated once.
    EXPECT_EQ(embedding.hosted, static_cast<IDispatch*>(&tool));
    EXPECT_EQ(embedding.activated, 1);
    EXPECT_TRUE(GetPropW(tool.frame, ui::kHostProperty));
    EXPECT_TRUE(GetPropW(tool.diagram, ui::kHostProperty));
    EXPECT_EQ(view->GetIcon(&icon), S_OK);
    EXPECT_EQ(icon, 10200);
    // The same object again changes nothing.
    ASSERT_EQ(view->ShowObject(&tool), S_OK);
    EXPECT_TRUE(GetPropW(tool.diagram, ui::kHostProperty));

    // The hooked windows: the frame swallows the tool's file accelerators; the diagram window
    // passes the tool's check on after the editor; the palette's tool reaches the frame.
    SendMessageW(tool.frame, WM_COMMAND, MAKEWPARAM(50, 1), 0);
    SendMessageW(tool.frame, WM_COMMAND, MAKEWPARAM(3002, 1), 0);
    SendMessageW(tool.diagram, WM_COMMAND, MAKEWPARAM(2601, 0), 0);
    SendMessageW(tool.diagram, WM_COMMAND, MAKEWPARAM(30000, 0), 0);
    EXPECT_EQ(Received(), (std::vector<std::pair<HWND, UINT>>{{tool.diagram, 2601}}));
    Received().clear();
    // Command states use the OLECMDF bits: 1 is supported, 3 is supported and enabled, and 7 also
    // has the latched bit. states[2] is queried but not checked.
    OLECMD states[] = {{2700, 0}, {3053, 0}, {2723, 0}, {3240, 0}};
    ASSERT_EQ(target->QueryStatus(&palette, 4, states, nullptr), S_OK);
    EXPECT_EQ(states[0].cmdf, 7u);
    EXPECT_EQ(states[1].cmdf, 1u);
    EXPECT_EQ(states[3].cmdf, 3u);
    // Exec of 3240 sends it to the tool's frame as WM_COMMAND and still answers
    // OLECMDERR_E_UNKNOWNGROUP. Afterwards 3240 reads as latched, 3 becoming 7.
    EXPECT_EQ(target->Exec(&palette, 3240, 0, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(Received(), (std::vector<std::pair<HWND, UINT>>{{tool.frame, 3240}}));
    ASSERT_EQ(target->QueryStatus(&palette, 1, &states[3], nullptr), S_OK);
    EXPECT_EQ(states[3].cmdf, 7u);
    const GUID foreign = CLSID_KFPEmbedding;
    // A group other than the editor's, or no group at all, is refused as unknown.
    EXPECT_EQ(target->QueryStatus(&foreign, 1, states, nullptr), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(target->Exec(nullptr, 3240, 0, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);

    // The document: saving asks the host document for its name (without the plug-in service
    // nothing is written).
    IKFPDocument* editorDocument = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IKFPDocument, reinterpret_cast<void**>(&editorDocument)),
              S_OK);
    // The editor's document does not implement GetDocumentFileName itself.
    EXPECT_EQ(editorDocument->GetDocumentFileName(&text), E_NOTIMPL);
    // Save fails here but has already asked the host document for its save name once.
    EXPECT_NE(editorDocument->Save(), S_OK);
    EXPECT_EQ(document.saveNamesAsked, 1);
    editorDocument->Release();

    // Closed: both windows have their own procedures back and no property; their messages
    // reach the tool alone; nothing is hosted.
    EXPECT_EQ(view->Close(), S_OK);
    EXPECT_EQ(Procedure(tool.frame), frameProc);
    EXPECT_EQ(Procedure(tool.diagram), diagramProc);
    EXPECT_FALSE(GetPropW(tool.frame, ui::kHostProperty));
    EXPECT_FALSE(GetPropW(tool.diagram, ui::kHostProperty));
    Received().clear();
    SendMessageW(tool.frame, WM_COMMAND, MAKEWPARAM(50, 1), 0);
    SendMessageW(tool.diagram, WM_COMMAND, MAKEWPARAM(30000, 0), 0);
    EXPECT_EQ(Received(),
              (std::vector<std::pair<HWND, UINT>>{{tool.frame, 50}, {tool.diagram, 30000}}));
    // After Close the icon and the command routing are back to the state before ShowObject.
    EXPECT_EQ(view->GetIcon(&icon), E_FAIL);
    EXPECT_EQ(target->Exec(&palette, 3240, 0, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_TRUE(Children(container).empty());
    EXPECT_EQ(site.deactivations, 1);
    target->Release();
    view->Release();
    control->SetClientSite(nullptr);
    control->Release();
    // The tool object, the status bar and the site are all back at their owner's single reference,
    // so the editor released each one.
    EXPECT_EQ(tool.refs, 1);
    EXPECT_EQ(bar.refs, 1);
    EXPECT_EQ(site.refs, 1);
    DestroyWindow(container);
}

// Before in-place activation ShowObject fails with E_UNEXPECTED, hooks no window and keeps no
// reference. Once active, Save with an empty host file name asks once for the name and fails with
// E_FAIL. Releasing the control without Close still frees the area and every reference.
TEST_F(ViewsTest, AnEditorRefusesWhatItCannotShowOrSave) {
    HWND container = NewWindow();
    TestEmbedding embedding;
    Registration registration(CLSID_KFPEmbedding, &embedding);
    TestStatusBar bar;
    TestDocument unnamed(L"");
    EditorServices services(&bar, &unnamed);
    TestSite site;
    site.window = container;
    site.services = &services;
    IOleObject* control = Create<IOleObject>(CLSID_KFPOOMEditor, IID_IOleObject);
    ASSERT_TRUE(control);
    IKFPView* view = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view)), S_OK);
    // Not in place yet: nothing to show the object in, and no window of it is hooked.
    ToolViewObject tool;
    // Not yet activated, the editor has nowhere to host the object, so it neither hooks the tool's
    // windows nor keeps a reference.
    EXPECT_EQ(view->ShowObject(&tool), E_UNEXPECTED);
    EXPECT_FALSE(ui::IsSubclassed(tool.frame));
    EXPECT_EQ(tool.refs, 1);

    // A document without a name to save under saves nothing.
    ASSERT_EQ(control->SetClientSite(&site), S_OK);
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, container, nullptr),
              S_OK);
    IKFPDocument* document = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IKFPDocument, reinterpret_cast<void**>(&document)), S_OK);
    // The host document's empty save name leaves nothing to save under, so Save fails after asking
    // once.
    EXPECT_EQ(document->Save(), E_FAIL);
    EXPECT_EQ(unnamed.saveNamesAsked, 1);
    document->Release();
    view->Release();
    // Released without Close: the control still lets go of everything.
    control->SetClientSite(nullptr);
    control->Release();
    EXPECT_EQ(bar.refs, 1);
    EXPECT_EQ(site.refs, 1);
    EXPECT_TRUE(Children(container).empty());
    DestroyWindow(container);
}

// The PDM editor hooks the same two windows but filters fewer commands than the OOM editor. On the
// diagram 60999 is swallowed and 30000 passes; on the frame 3002 passes and 51 is swallowed. Its
// icon is 10201.
TEST_F(ViewsTest, ThePhysicalModelEditorRoutesLess) {
    HWND container = NewWindow();
    TestEmbedding embedding;
    Registration registration(CLSID_KFPEmbedding, &embedding);
    TestSite site;
    site.window = container;
    IOleObject* control = Create<IOleObject>(CLSID_KFPPDMEditor, IID_IOleObject);
    ASSERT_TRUE(control);
    ASSERT_EQ(control->SetClientSite(&site), S_OK);
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, container, nullptr),
              S_OK);
    IKFPView* view = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view)), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(view->GetName(&text), S_OK);
    EXPECT_STREQ(text, L"Draftora.PDM");
    SysFreeString(text);
    EXPECT_EQ(view->GetCaption(&text), S_OK);
    EXPECT_STREQ(text, L"PDM");
    SysFreeString(text);
    ToolViewObject tool;
    ASSERT_EQ(view->ShowObject(&tool), S_OK);
    LONG icon = 0;
    EXPECT_EQ(view->GetIcon(&icon), S_OK);
    EXPECT_EQ(icon, 10201);

    // Only the rename goes to the editor alone; generation is no accelerator of this editor.
    SendMessageW(tool.diagram, WM_COMMAND, MAKEWPARAM(60999, 0), 0);
    SendMessageW(tool.diagram, WM_COMMAND, MAKEWPARAM(30000, 0), 0);
    SendMessageW(tool.frame, WM_COMMAND, MAKEWPARAM(3002, 1), 0);
    SendMessageW(tool.frame, WM_COMMAND, MAKEWPARAM(51, 1), 0);
    EXPECT_EQ(Received(),
              (std::vector<std::pair<HWND, UINT>>{{tool.diagram, 30000}, {tool.frame, 3002}}));

    // Its groups: the kind tools are accepted and left alone, the report's are not its own.
    IOleCommandTarget* target = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target)),
              S_OK);
    // Places 10, 11 and 14 give three groups of the editor's menus and toolbars.
    const GUID kinds = EditorGroup(10), database = EditorGroup(11), report = EditorGroup(14);
    // Exec in the kinds group succeeds, while QueryStatus answers for the database group and
    // refuses the report group as unknown.
    EXPECT_EQ(target->Exec(&kinds, 31002, 0, nullptr, nullptr), S_OK);
    OLECMD command{2601, 0};
    EXPECT_EQ(target->QueryStatus(&database, 1, &command, nullptr), S_OK);
    EXPECT_EQ(target->QueryStatus(&report, 1, &command, nullptr), OLECMDERR_E_UNKNOWNGROUP);
    target->Release();

    // Close unhooks both tool windows, and the tool object's count is back at 1 once the control
    // is released.
    EXPECT_EQ(view->Close(), S_OK);
    EXPECT_FALSE(ui::IsSubclassed(tool.frame));
    EXPECT_FALSE(ui::IsSubclassed(tool.diagram));
    view->Release();
    control->SetClientSite(nullptr);
    control->Release();
    EXPECT_EQ(tool.refs, 1);
    DestroyWindow(container);
}

// Twenty OOM editor cycles through the real generic view and embedding. Each cycle creates the
// editor with a host document, shows the same tool object, checks the diagram is hooked, and
// closes. The same footprint limits as the dockable test apply, and the tool object and the
// document must be back at one reference.
TEST_F(ViewsTest, TwentyEditorOpenAndCloseCyclesLeaveNothingBehind) {
    ModuleClass generic(PluginHostModule(), CLSID_KFPGenericView);
    ModuleClass embedding(PluginHostModule(), CLSID_KFPEmbedding);
    ModuleClass editor(Server(), CLSID_KFPOOMEditor);
    ASSERT_TRUE(generic.Registered() && embedding.Registered() && editor.Registered());
    ToolViewObject tool;
    TestDocument document(L"C:\\Models\\sales.oom");
    auto cycle = [&] {
        IKFPViewFactory* factory =
            Create<IKFPViewFactory>(CLSID_KFPOOMFactory, IID_IKFPViewFactory);
        ASSERT_TRUE(factory);
        IUnknown* created = nullptr;
        // No site, but a document: the real generic view builds the pane, and the factory's check
        // of the document's file name passes for the ".oom" name.
        ASSERT_EQ(factory->CreateView(nullptr, &document, &created), S_OK);
        factory->Release();
        IKFPView* view = nullptr;
        created->QueryInterface(IID_IKFPView, reinterpret_cast<void**>(&view));
        EXPECT_EQ(view->ShowObject(&tool), S_OK);
        // Shown means hooked; Close must take the hook away again, which the zero hooked count
        // after the loop confirms.
        EXPECT_TRUE(GetPropW(tool.diagram, ui::kHostProperty));
        EXPECT_EQ(view->Close(), S_OK);
        view->Release();
        created->Release();
    };
    // Three rounds before measuring, so one-time allocations and class registrations are not
    // counted against the cycles.
    for (int i = 0; i < 3; ++i) // warm-up: classes registered, caches filled
        cycle();
    const Footprint before = Measure();
    for (int i = 0; i < 20; ++i)
        cycle();
    const Footprint after = Measure();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.hooked, 0u);
    EXPECT_LE(after.handles, before.handles);
    EXPECT_LE(after.privateBytes, before.privateBytes + 1024 * 1024);
    EXPECT_EQ(tool.refs, 1);
    // Every cycle's view released its reference on the host document.
    EXPECT_EQ(document.refs, 1);
}

} // namespace
} // namespace kf::model::wintest
