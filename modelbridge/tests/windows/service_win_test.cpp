// The plug-in service through COM under Wine, as the IDE's framework drives it: the real
// host framework (pluginhost.dll) and the modelling tool's stand-in (draftora.dll), both
// registered by the test set-up. The plug-in is registered here again, since other tests of
// the prefix unregister it.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <utility>

#include "kf/wintest/process.h"
#include "modelbridge.h"

namespace {

using kf::wintest::Beside;
using kf::wintest::ReadFile;
using kf::wintest::RunProcess;
using kf::wintest::WinePath;

const std::wstring kTranscript = Beside(L"service.transcript");
const wchar_t kSettingsKey[] = L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Draftora 10";

const IID kPlugoutIid = {
    0x5ee2183b, 0xbed3, 0x4419, {0x84, 0xfb, 0x7f, 0x9a, 0x96, 0x3d, 0xcc, 0x34}};

using DumpMenusFn = HRESULT(__stdcall*)(const wchar_t*);
using FreeMenusFn = HRESULT(__stdcall*)();
DumpMenusFn g_dumpMenus = nullptr;
FreeMenusFn g_freeMenus = nullptr;

// COM for the test thread; the host framework as COM loads it for its menu service class
// (so the plug-in's load-time import binds to the same module, and the menus it hands over
// are the ones printed here), recording into a transcript; the plug-in registered.
class HostEnvironment : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        DeleteFileW(kTranscript.c_str());
        SetEnvironmentVariableW(L"KF_HOST_TRANSCRIPT", kTranscript.c_str());
        wchar_t path[MAX_PATH];
        DWORD size = sizeof path;
        ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT,
                               L"CLSID\\{7C3E0007-BB5E-4D2B-ADC1-6D353AE4F17D}\\InprocServer32",
                               nullptr, RRF_RT_REG_SZ, nullptr, path, &size),
                  ERROR_SUCCESS);
        HMODULE host = LoadLibraryW(path);
        ASSERT_TRUE(host);
        g_dumpMenus = reinterpret_cast<DumpMenusFn>(
            reinterpret_cast<void*>(GetProcAddress(host, "KFHostDumpMenus")));
        g_freeMenus = reinterpret_cast<FreeMenusFn>(
            reinterpret_cast<void*>(GetProcAddress(host, "KFHostFreeMenus")));
        ASSERT_TRUE(g_dumpMenus && g_freeMenus);
        ASSERT_EQ(RunProcess(L"regsvr32.exe /s \"" + WinePath(KF_MODELBRIDGE_DLL) + L"\""), 0);
    }
    void TearDown() override {
        RunProcess(L"regsvr32.exe /s /u \"" + WinePath(KF_MODELBRIDGE_DLL) + L"\"");
        CoUninitialize();
    }
};
[[maybe_unused]] const auto* const g_environment =
    testing::AddGlobalTestEnvironment(new HostEnvironment);

// A site that counts its references.
class Site final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    ULONG refs = 1;
};

template <class T> T* Query(IUnknown* object, REFIID iid) {
    void* p = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, &p), S_OK);
    return static_cast<T*>(p);
}

// One plug-in service object with its three host interfaces.
class ServiceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoCreateInstance(CLSID_KFPDRService, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IKFPDRService, reinterpret_cast<void**>(&service_)),
                  S_OK);
        site_ = Query<IKFPPluginSite>(service_, IID_IKFPPluginSite);
        lifecycle_ = Query<IKFPPluginLifecycle>(service_, IID_IKFPPluginLifecycle);
        commands_ = Query<IKFPPluginCommands>(service_, IID_IKFPPluginCommands);
    }
    void TearDown() override { ReleaseService(); }
    void ReleaseService() {
        Release(commands_);
        Release(lifecycle_);
        Release(site_);
        Release(service_);
    }
    template <class T> static void Release(T*& p) {
        if (p)
            std::exchange(p, nullptr)->Release();
    }
    // The IDE's start: site, then Initialize.
    void Start() {
        ASSERT_EQ(site_->SetSite(&host_), S_OK);
        ASSERT_EQ(lifecycle_->Initialize(), S_OK);
    }
    // What the host prints for one menu id ("{4D7E010n-...}").
    std::string Menus(const wchar_t* menuId) {
        std::size_t before = ReadFile(kTranscript).size();
        EXPECT_EQ(g_dumpMenus(menuId), S_OK);
        return ReadFile(kTranscript).substr(before);
    }

    Site host_;
    IKFPDRService* service_ = nullptr;
    IKFPPluginSite* site_ = nullptr;
    IKFPPluginLifecycle* lifecycle_ = nullptr;
    IKFPPluginCommands* commands_ = nullptr;
};

const wchar_t kMainMenu[] = L"{4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}";
const wchar_t kRepositoryMenu[] = L"{4D7E0102-AE48-48AC-AEDF-B84887CE5CE8}";
const wchar_t kTargetMenu[] = L"{4D7E0103-AE48-48AC-AEDF-B84887CE5CE8}";
const wchar_t kLibraryMenu[] = L"{4D7E0104-AE48-48AC-AEDF-B84887CE5CE8}";
const wchar_t kObjectMenu[] = L"{4D7E0105-AE48-48AC-AEDF-B84887CE5CE8}";

// Every out-pointer is checked before anything runs; the toolbars are not implemented.
TEST_F(ServiceTest, NullOutPointersAndTheToolbars) {
    BSTR name = SysAllocString(L"Target");
    EXPECT_EQ(site_->GetSite(nullptr), E_POINTER);
    EXPECT_EQ(service_->GetPlugout(nullptr), E_POINTER);
    EXPECT_EQ(commands_->GetName(nullptr), E_POINTER);
    EXPECT_EQ(commands_->GetMainMenu(nullptr), E_POINTER);
    EXPECT_EQ(commands_->GetContextMenu(name, nullptr), E_POINTER);
    EXPECT_EQ(commands_->QueryCommandState(name, 30008, nullptr), E_POINTER);
    IUnknown* toolbars = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(commands_->GetToolbars(&toolbars), E_NOTIMPL);
    EXPECT_EQ(toolbars, nullptr);
    SysFreeString(name);
}

// The site is kept once, with a reference of its own that goes with the service.
TEST_F(ServiceTest, TheSiteIsKeptOnce) {
    IUnknown* got = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(site_->GetSite(&got), E_UNEXPECTED);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(site_->SetSite(nullptr), E_INVALIDARG);
    ASSERT_EQ(site_->SetSite(&host_), S_OK);
    Site other;
    EXPECT_EQ(site_->SetSite(&other), E_UNEXPECTED);
    EXPECT_EQ(other.refs, 1u);
    ASSERT_EQ(site_->GetSite(&got), S_OK);
    EXPECT_EQ(got, static_cast<IUnknown*>(&host_));
    EXPECT_EQ(host_.refs, 3u); // ours, the service's, the one handed out
    got->Release();
    ReleaseService();
    EXPECT_EQ(host_.refs, 1u);
}

TEST_F(ServiceTest, TheNameIsTheStringTableText) {
    BSTR name = nullptr;
    ASSERT_EQ(commands_->GetName(&name), S_OK);
    EXPECT_STREQ(name, L"Draftora Plug-in");
    SysFreeString(name);
}

// The tool's plug-out is created in process once; each call hands out a new reference.
TEST_F(ServiceTest, ThePlugoutIsTheSameObjectEachTime) {
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(service_->GetPlugout(&first), S_OK);
    ASSERT_EQ(service_->GetPlugout(&second), S_OK);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    IUnknown* own = Query<IUnknown>(first, kPlugoutIid);
    ASSERT_TRUE(own);
    IUnknown* identity = Query<IUnknown>(own, IID_IUnknown);
    EXPECT_EQ(identity, first);
    identity->Release();
    own->Release();
    second->Release();
    first->Release();
}

// The menus are the resources, registered with the host's menu service under the IDE's menu
// ids and handed over; the IDE gets the menu set.
TEST_F(ServiceTest, TheMenusAreHandedToTheHost) {
    Start();
    ASSERT_EQ(g_freeMenus(), S_OK);
    IUnknown* set = nullptr;
    ASSERT_EQ(commands_->GetMainMenu(&set), S_OK);
    ASSERT_TRUE(set);
    if (IUnknown* menuSet = Query<IUnknown>(set, IID_IKFPMenuSet))
        menuSet->Release();
    set->Release();
    std::string main = Menus(kMainMenu);
    EXPECT_NE(main.find("menu: popup \"Draftora\"\n"), std::string::npos) << main;
    EXPECT_NE(main.find("menu:   30011 \"Open Draftora Workspace\"\n"), std::string::npos) << main;
    std::string repository = Menus(kRepositoryMenu);
    EXPECT_NE(repository.find("menu:   60064 \"Locks\"\n"), std::string::npos) << repository;

    struct Case {
        const wchar_t* name;
        const wchar_t* menuId;
        const char* item;
    };
    for (const Case& c :
         {Case{L"Target", kTargetMenu, "menu:   30005 \"Plug-in Attributes...\"\n"},
          Case{L"KFObject", kObjectMenu, "menu:   30007 \"Find in Class Diagram\"\n"}}) {
        BSTR name = SysAllocString(c.name);
        set = nullptr;
        EXPECT_EQ(commands_->GetContextMenu(name, &set), S_OK);
        if (set)
            set->Release();
        SysFreeString(name);
        std::string menus = Menus(c.menuId);
        EXPECT_NE(menus.find(c.item), std::string::npos) << menus;
    }
    BSTR unknown = SysAllocString(L"Workspace");
    set = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(commands_->GetContextMenu(unknown, &set), E_FAIL);
    EXPECT_EQ(set, nullptr);
    SysFreeString(unknown);
    EXPECT_EQ(lifecycle_->Terminate(), S_OK);
    EXPECT_EQ(g_freeMenus(), S_OK);
}

// "Library" has its test code generation item while the setting in the plug-in's real
// registry key is nonzero.
TEST_F(ServiceTest, TheLibraryMenuFollowsTheSettingInTheRegistry) {
    Start();
    for (DWORD testCodeGen : {0u, 1u}) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"TestCodeGen", REG_DWORD,
                                  &testCodeGen, sizeof testCodeGen),
                  ERROR_SUCCESS);
        ASSERT_EQ(g_freeMenus(), S_OK);
        BSTR name = SysAllocString(L"Library");
        IUnknown* set = nullptr;
        EXPECT_EQ(commands_->GetContextMenu(name, &set), S_OK);
        if (set)
            set->Release();
        SysFreeString(name);
        std::string menus = Menus(kLibraryMenu);
        EXPECT_NE(menus.find("menu:   30006 \"Open Class Diagram\"\n"), std::string::npos) << menus;
        EXPECT_EQ(menus.find("menu:   30014 \"Test Code Generation\"\n") != std::string::npos,
                  testCodeGen != 0)
            << menus;
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"TestCodeGen");
    EXPECT_EQ(lifecycle_->Terminate(), S_OK);
    EXPECT_EQ(g_freeMenus(), S_OK);
}

} // namespace
