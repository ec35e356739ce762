// pluginhost.dll's objects under Wine: workspace, targets, libraries and entries over real
// files, enumerators, the result list, the settings key regsvr32 of the plug-in wrote, the
// main window object and the registered menu service.
#include <windows.h>

#include <oleidl.h>
#include <servprov.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <commctrl.h>
#include <docobj.h>

#include "KFGenericPlugin.h"
#include "kf/automation/dispatch.h"
#include "kf/automation/toolcontract.h"
#include "kf/wintest/process.h"

namespace {

namespace fs = std::filesystem;
using kf::wintest::RunProcess;
using kf::wintest::WinePath;

// Service ids passed to the host's IServiceProvider::QueryService through Service().
const GUID SID_View = {
    0x2347a5f2, 0x0bdf, 0x4410, {0x98, 0x08, 0x42, 0x4b, 0x26, 0xd0, 0xca, 0xf7}};
const GUID SID_Shell = {
    0x3ce79670, 0xb5f1, 0x41cf, {0x8f, 0xdf, 0xb2, 0x56, 0xc2, 0x01, 0xe1, 0x21}};
const GUID SID_Workspace = {
    0x3392d3b9, 0x55db, 0x464d, {0xa8, 0xae, 0xcc, 0xab, 0xcd, 0xb2, 0x23, 0x4d}};
const GUID kMainMenu = {
    0x4d7e0101, 0xae48, 0x48ac, {0xae, 0xdf, 0xb8, 0x48, 0x87, 0xce, 0x5c, 0xe8}};
// kMainMenu written out as braced text, for the KFHostDumpMenus export, which takes a string.
const wchar_t kMainMenuText[] = L"{4D7E0101-AE48-48AC-AEDF-B84887CE5CE8}";
// A relative path, so the transcript lies in the process's current folder. It is named to the host
// through KF_HOST_TRANSCRIPT before the DLL loads.
const wchar_t kTranscript[] = L"pluginhost-objects.transcript";

// Holds one COM reference and releases it on destruction or Reset. operator& hands out the raw
// slot for out-parameters without releasing what it holds, so it is meant for an empty Ptr.
template <class T> struct Ptr {
    T* p = nullptr;
    ~Ptr() {
        if (p)
            p->Release();
    }
    void Reset() {
        if (p)
            p->Release();
        p = nullptr;
    }
    T* operator->() const { return p; }
    T** operator&() { return &p; }
    explicit operator bool() const { return p != nullptr; }
};

// Asks an IUnknown out-value for the interface the caller wants.
template <class T> bool As(IUnknown* from, REFIID iid, Ptr<T>& to) {
    // Takes over the caller's reference in from: it is released whether or not the query succeeds,
    // so callers pass a raw out-value straight in. A null from gives false. On success, to holds
    // its own reference from QueryInterface.
    bool ok = from && SUCCEEDED(from->QueryInterface(iid, reinterpret_cast<void**>(&to)));
    if (from)
        from->Release();
    return ok;
}

struct Bstr {
    BSTR b = nullptr;
    // Built from the length, not a terminator, so the whole wstring is copied.
    explicit Bstr(const std::wstring& s) : b(SysAllocStringLen(s.data(), UINT(s.size()))) {}
    Bstr() = default;
    ~Bstr() { SysFreeString(b); }
    operator BSTR() const { return b; }
    BSTR* operator&() { return &b; }
    // A null BSTR reads as empty, as COM treats it.
    std::wstring Text() const { return b ? std::wstring(b, SysStringLen(b)) : L""; }
};

std::string ReadAll(const fs::path& file) {
    return kf::wintest::ReadFile(file.wstring());
}

class HostObjects : public ::testing::Test {
protected:
    // Runs once per suite. The transcript is deleted here only, so Recorded can also see lines
    // from earlier tests in the suite. The environment variable is set and COM is entered before
    // the DLL loads. The module is never freed.
    static void SetUpTestSuite() {
        DeleteFileW(kTranscript);
        SetEnvironmentVariableW(L"KF_HOST_TRANSCRIPT", kTranscript);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        module = LoadLibraryW(L"pluginhost.dll");
    }
    static void TearDownTestSuite() { CoUninitialize(); }
    // Each test gets a fresh service provider from the DLL's IKFPGetServiceProvider export and a
    // cleared working folder. The folder name is the same for every test.
    void SetUp() override {
        ASSERT_TRUE(module);
        using GetProvider = HRESULT(__stdcall*)(IUnknown**);
        auto get = reinterpret_cast<GetProvider>(
            reinterpret_cast<void*>(GetProcAddress(module, "IKFPGetServiceProvider")));
        ASSERT_TRUE(get);
        IUnknown* unknown = nullptr;
        ASSERT_EQ(get(&unknown), S_OK);
        ASSERT_TRUE(As(unknown, IID_IServiceProvider, sp));
        dir = fs::temp_directory_path() / "kf-pluginhost-objects";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    template <class T> bool Service(REFGUID sid, REFIID iid, Ptr<T>& out) {
        return SUCCEEDED(sp->QueryService(sid, iid, reinterpret_cast<void**>(&out)));
    }
    // Passes the words to the KFHostFixture export as a count and an array. They set host state
    // that later calls show, such as "painters 2". A missing export gives E_FAIL.
    HRESULT Fixture(std::vector<const wchar_t*> words) {
        using Apply = HRESULT(__stdcall*)(LONG, const wchar_t* const*);
        auto apply = reinterpret_cast<Apply>(
            reinterpret_cast<void*>(GetProcAddress(module, "KFHostFixture")));
        return apply ? apply(LONG(words.size()), words.data()) : E_FAIL;
    }
    // Rereads the whole transcript file on each call.
    bool Recorded(const std::string& text) const {
        return ReadAll(kTranscript).find(text) != std::string::npos;
    }
    // Returns an empty Ptr when the service is missing or GetWorkspace does not return S_OK, for
    // example after the "workspace none" fixture.
    Ptr<IKFPWorkspace> Workspace() {
        Ptr<IKFPWorkspaceService> service;
        Ptr<IKFPWorkspace> ws;
        IUnknown* unknown = nullptr;
        if (Service(SID_Workspace, IID_IKFPWorkspaceService, service) &&
            service->GetWorkspace(&unknown) == S_OK)
            As(unknown, IID_IKFPWorkspace, ws);
        return ws;
    }

    static HMODULE module;
    Ptr<IServiceProvider> sp;
    fs::path dir;
};
HMODULE HostObjects::module = nullptr;

TEST_F(HostObjects, TargetAndLibraryFilesThroughTheWorkspace) {
    fs::create_directories(dir / "lib");
    {
        // Binary mode writes the CRLF line ends exactly. Each stream is a temporary, so it is
        // flushed and closed at the end of its statement, before the host reads the file.
        std::ofstream(dir / "sales.kft", std::ios::binary)
            << "Save Format v3.0(19990112)\r\nappname \"sales\";\r\napplib \"sales.kfl\";\r\n"
               "liblist \"sales.kfl\";\r\ntype \"kf\";\r\n";
        std::ofstream(dir / "sales.kfl", std::ios::binary)
            << "kf-library 1\nentry \"sales.sra\" \"application\" \"\"\n"
               "entry \"w_main.srw\" \"window\" \"\"\n";
    }
    auto ws = Workspace();
    ASSERT_TRUE(ws);
    Bstr path(dir.wstring() + L"\\sales.kft");
    IUnknown* unknown = nullptr;
    Ptr<IKFPTarget> target;
    ASSERT_EQ(ws->AttachTarget(path, &unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IKFPTarget, target));

    Bstr applib, name;
    EXPECT_EQ(target->GetProperty(Bstr(L"applib"), &applib), S_OK);
    EXPECT_EQ(applib.Text(), L"sales.kfl");
    // The arguments are key, target path, then value.
    EXPECT_EQ(target->SetAttribute(Bstr(L"oompath"), path, Bstr(L"C:\\m\\sales.oom")), S_OK);
    Bstr lib(dir.wstring() + L"\\lib\\orders.kfl");
    // With 1, the host creates lib/orders.kfl as an empty library; the file's header is checked
    // below.
    EXPECT_EQ(target->AddLibrary(lib, 1), S_OK);
    EXPECT_EQ(target->SetLibrarySearchPath(Bstr(L"C:\\a;C:\\b")), S_OK);
    EXPECT_EQ(target->SetProperty(Bstr(L"liblist"), Bstr(L"sales.kfl;lib\\orders.kfl")), S_OK);
    // Only Rebuild's record in the transcript is checked.
    EXPECT_EQ(target->Rebuild(1), S_OK);
    EXPECT_EQ(target->GetFileName(&name), S_OK);
    EXPECT_EQ(fs::path(name.Text()), dir / "sales.kft");
    std::string file = ReadAll(dir / "sales.kft");
    // Backslashes in values are doubled in the file: C:\m\sales.oom is written as
    // C:\\m\\sales.oom.
    EXPECT_NE(file.find("attribute \"oompath\" \"C:\\\\m\\\\sales.oom\";\r\n"), std::string::npos)
        << file;
    EXPECT_NE(file.find("liblist \"sales.kfl;lib\\\\orders.kfl\";\r\n"), std::string::npos);
    EXPECT_NE(file.find("searchpath \"C:\\\\a;C:\\\\b\";\r\n"), std::string::npos);
    EXPECT_EQ(ReadAll(dir / "lib" / "orders.kfl").rfind("kf-library 1", 0), 0u);

    // The same target object state through OpenTarget; the attribute reads back.
    Ptr<IKFPTarget> opened;
    // Opening the attached path gives an object that sees the attribute set through the other one;
    // the key matches ignoring case.
    ASSERT_EQ(ws->OpenTarget(path, &unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IKFPTarget, opened));
    Bstr oom;
    EXPECT_EQ(opened->GetAttribute(Bstr(L"OOMPATH"), path, &oom), S_OK);
    EXPECT_EQ(oom.Text(), L"C:\\m\\sales.oom");
    // A missing target file gives E_FAIL, and the out-value is set to null, not left as it was.
    EXPECT_EQ(ws->OpenTarget(Bstr(dir.wstring() + L"\\none.kft"), &unknown), E_FAIL);
    EXPECT_EQ(unknown, nullptr);

    // FindLibrary: listed (ignoring case) or not.
    EXPECT_EQ(target->FindLibrary(Bstr(dir.wstring() + L"\\SALES.KFL"), &unknown), S_OK);
    Ptr<IKFPLibrary> found;
    ASSERT_TRUE(As(unknown, IID_IKFPLibrary, found));
    EXPECT_EQ(target->FindLibrary(Bstr(dir.wstring() + L"\\other.kfl"), &unknown), S_FALSE);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_TRUE(Recorded("host: SetAttribute \"oompath\""));
    EXPECT_TRUE(Recorded("host: Rebuild "));
}

TEST_F(HostObjects, EnumeratorsHandOutOneItemPerNext) {
    {
        std::ofstream(dir / "t.kft", std::ios::binary)
            << "Save Format v3.0(19990112)\r\nliblist \"a.kfl;b.kfl\";\r\n";
        std::ofstream(dir / "a.kfl", std::ios::binary)
            << "kf-library 1\nentry \"app.sra\" \"application\" \"\"\n"
               "entry \"w_main.srw\" \"window\" \"\"\n";
        std::ofstream(dir / "b.kfl", std::ios::binary) << "kf-library 1\nentry \"broken\n";
    }
    auto ws = Workspace();
    ASSERT_TRUE(ws);
    IUnknown* unknown = nullptr;
    Ptr<IKFPTarget> target;
    ASSERT_EQ(ws->OpenTarget(Bstr(dir.wstring() + L"\\t.kft"), &unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IKFPTarget, target));
    Ptr<IKFPEnumLibraries> libraries;
    ASSERT_EQ(target->GetLibraries(&unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IKFPEnumLibraries, libraries));

    std::vector<std::wstring> paths;
    std::vector<std::wstring> entries;
    // Next returns S_FALSE with a null out-value at the end. Any other failure stops the test
    // through the ASSERT.
    for (;;) {
        IKFPLibrary* library = nullptr;
        HRESULT hr = libraries->Next(&library);
        if (hr == S_FALSE) {
            EXPECT_EQ(library, nullptr);
            break;
        }
        ASSERT_EQ(hr, S_OK);
        Bstr path;
        library->GetPath(&path);
        paths.push_back(fs::path(path.Text()).filename().wstring());
        // For the malformed library, GetEntries returns E_FAIL with a null out-value, and the host
        // records "b.kfl:2".
        HRESULT got = library->GetEntries(&unknown);
        Ptr<IKFPEnumEntries> list;
        if (paths.back() == L"b.kfl") {
            EXPECT_EQ(got, E_FAIL); // malformed: no entries, the line is recorded
            EXPECT_EQ(unknown, nullptr);
        } else if (got == S_OK && As(unknown, IID_IKFPEnumEntries, list)) {
            IKFPEntry* entry = nullptr;
            // Each entry is released after it is read. The loop ends when Next stops returning
            // S_OK, which leaves entry null.
            while (list->Next(&entry) == S_OK) {
                Bstr n, t;
                entry->GetName(&n);
                entry->GetTypeText(&t);
                entries.push_back(n.Text() + L"|" + t.Text());
                entry->Release();
            }
            EXPECT_EQ(entry, nullptr);
            // Past the end, Next keeps returning S_FALSE.
            EXPECT_EQ(list->Next(&entry), S_FALSE); // stays at the end
        }
        library->Release();
    }
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"a.kfl", L"b.kfl"}));
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"app.sra|application", L"w_main.srw|window"}));
    // Reset rewinds to the first library. A null out-pointer is refused with E_POINTER rather than
    // moving on.
    EXPECT_EQ(libraries->Reset(), S_OK);
    IKFPLibrary* first = nullptr;
    EXPECT_EQ(libraries->Next(&first), S_OK);
    if (first)
        first->Release();
    EXPECT_EQ(libraries->Next(nullptr), E_POINTER);
    EXPECT_TRUE(Recorded("b.kfl:2"));
}

TEST_F(HostObjects, CommandsWorkspaceResultListAndMainWindow) {
    // The count must be a number: "two" is refused with E_INVALIDARG. Command 1084 below then
    // returns the 2 given here.
    ASSERT_EQ(Fixture({L"painters", L"2"}), S_OK);
    EXPECT_EQ(Fixture({L"painters", L"two"}), E_INVALIDARG);
    auto ws = Workspace();
    ASSERT_TRUE(ws);
    LONG result = -1;
    EXPECT_EQ(ws->ExecuteCommand(1084, 0, nullptr, &result), S_OK);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(ws->ExecuteCommand(1033, 2, nullptr, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ws->ExecuteCommand(1099, 0, Bstr(L"kfl://?type=window"), &result), S_OK);
    // Each record holds the command, its argument, the text quoted (empty when null), then "->"
    // and the result.
    EXPECT_TRUE(Recorded("host: ExecuteCommand 1084 0 \"\" -> 2"));
    EXPECT_TRUE(Recorded("host: ExecuteCommand 1033 2 \"\" -> 0"));
    EXPECT_TRUE(Recorded("host: ExecuteCommand 1099 0 \"kfl://?type=window\" -> 0"));

    // No open workspace: GetWorkspace fails, as generation from the editor expects.
    ASSERT_EQ(Fixture({L"workspace", L"none"}), S_OK);
    EXPECT_FALSE(Workspace());
    ASSERT_EQ(Fixture({L"workspace", L"open"}), S_OK);

    Ptr<IKFPShellService> shell;
    ASSERT_TRUE(Service(SID_Shell, IID_IKFPShellService, shell));
    IUnknown* unknown = nullptr;
    Ptr<IKFPResultList> list;
    // Each result-list call is recorded in order as a "result:" line. Begin's line carries the
    // list name given to GetResultList before its own arguments, and backslashes are doubled
    // inside the quotes.
    ASSERT_EQ(shell->GetResultList(Bstr(L"Default"), Bstr(L""), &unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IKFPResultList, list));
    list->Begin(Bstr(L"Check Model"), Bstr(L"C:\\m\\sales.oom"));
    list->SetSummary(Bstr(L"Check Model"), Bstr(L"1 Error(s)"));
    list->AddItem(Bstr(L"app: bad"), Bstr(L"kfp://?action=plugin&cmdid=30007"));
    list->Show();
    list->End();
    std::string all = ReadAll(kTranscript);
    EXPECT_NE(all.find("result: Begin \"Default\" \"Check Model\" \"C:\\\\m\\\\sales.oom\"\n"
                       "result: SetSummary \"Check Model\" \"1 Error(s)\"\n"
                       "result: AddItem \"app: bad\" \"kfp://?action=plugin&cmdid=30007\"\n"
                       "result: Show\nresult: End\n"),
              std::string::npos)
        << all;

    // What an editor factory's CanOpen asks: file types of its view, then their extensions,
    // as registration wrote them (other tests of the prefix unregister the plug-in).
    ASSERT_EQ(RunProcess(L"regsvr32.exe /s \"" + WinePath(KF_MODELBRIDGE_DLL) + L"\""), 0);
    const GUID SID_FileTypes = {
        0xf2ea725e, 0x5d77, 0x4b9e, {0xbc, 0x43, 0xef, 0x91, 0x5b, 0xb9, 0xf9, 0xc3}};
    const GUID SID_Extensions = {
        0x1da77c5a, 0x5502, 0x4712, {0x8a, 0x6d, 0xed, 0x3a, 0xb5, 0xac, 0x8b, 0x91}};
    Ptr<IKFPFileTypeService> types;
    Ptr<IKFPExtensionService> extensions;
    ASSERT_TRUE(Service(SID_FileTypes, IID_IKFPFileTypeService, types));
    ASSERT_TRUE(Service(SID_Extensions, IID_IKFPExtensionService, extensions));
    Bstr typeList, extensionList;
    // A view id gives its file types as text, and that text, passed back in, gives their
    // extensions.
    EXPECT_EQ(types->GetViewFileTypes(Bstr(L"Draftora.OOM"), &typeList), S_OK);
    EXPECT_EQ(typeList.Text(), L"Object-Oriented Model");
    EXPECT_EQ(extensions->GetTypeExtensions(typeList, &extensionList), S_OK);
    EXPECT_EQ(extensionList.Text(), L".oom");

    Ptr<IKFPViewService> view;
    ASSERT_TRUE(Service(SID_View, IID_IKFPViewService, view));
    Ptr<IOleWindow> main;
    // The main window object answers IOleWindow, and its GetWindow gives a live window handle.
    ASSERT_EQ(view->GetMainWindowObject(&unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IOleWindow, main));
    HWND window = nullptr;
    EXPECT_EQ(main->GetWindow(&window), S_OK);
    EXPECT_TRUE(IsWindow(window));
}

// Registration writes the defaults; the registry root opens that key; a key that is not
// there is not opened.
TEST_F(HostObjects, SettingsKeyReadsWhatRegistrationWrote) {
    // The key is removed first so only what registration writes is there.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins");
    ASSERT_EQ(RunProcess(L"regsvr32.exe /s \"" + WinePath(KF_MODELBRIDGE_DLL) + L"\""), 0);
    Ptr<IKFPViewService> view;
    ASSERT_TRUE(Service(SID_View, IID_IKFPViewService, view));
    IUnknown* unknown = nullptr;
    Ptr<IKFPRegistryRoot> root;
    ASSERT_EQ(view->GetRegistryRoot(&unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IKFPRegistryRoot, root));
    Ptr<IKFPSettingsKey> key;
    ASSERT_EQ(root->OpenKey(Bstr(L"KFPlugins\\Draftora 10"), &unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IKFPSettingsKey, key));
    LONG value = -1;
    EXPECT_EQ(key->ReadDword(Bstr(L"AutoOpenFiles"), &value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(key->ReadDword(Bstr(L"AutoSync"), &value), S_OK);
    EXPECT_EQ(value, 0);
    // Registration does not write TestCodeGen, so reading it fails. value still holds the 0 from
    // the AutoSync read.
    EXPECT_TRUE(FAILED(key->ReadDword(Bstr(L"TestCodeGen"), &value)));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(key->WriteDword(Bstr(L"TestCodeGen"), 1), S_OK);
    EXPECT_EQ(key->WriteString(Bstr(L"Model1"), Bstr(L"C:\\m\\sales.oom")), S_OK);
    Bstr model;
    EXPECT_EQ(key->ReadString(Bstr(L"Model1"), &model), S_OK);
    EXPECT_EQ(model.Text(), L"C:\\m\\sales.oom");
    EXPECT_EQ(key->ReadDword(Bstr(L"TestCodeGen"), &value), S_OK);
    EXPECT_EQ(value, 1);
    // A missing key gives HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) and a null out-value.
    EXPECT_EQ(root->OpenKey(Bstr(L"KFPlugins\\Nothing"), &unknown),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(unknown, nullptr);
    EXPECT_TRUE(Recorded("host: ReadDword \"AutoOpenFiles\" -> 1"));
    // /u unregisters.
    EXPECT_EQ(RunProcess(L"regsvr32.exe /s /u \"" + WinePath(KF_MODELBRIDGE_DLL) + L"\""), 0);
    // Later tests in this prefix compare the registry with a clean registration.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins");
}

// An owner-drawn item with its record, as the plug-in hands menus over.
void AddRecordItem(HMENU menu, LONG command, const wchar_t* caption, bool image) {
    // The record is allocated with CoTaskMemAlloc and zeroed, so the fields not set below stay
    // zero. With MF_OWNERDRAW, the last AppendMenuW argument becomes the item's data, so the menu
    // carries the record pointer. The test keeps no pointer to the record, the caption BSTR or the
    // bitmap. A zero command with no caption is dumped as a separator. The bitmap handle is
    // narrowed to fit the record's unsigned long field.
    auto* r = static_cast<KFPMenuItemRecord*>(CoTaskMemAlloc(sizeof(KFPMenuItemRecord)));
    *r = {};
    r->commandId = command;
    r->caption = caption ? SysAllocString(caption) : nullptr;
    if (image)
        r->image = static_cast<unsigned long>(
            reinterpret_cast<ULONG_PTR>(CreateBitmap(16, 16, 1, 32, nullptr)));
    AppendMenuW(menu, MF_OWNERDRAW, UINT_PTR(command), reinterpret_cast<LPCWSTR>(r));
}

TEST_F(HostObjects, MenuServiceKeepsPrintsAndFreesMenus) {
    Ptr<IKFPMenuRegistration> reg;
    ASSERT_EQ(CoCreateInstance(CLSID_KFPMenuService, nullptr, CLSCTX_ALL, IID_IKFPMenuRegistration,
                               reinterpret_cast<void**>(&reg)),
              S_OK);
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AddRecordItem(popup, 30011, L"Open Draftora Workspace", true);
    AddRecordItem(popup, 0, nullptr, false); // separator
    AppendMenuW(popup, MF_STRING, 30012, L"Plug-in Options");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"Draftora");
    // The first argument may be null; a null menu is refused with E_INVALIDARG and not added.
    ASSERT_EQ(reg->RegisterMenu(nullptr, bar, kMainMenu, 0), S_OK);
    EXPECT_EQ(reg->RegisterMenu(nullptr, nullptr, kMainMenu, 0), E_INVALIDARG);

    // A set released without handing over frees its own menus.
    HMENU orphan = CreatePopupMenu();
    {
        Ptr<IKFPMenuRegistration> other;
        ASSERT_EQ(CoCreateInstance(CLSID_KFPMenuService, nullptr, CLSCTX_ALL,
                                   IID_IKFPMenuRegistration, reinterpret_cast<void**>(&other)),
                  S_OK);
        AddRecordItem(orphan, 1, L"x", false);
        other->RegisterMenu(nullptr, orphan, kMainMenu, 0);
    }
    EXPECT_FALSE(IsMenu(orphan));

    Ptr<IKFPMenuSet> set;
    // The registration object also answers IKFPMenuSet. The count is 1 because the refused call
    // added nothing, so index 1 is out of range.
    ASSERT_EQ(reg->QueryInterface(IID_IKFPMenuSet, reinterpret_cast<void**>(&set)), S_OK);
    LONG count = 0;
    EXPECT_EQ(set->GetCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    HMENU got = nullptr;
    EXPECT_EQ(set->GetItem(0, &got), S_OK);
    EXPECT_EQ(got, bar);
    EXPECT_EQ(set->GetItem(1, &got), E_INVALIDARG);
    // After Detach, releasing both references leaves bar alive.
    EXPECT_EQ(set->Detach(), S_OK);
    reg.Reset();
    set.Reset();
    EXPECT_TRUE(IsMenu(bar)); // the host owns it now

    using Dump = HRESULT(__stdcall*)(const wchar_t*);
    using Free = HRESULT(__stdcall*)();
    auto dump =
        reinterpret_cast<Dump>(reinterpret_cast<void*>(GetProcAddress(module, "KFHostDumpMenus")));
    auto freeMenus =
        reinterpret_cast<Free>(reinterpret_cast<void*>(GetProcAddress(module, "KFHostFreeMenus")));
    ASSERT_TRUE(dump && freeMenus);
    // The dump writes the menus registered under the given id to the transcript: the popup
    // caption, then its items indented. An owner-drawn item is printed with its record's caption,
    // and the zero-command record as a separator. FreeMenus then destroys the menus the host holds
    // and records how many it freed.
    EXPECT_EQ(dump(kMainMenuText), S_OK);
    EXPECT_EQ(freeMenus(), S_OK);
    EXPECT_FALSE(IsMenu(bar));
    std::string all = ReadAll(kTranscript);
    EXPECT_NE(all.find("menu: popup \"Draftora\"\nmenu:   30011 \"Open Draftora Workspace\"\n"
                       "menu:   separator\nmenu:   30012 \"Plug-in Options\"\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("host: FreeMenus 1\n"), std::string::npos) << all;
}

// An editor of a test view: what the frame asks of it is recorded.
class TestEditor final : public IKFPView, public IKFPDocument, public IOleCommandTarget {
public:
    // Filled in call order; tests compare the whole list or its tail.
    std::vector<std::string> calls;
    IDispatch* shown = nullptr; // the last object ShowObject got (not kept)

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKFPView)
            *out = static_cast<IKFPView*>(this);
        else if (iid == IID_IKFPDocument)
            *out = static_cast<IKFPDocument*>(this);
        else if (iid == IID_IOleCommandTarget)
            *out = static_cast<IOleCommandTarget*>(this);
        else
            *out = nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG n = --refs_;
        if (!n)
            delete this;
        return n;
    }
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
    // The print group, named as a group; a bar with one pop-up holding an owner-drawn item and
    // its record.
    STDMETHODIMP RegisterMenus(IUnknown* menus) override {
        calls.push_back(menus ? "RegisterMenus" : "RegisterMenus without a service");
        Ptr<IKFPMenuRegistration> reg;
        if (!menus ||
            FAILED(menus->QueryInterface(IID_IKFPMenuRegistration, reinterpret_cast<void**>(&reg))))
            return E_FAIL;
        HMENU group = CreateMenu();
        HMENU print = CreatePopupMenu();
        AppendMenuW(print, MF_STRING, 105, L"&Print...");
        AppendMenuW(group, MF_POPUP, reinterpret_cast<UINT_PTR>(print), L"PRINT_GROUP");
        const GUID printGroup = {
            0x4d7e0001, 0xae48, 0x48ac, {0xae, 0xdf, 0xb8, 0x48, 0x87, 0xce, 0x5c, 0xe8}};
        if (const HRESULT hr = reg->RegisterMenu(nullptr, group, printGroup, 0); FAILED(hr))
            return hr;
        HMENU bar = CreateMenu();
        HMENU popup = CreatePopupMenu();
        AddRecordItem(popup, 2601, L"Chec&k Model...", true);
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"&Model");
        const GUID id = {
            0x4d7e0003, 0xae48, 0x48ac, {0xae, 0xdf, 0xb8, 0x48, 0x87, 0xce, 0x5c, 0xe8}};
        return reg->RegisterMenu(nullptr, bar, id, 0);
    }
    // A "Standard" toolbar with one button and its record.
    STDMETHODIMP RegisterToolbars(IUnknown* toolbars) override {
        calls.push_back("RegisterToolbars");
        Ptr<IKFPMenuRegistration> reg;
        if (!toolbars || FAILED(toolbars->QueryInterface(IID_IKFPMenuRegistration,
                                                         reinterpret_cast<void**>(&reg))))
            return E_FAIL;
        HMENU bar = CreateMenu();
        HMENU popup = CreatePopupMenu();
        AddRecordItem(popup, 50, L"New", true);
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"Standard");
        const GUID id = {
            0x4d7e000d, 0xae48, 0x48ac, {0xae, 0xdf, 0xb8, 0x48, 0x87, 0xce, 0x5c, 0xe8}};
        return reg->RegisterMenu(nullptr, bar, id, 0);
    }
    STDMETHODIMP UpdateToolbars(IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP GetIcon(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Close() override {
        calls.push_back("Close");
        return S_OK;
    }
    STDMETHODIMP GetState(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetState(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP ExecuteDefault() override { return E_NOTIMPL; }
    STDMETHODIMP ShowObject(IDispatch* object) override {
        calls.push_back("ShowObject");
        shown = object;
        return S_OK;
    }
    STDMETHODIMP RefreshCommands(BSTR name) override {
        // A non-empty name is recorded as "?" and a null or empty one as "", so the activation
        // list expects the empty form.
        calls.push_back("RefreshCommands \"" + std::string(name && *name ? "?" : "") + "\"");
        return S_OK;
    }
    STDMETHODIMP GetDocumentFileName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDocumentTitle(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDocumentSaveName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFileTypeFilter(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP Activate() override { return E_NOTIMPL; }
    STDMETHODIMP Save() override {
        calls.push_back("Save");
        return S_OK;
    }
    STDMETHODIMP QueryStatus(const GUID* group, ULONG count, OLECMD commands[],
                             OLECMDTEXT*) override {
        // Command 50 gets 3, which is OLECMDF_SUPPORTED | OLECMDF_ENABLED, and every other command
        // gets 1, supported only. The record keeps Data1's low 16 bits: for the toolbar id,
        // 0x4d7e000d & 0xFFFF = 13.
        for (ULONG i = 0; i < count; ++i)
            commands[i].cmdf = commands[i].cmdID == 50 ? 3 : 1;
        calls.push_back("QueryStatus " + std::to_string(group->Data1 & 0xFFFF) + " " +
                        std::to_string(count));
        return S_OK;
    }
    STDMETHODIMP Exec(const GUID* group, DWORD command, DWORD, VARIANT*, VARIANT*) override {
        calls.push_back("Exec " + std::to_string(group->Data1 & 0xFFFF) + " " +
                        std::to_string(command));
        return S_OK;
    }

private:
    ULONG refs_ = 1;
};

// Set by each CreateView, so it names the editor the factory made last.
TestEditor* g_editor = nullptr; // the editor the test factory made last

// The test view's factory: it opens ".tmd" documents, by what the host document names.
class TestFactory final : public IKFPViewFactory, public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKFPViewFactory)
            *out = static_cast<IKFPViewFactory*>(this);
        else if (iid == IID_IClassFactory)
            *out = static_cast<IClassFactory*>(this);
        else
            *out = nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP CreateView(IUnknown* site, IUnknown* document, IUnknown** view) override {
        if (!site || !document)
            return E_POINTER;
        // The new editor starts at one reference for the caller; the AddRef below adds the one the
        // test releases at the end.
        g_editor = new TestEditor();
        *view = static_cast<IKFPView*>(g_editor);
        g_editor->AddRef(); // the test's own
        return S_OK;
    }
    STDMETHODIMP CanOpen(IUnknown* document) override {
        Ptr<IKFPDocument> doc;
        // The extra reference is needed because As releases the pointer it is given.
        document->AddRef();
        if (!As(document, IID_IKFPDocument, doc))
            return E_NOINTERFACE;
        Bstr file, save;
        doc->GetDocumentFileName(&file);
        doc->GetDocumentSaveName(&save);
        const std::wstring name = file.Text();
        return name == save.Text() && name.ends_with(L".tmd") ? S_OK : S_FALSE;
    }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override {
        // Returns the factory itself for any interface it answers.
        return QueryInterface(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// The shell callback of a client of the tool: keeps the view object it is asked to show.
class Shell final : public kf::automation::AutoObject {
public:
    // Answers every member name as present. Only OnViewOpen with an argument has an effect: it
    // keeps the first argument as the view object.
    kf::automation::InvokeResult Invoke(std::u16string_view member, kf::automation::InvokeKind,
                                        std::span<const kf::automation::Value> args) override {
        if (member == u"OnViewOpen" && !args.empty())
            view = args[0].AsObject();
        return kf::automation::InvokeResult::Ok();
    }
    bool HasMember(std::u16string_view) override { return true; }
    kf::automation::ObjectRef view;
};

// A registered editor view opens a document in the frame; view locations hand it only the
// view objects the tool handed out; it is found by file and entry, asked for states, runs
// commands, saves, and closes with its file.
TEST_F(HostObjects, EditorsOpenByTheRegisteredFactoryAndShowTheToolsViews) {
    // The same value appears as text in the registry default below, which is how the host finds
    // this factory. REGCLS_MULTIPLEUSE lets every activation get this one object.
    const CLSID factoryClass = {
        0x7c3e00f0, 0xbb5e, 0x4d2b, {0xad, 0xc1, 0x6d, 0x35, 0x3a, 0xe4, 0xf1, 0x7d}};
    static TestFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(factoryClass, static_cast<IKFPViewFactory*>(&factory),
                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    // Under the services key, the view entry names the factory class, the type "editor" and a file
    // type filter text. The .tmd entry carries the same filter text, which links the extension to
    // the view.
    const std::wstring services = L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\";
    const std::wstring viewKey = services + L"KFGenericPlugin.KFPViewService\\Test.Editor";
    const std::wstring typeKey = services + L"KFGenericPlugin.KFPFileTypeService\\File Types\\.tmd";
    auto set = [](const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, value.c_str(),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    ASSERT_EQ(set(viewKey, nullptr, L"{7C3E00F0-BB5E-4D2B-ADC1-6D353AE4F17D}"), ERROR_SUCCESS);
    set(viewKey, L"Type", L"editor");
    set(viewKey, L"Filters", L"Test Model");
    set(typeKey, L"Filters", L"Test Model");

    // The tool shows a diagram of an open model to a client: its view object and number.
    const fs::path model = dir / "s.oom";
    // The smallest model text with a model and one diagram. Their Name values S and D make up the
    // entry "S, D" used below.
    std::ofstream(model) << "draftora-model 1\nmodel Name=\"S\" Code=\"S\"\n  diagram Name=\"D\"\n";
    CLSID plugoutClass{};
    const std::wstring plugoutId(kf::automation::kPlugoutClsid.begin(),
                                 kf::automation::kPlugoutClsid.end());
    ASSERT_EQ(CLSIDFromString(plugoutId.c_str(), &plugoutClass), S_OK);
    IDispatch* plugoutDispatch = nullptr;
    ASSERT_EQ(CoCreateInstance(plugoutClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&plugoutDispatch)),
              S_OK);
    const auto plugout = kf::automation::FromDispatch(plugoutDispatch);
    plugoutDispatch->Release();
    using kf::automation::Call;
    using kf::automation::Get;
    using kf::automation::Value;
    auto shell = std::make_shared<Shell>();
    const auto modelText = model.u16string();
    // OpenModel goes through the tool's Application. Connect makes shell the callback, and
    // OpenView on the default diagram then has the tool call OnViewOpen, which stores the view
    // object.
    const auto opened =
        Call(Get(plugout, u"Application").AsObject(), u"OpenModel", {Value(modelText)}).AsObject();
    Call(plugout, u"Connect",
         {Value(kf::automation::ObjectRef(shell)), 1, 139, kf::automation::ObjectRef(),
          kf::automation::ObjectRef(), kf::automation::ObjectRef()});
    Call(Get(opened, u"DefaultDiagram").AsObject(), u"OpenView");
    ASSERT_TRUE(shell->view);
    IDispatch* view = kf::automation::ToDispatch(shell->view);
    // The view's IDispatch address in decimal, used as dispatch= in locations. The host accepts
    // only numbers of objects the tool handed out.
    const std::wstring number = std::to_wstring(reinterpret_cast<std::uintptr_t>(view));

    using Open = HRESULT(__stdcall*)(const wchar_t*);
    auto open = reinterpret_cast<Open>(
        reinterpret_cast<void*>(GetProcAddress(module, "KFHostOpenDocument")));
    ASSERT_TRUE(open);
    const std::wstring document = (dir / "t.tmd").wstring();
    // No registered factory's CanOpen accepts a .txt name, so S_FALSE is returned.
    EXPECT_EQ(open((dir / "t.txt").wstring().c_str()), S_FALSE); // no editor opens it
    ASSERT_EQ(open(document.c_str()), S_OK);
    ASSERT_TRUE(g_editor);
    TestEditor* editor = g_editor;
    // The toolbar strip asks for its buttons' states once it is made.
    const std::vector<std::string> activated = {"RegisterMenus", "RegisterToolbars",
                                                "RefreshCommands \"\"", "QueryStatus 13 1"};
    EXPECT_EQ(editor->calls, activated);
    // Its menus are the frame's menu bar, the print group under the IDE's "&File"; an owner-drawn
    // item is measured from its record.
    Ptr<IKFPViewService> views;
    ASSERT_TRUE(Service(SID_View, IID_IKFPViewService, views));
    IUnknown* unknown = nullptr;
    Ptr<IOleWindow> main;
    ASSERT_EQ(views->GetMainWindowObject(&unknown), S_OK);
    ASSERT_TRUE(As(unknown, IID_IOleWindow, main));
    HWND frame = nullptr;
    ASSERT_EQ(main->GetWindow(&frame), S_OK);
    HMENU bar = GetMenu(frame);
    ASSERT_TRUE(bar);
    // Two bar items: the print group placed under the frame's "&File", then the editor's "&Model".
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    wchar_t caption[32] = {};
    GetMenuStringW(bar, 0, caption, 32, MF_BYPOSITION);
    EXPECT_STREQ(caption, L"&File");
    GetMenuStringW(bar, 1, caption, 32, MF_BYPOSITION);
    EXPECT_STREQ(caption, L"&Model");
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_DATA | MIIM_ID;
    // Reads the id and the item data (the record pointer) of the first "&Model" item. The frame
    // must answer WM_MEASUREITEM from the record alone: wider than 24 and at least 16 high, the
    // size of its 16x16 bitmap.
    ASSERT_TRUE(GetMenuItemInfoW(GetSubMenu(bar, 1), 0, TRUE, &item));
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, item.wID, 0, 0, item.dwItemData};
    EXPECT_EQ(SendMessageW(frame, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)), TRUE);
    EXPECT_GT(measure.itemWidth, 24u);
    EXPECT_GE(measure.itemHeight, 16u);

    editor->calls.clear();
    const std::wstring location = L"kfp://?action=open&path=" + document + L"&entry=S, D&dispatch=";
    // Appending "1" gives number * 10 + 1, a number the tool never handed out. The call still
    // returns S_OK, but the editor gets nothing.
    EXPECT_EQ(views->OpenLocation(Bstr(location + number + L"1")), S_OK); // never handed out
    EXPECT_TRUE(editor->calls.empty());
    EXPECT_EQ(views->OpenLocation(Bstr(location + number)), S_OK);
    // With the real number, the editor receives exactly the tool's view object.
    EXPECT_EQ(editor->shown, view);
    EXPECT_EQ(editor->calls.back(), "ShowObject");
    HWND window = nullptr;
    // The window is found by document path and the entry text from the location.
    EXPECT_EQ(views->FindViewWindow(Bstr(document), Bstr(L"S, D"), &window), S_OK);
    EXPECT_TRUE(IsWindow(window));

    // The document steps reach the editor's control; the group is a menu id.
    using Save = HRESULT(__stdcall*)(const wchar_t*, HRESULT*);
    using Query =
        HRESULT(__stdcall*)(const wchar_t*, const wchar_t*, LONG, const LONG*, LONG*, HRESULT*);
    using Exec = HRESULT(__stdcall*)(const wchar_t*, const wchar_t*, LONG, HRESULT*);
    auto save =
        reinterpret_cast<Save>(reinterpret_cast<void*>(GetProcAddress(module, "KFHostEditorSave")));
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(module, "KFHostEditorQueryStatus")));
    auto exec =
        reinterpret_cast<Exec>(reinterpret_cast<void*>(GetProcAddress(module, "KFHostEditorExec")));
    ASSERT_TRUE(save && query && exec);
    // The toolbar's registration id as text.
    const wchar_t group[] = L"{4D7E000D-AE48-48AC-AEDF-B84887CE5CE8}";
    HRESULT result = E_FAIL;
    const LONG commands[] = {50, 2601};
    LONG states[2] = {};
    // One state per command, in order: 50 reads 3 and 2601 reads 1, as TestEditor::QueryStatus
    // sets them. The editor records group 13 and a count of 2.
    EXPECT_EQ(query(document.c_str(), group, 2, commands, states, &result), S_OK);
    EXPECT_EQ(states[0], 3);
    EXPECT_EQ(states[1], 1);
    EXPECT_EQ(exec(document.c_str(), group, 2601, &result), S_OK);
    EXPECT_EQ(save(document.c_str(), &result), S_OK);
    // No editor has this document open, so S_FALSE is returned.
    EXPECT_EQ(save((dir / "other.tmd").wstring().c_str(), &result), S_FALSE);
    const std::vector<std::string> steps = {"ShowObject", "QueryStatus 13 2", "Exec 13 2601",
                                            "Save"};
    EXPECT_EQ(std::vector<std::string>(editor->calls.end() - 4, editor->calls.end()), steps);

    // Its toolbar is the frame's strip, named by its menu id; a click on the button runs its
    // command under that group once the toolbar is done with it.
    HWND strip = FindWindowExW(frame, nullptr, TOOLBARCLASSNAMEW, nullptr);
    ASSERT_TRUE(strip);
    wchar_t stripId[64] = {};
    GetWindowTextW(strip, stripId, 64);
    EXPECT_STREQ(stripId, group);
    EXPECT_EQ(SendMessageW(strip, TB_BUTTONCOUNT, 0, 0), 1);
    EXPECT_TRUE(SendMessageW(strip, TB_GETSTATE, 50, 0) & TBSTATE_ENABLED);
    RECT button{};
    ASSERT_TRUE(SendMessageW(strip, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button)));
    const LPARAM at =
        MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    // A press and release at the button's middle, then the posted messages are pumped. The editor
    // sees Exec for button 50, then a new status query.
    SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(strip, WM_LBUTTONUP, 0, at);
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageW(&msg);
    const std::vector<std::string> clicked = {"Exec 13 50", "QueryStatus 13 1"};
    EXPECT_EQ(std::vector<std::string>(editor->calls.end() - 2, editor->calls.end()), clicked);
    EXPECT_TRUE(Recorded("host: Toolbar {4D7E000D-AE48-48AC-AEDF-B84887CE5CE8} 50 Exec "));

    // Closing the file closes its editor and its window; its menus and toolbars go with it.
    EXPECT_EQ(views->NotifyFileClosed(Bstr(document)), S_OK);
    EXPECT_EQ(editor->calls.back(), "Close");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetMenu(frame), nullptr); // no editor, no menu bar
    EXPECT_EQ(FindWindowExW(frame, nullptr, TOOLBARCLASSNAMEW, nullptr), nullptr);
    EXPECT_EQ(views->FindViewWindow(Bstr(document), Bstr(L"S, D"), &window), S_FALSE);
    EXPECT_TRUE(Recorded("host: CanOpen Test.Editor"));
    EXPECT_TRUE(Recorded("host: OpenLocation: "));
    // Releases the test's references, disconnects the tool, and removes the registry entries and
    // class object so later tests see none of them.
    editor->Release();
    view->Release();
    Call(plugout, u"Disconnect");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, viewKey.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, typeKey.c_str());
    CoRevokeClassObject(cookie);
}

} // namespace
