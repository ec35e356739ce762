// The x64 package under Wine's Windows Installer, in a prefix of its own: what an install
// writes, that removal restores the machine, repair, upgrade and failed installs. The tests
// run in order and each leaves the package removed.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "kf/wintest/process.h"
#include "winregistryreader.h"

namespace kf::model::wintest {
namespace {

using kf::wintest::Beside;
using kf::wintest::ReadFile;
using kf::wintest::RunProcess;
using kf::wintest::WinePath;

// Drives Wine's msiexec on packages whose paths come from KF_MSI_* environment variables (empty
// when a variable is unset) and checks the machine against itself: Take snapshots every line of
// reg.exe exports of HKLM, HKCU and HKCR plus every path on drive C, and ExpectSameMachine fails
// on any difference that no kAllowed pattern explains. The plug-in's registration is compared with
// a golden text whose %MODULE% marks become the installed DLL's path, with HKCU sections dropped
// from both sides. The WarmPrefix environment installs and removes the empty package once before
// any test takes a snapshot.
std::wstring FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? WinePath(value) : std::wstring();
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// Every code unit at or above 128 becomes '?', so names that differ only in non-ASCII characters
// narrow to the same text and compare equal in snapshots.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// Read during static initialisation, before main; only kPackage is checked for being set (in
// WarmPrefix).
const std::wstring kPackage = FromEnvironment("KF_MSI_PACKAGE");
const std::wstring kPrevious = FromEnvironment("KF_MSI_PREVIOUS");
const std::wstring kNext = FromEnvironment("KF_MSI_NEXT");
const std::wstring kFailing = FromEnvironment("KF_MSI_FAILING");
const std::wstring kEmpty = FromEnvironment("KF_MSI_EMPTY");
const std::wstring kGolden = FromEnvironment("KF_MSI_GOLDEN");

// On success n is the value's length without its terminator; the trailing backslash is kept, which
// the PATH check relies on (";" + InstallDir() at the end of PATH).
std::wstring InstallDir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"ProgramFiles", path, MAX_PATH);
    return std::wstring(path, n) + L"\\Kestrelforge Extensions\\";
}

// msiexec with a verbose log beside the test program; its exit code.
int Msiexec(const std::wstring& arguments, const std::wstring& log = Beside(L"msiexec.log")) {
    // The log is deleted first so that a log left by an earlier run cannot pass the non-empty log
    // check in FailedInstallsRollBackAndSayWhy.
    DeleteFileW(log.c_str());
    // /qn runs without any user interface; /l*v writes a verbose log of everything.
    return RunProcess(L"msiexec.exe " + arguments + L" /qn /l*v " + Quoted(log));
}

int Install(const std::wstring& package, const std::wstring& properties = L"") {
    // Properties follow the quoted package, e.g. /i "pkg.msi" REINSTALL=ALL REINSTALLMODE=omus.
    return Msiexec(L"/i " + Quoted(package) + (properties.empty() ? L"" : L" " + properties));
}

int Remove(const std::wstring& package) {
    return Msiexec(L"/x " + Quoted(package));
}

// A reg export file as "key" and "key|value line" entries (UTF-16 narrowed; continued lines
// joined).
std::set<std::string> RegistryEntries(const std::wstring& root) {
    const std::wstring file = Beside(L"snapshot.reg");
    DeleteFileW(file.c_str());
    // EXPECT rather than ASSERT: a failed export records the failure and goes on with whatever the
    // file holds.
    EXPECT_EQ(RunProcess(L"reg.exe export " + root + L" " + Quoted(file) + L" /y"), 0)
        << Narrow(root);
    const std::string bytes = ReadFile(file);
    DeleteFileW(file.c_str());
    std::string text;
    // Starts at byte 2 to skip the UTF-16LE byte order mark and pairs bytes low first, e.g. 0x5B
    // 0x00 gives '['; an odd last byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned c =
            static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        text.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    std::set<std::string> entries;
    std::string key, pending;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            pending += line;
            continue;
        }
        line = pending + line;
        pending.clear();
        if (line.empty())
            continue;
        // Section headers become the current key; each value line is stored prefixed by that key,
        // and lines before the first header (the export's version banner) are dropped because key
        // is still empty.
        if (line.front() == '[') {
            key = line;
            entries.insert(key);
        } else if (!key.empty()) {
            entries.insert(key + "|" + line);
        }
    }
    return entries;
}

// What an install could touch: the registry's three roots and every file of drive C.
struct Snapshot {
    // A sorted set, so comparisons ignore order and repeated lines collapse into one.
    std::set<std::string> entries;
};

Snapshot Take() {
    Snapshot shot;
    for (const wchar_t* root : {L"HKLM", L"HKCU", L"HKCR"})
        for (auto& entry : RegistryEntries(root))
            shot.entries.insert(std::move(entry));
    std::error_code error;
    // The user's shell folders are links to the Linux home folder, which is not the machine's.
    static const std::set<std::wstring> kLinked = {
        L"Desktop", L"Documents", L"Downloads", L"Music", L"Pictures", L"Videos", L"Templates"};
    // skip_permission_denied and the error_code overload keep unreadable folders from throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(
             L"C:\\", std::filesystem::directory_options::skip_permission_denied, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Iteration stops at the first error, keeping the paths already collected.
        if (error)
            break;
        const std::wstring path = it->path().wstring();
        // The prefix test is case-sensitive and matches Wine's lower-case "users";
        // disable_recursion_pending keeps the walk out of the link, and continue leaves the link
        // itself out of the snapshot.
        if (path.starts_with(L"C:\\users\\") && kLinked.count(it->path().filename().wstring())) {
            it.disable_recursion_pending();
            continue;
        }
        // The "file|" prefix keeps paths apart from registry entries, which start with '['; only
        // names are recorded, not contents or times.
        shot.entries.insert("file|" + Narrow(path));
    }
    return shot;
}

// Differences removal may leave, each for a reason.
struct Allowed {
    const char* pattern;
    const char* reason;
};
// Each pattern is searched case-insensitively in the whole entry, so ^ anchors at the entry's
// start; patterns ending in \]\|"NAME"= match just that value line of the key, not the key itself.
const Allowed kAllowed[] = {
    {R"(^\[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer.*)",
     "Windows Installer's own bookkeeping"},
    {R"(^\[HKEY_(CLASSES_ROOT|LOCAL_MACHINE\\Software\\Classes)\\Installer\\.*)",
     "Windows Installer's own bookkeeping (the packages' sources)"},
    {R"(^\[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\{[^}]+\}\]\|"InstallSource"=)",
     "Windows Installer's own bookkeeping (the last source of an installed product)"},
    {R"(^\[HKEY_(CLASSES_ROOT|LOCAL_MACHINE\\Software(\\Classes)?)\\Wow6432Node(\\Classes)?\\Interface\]$)",
     "Wine's removal takes parent keys left empty, even ones older than the install"},
    {R"(^\[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\Environment\]\|"PATH"=)",
     "Wine's removal of the appended folder leaves its separator (the folder is checked gone)"},
    {R"(^\[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\)",
     "Wine's display driver notes that the tests have no display"},
    {R"(^\[HKEY_CURRENT_USER\\Software\\Microsoft\\Installer.*)",
     "Windows Installer's own bookkeeping"},
    {R"(^file\|C:\\windows\\Installer\\.*)", "Windows Installer's cache of packages"},
    {R"(^file\|C:\\windows\\temp\\.*)", "Windows Installer's temporary files"},
    {R"(^file\|C:\\users\\[^\\]+\\Temp\\.*)", "Windows Installer's temporary files"},
};

// Keeps the entries no pattern matches, in the set's sorted order; every regex is compiled anew
// for each entry.
std::vector<std::string> Unexplained(const std::set<std::string>& only) {
    std::vector<std::string> left;
    for (const auto& entry : only) {
        const bool allowed = std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](auto& a) {
            return std::regex_search(entry, std::regex(a.pattern, std::regex::icase));
        });
        if (!allowed)
            left.push_back(entry);
    }
    return left;
}

void ExpectSameMachine(const Snapshot& before, const Snapshot& after) {
    // gone holds entries only in before, added those only in after; set_difference needs both
    // inputs sorted, which std::set guarantees.
    std::set<std::string> gone, added;
    std::set_difference(before.entries.begin(), before.entries.end(), after.entries.begin(),
                        after.entries.end(), std::inserter(gone, gone.end()));
    std::set_difference(after.entries.begin(), after.entries.end(), before.entries.begin(),
                        before.entries.end(), std::inserter(added, added.end()));
    const auto lost = Unexplained(gone);
    const auto left = Unexplained(added);
    std::string text;
    for (const auto& e : lost)
        text += "  gone: " + e + "\n";
    for (const auto& e : left)
        text += "  left: " + e + "\n";
    // The message lists each unexplained entry on its own line, the gone ones first.
    EXPECT_TRUE(lost.empty() && left.empty()) << text;
}

// The plug-in's keys as the golden table shows them after registration, the user's aside.
std::string WithoutUserKeys(const std::string& dump) {
    // The flag changes only at section header lines, so values belong to the section above them;
    // lines before the first header are kept. For "[HKLM\X]\na=1\n[HKCU\Y]\nb=2\n" the result is
    // "[HKLM\X]\na=1\n".
    std::string out;
    bool user = false;
    std::size_t start = 0;
    while (start < dump.size()) {
        std::size_t end = dump.find('\n', start);
        // end moves past the newline so each kept line keeps its '\n'; a last line without one
        // runs to the end of the text.
        end = end == std::string::npos ? dump.size() : end + 1;
        const std::string line = dump.substr(start, end - start);
        start = end;
        if (line.starts_with("["))
            user = line.starts_with("[HKCU");
        if (!user)
            out += line;
    }
    return out;
}

std::string PluginKeys() {
    WindowsRegistryReader registry;
    return WithoutUserKeys(testing::DumpPluginKeys(registry));
}

std::string GoldenKeys() {
    std::string text = ReadFile(kGolden);
    std::string module;
    // Backslashes are doubled to match the escaped form in the dump: C:\Program Files\... becomes
    // C:\\Program Files\\....
    for (const char c : Narrow(InstallDir() + L"modelbridge.dll"))
        module += c == '\\' ? std::string(2, c) : std::string(1, c);
    // 8 is the length of "%MODULE%"; every occurrence is replaced.
    for (std::size_t at; (at = text.find("%MODULE%")) != std::string::npos;)
        text.replace(at, 8, module);
    return WithoutUserKeys(text);
}

// Returns "<absent>" when the key or value is missing or the value is not REG_SZ or REG_EXPAND_SZ;
// a null name reads the key's default value.
std::wstring ReadString(HKEY root, const wchar_t* key, const wchar_t* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return L"<absent>";
    wchar_t data[2048] = {};
    // One wchar_t is held back and the buffer starts zeroed, so a stored string without a
    // terminator still ends inside data.
    DWORD size = sizeof data - sizeof(wchar_t), type = 0;
    const LONG status =
        RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return L"<absent>";
    return data;
}

bool Exists(const std::wstring& path) {
    // True for files and folders alike.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

const wchar_t kJavaKey[] = L"SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java";
const wchar_t kEnvironmentKey[] =
    L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
const wchar_t kClassKey[] = L"CLSID\\{7C3E0100-BB5E-4D2B-ADC1-6D353AE4F17D}\\InprocServer32";
const wchar_t* const kFiles[] = {L"beanproxy.exe",     L"beanproxylib.dll", L"soapclientext.dll",
                                 L"uddiclientext.dll", L"modelbridge.dll",  L"resmonitor.exe"};

// Windows Installer creates keys of its own at its first install; a throw-away package
// makes them before any snapshot.
class WarmPrefix : public ::testing::Environment {
public:
    // Runs once before the first test; the empty package's first install creates the installer's
    // own keys, so they are in every later before snapshot.
    void SetUp() override {
        ASSERT_FALSE(kPackage.empty()) << "KF_MSI_PACKAGE not set";
        ASSERT_EQ(Install(kEmpty), 0);
        ASSERT_EQ(Remove(kEmpty), 0);
    }
};
// gtest owns the environment from here on; the pointer is kept only so that the call runs during
// static initialisation.
[[maybe_unused]] const auto* const g_warm = ::testing::AddGlobalTestEnvironment(new WarmPrefix);

TEST(PackageTest, InstallWritesTheRegistrationAndRemovalRestoresTheMachine) {
    const Snapshot before = Take();
    ASSERT_EQ(Install(kPackage), 0);
    for (const wchar_t* file : kFiles)
        EXPECT_TRUE(Exists(InstallDir() + file)) << Narrow(file);
    EXPECT_EQ(PluginKeys(), GoldenKeys());
    // The folder is on the system PATH for the IDE and deployed applications.
    const std::wstring path = ReadString(HKEY_LOCAL_MACHINE, kEnvironmentKey, L"PATH");
    // The folder must be the last PATH entry, after a separator.
    EXPECT_TRUE(path.ends_with(L";" + InstallDir())) << Narrow(path);
    // No Java settings unless given.
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kJavaKey, L"JDKLocation"), L"<absent>");

    ASSERT_EQ(Remove(kPackage), 0);
    EXPECT_FALSE(Exists(InstallDir()));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kEnvironmentKey, L"PATH").find(InstallDir()),
              std::wstring::npos);
    // The before snapshot predates the install, so this checks that removal undid everything
    // outside kAllowed.
    ExpectSameMachine(before, Take());
}

TEST(PackageTest, RepairRestoresADeletedFileAndValueAndASecondRepairChangesNothing) {
    ASSERT_EQ(Install(kPackage), 0);
    ASSERT_TRUE(DeleteFileW((InstallDir() + L"beanproxylib.dll").c_str()));
    // A null value name deletes the key's default value, the COM server path that the repair must
    // write back.
    ASSERT_EQ(RegDeleteKeyValueW(HKEY_CLASSES_ROOT, kClassKey, nullptr), ERROR_SUCCESS);
    // (Wine's msiexec /f answers 1605; a reinstall of everything is the same repair.)
    const std::wstring repair = L"REINSTALL=ALL REINSTALLMODE=omus";
    // REINSTALLMODE o restores missing or older files, m rewrites machine registry data, u user
    // registry data and s shortcuts.
    ASSERT_EQ(Install(kPackage, repair), 0);
    EXPECT_TRUE(Exists(InstallDir() + L"beanproxylib.dll"));
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey, nullptr), InstallDir() + L"modelbridge.dll");
    EXPECT_EQ(PluginKeys(), GoldenKeys());
    // The second repair is compared with the state after the first one, so any change it makes
    // counts as unexplained.
    const Snapshot once = Take();
    ASSERT_EQ(Install(kPackage, repair), 0);
    ExpectSameMachine(once, Take());
    ASSERT_EQ(Remove(kPackage), 0);
}

TEST(PackageTest, AJavaSettingWrittenBeforeTheFirstInstallIsNeverTouched) {
    // sizeof a wide literal counts its terminator: 9 characters plus the null make 10 wchar_t, 20
    // bytes.
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kJavaKey, L"JDKLocation", REG_SZ, L"C:\\theirs",
                              sizeof L"C:\\theirs"),
              ERROR_SUCCESS);
    // The package is told a different JDK location; the checks that follow require the one set
    // beforehand to survive both install and removal, while ClassReader, new, goes with the
    // package.
    ASSERT_EQ(Install(kPackage, L"JDKLOCATION=C:\\ours CLASSREADER=javap"), 0);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kJavaKey, L"JDKLocation"), L"C:\\theirs");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kJavaKey, L"ClassReader"), L"javap");
    ASSERT_EQ(Remove(kPackage), 0);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kJavaKey, L"JDKLocation"), L"C:\\theirs");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kJavaKey, L"ClassReader"), L"<absent>");
    // Clears the key this test created, since removal leaves it by design.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tevron");
}

// Counts the Uninstall subkeys whose DisplayName is the product's; 0 when the Uninstall key does
// not open.
int ProductEntries() {
    int count = 0;
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ,
                      &uninstall) != ERROR_SUCCESS)
        return 0;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // size is reset each time because RegEnumKeyExW overwrites it with the name's length.
        DWORD size = 256;
        // Enumeration ends at the first non-success, normally ERROR_NO_MORE_ITEMS.
        if (RegEnumKeyExW(uninstall, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        if (ReadString(uninstall, name, L"DisplayName") == L"Kestrelforge Extensions")
            ++count;
    }
    RegCloseKey(uninstall);
    return count;
}

// The type library's keys and two of its interfaces in both views, the module's path and folder
// written as <MODULE> and <DIR> (regsvr32 writes the folder without its trailing backslash).
std::string TypeLibraryKeys(const std::wstring& module) {
    WindowsRegistryReader registry;
    std::string text;
    for (const char16_t* key : {u"TypeLib\\{D2241128-8412-44CB-B581-BF2873DF9997}",
                                u"Interface\\{9A3FA824-7573-4086-B8AB-2BF2C26FAB2A}",
                                u"Interface\\{B0E6E210-FB42-4B47-9B4C-C5E9B0198E2E}",
                                u"Wow6432Node\\Interface\\{9A3FA824-7573-4086-B8AB-2BF2C26FAB2A}",
                                u"Wow6432Node\\Interface\\{B0E6E210-FB42-4B47-9B4C-C5E9B0198E2E}"})
        text += testing::DumpTree(registry, RegistryRoot::ClassesRoot, key);
    const auto doubled = [](const std::wstring& path) {
        std::string out;
        for (const char c : Narrow(path))
            out += c == '\\' ? std::string(2, c) : std::string(1, c);
        return out;
    };
    // With no backslash in module, find_last_of gives npos and the folder is the whole string.
    const std::wstring folder = module.substr(0, module.find_last_of(L'\\'));
    // Order matters: the full path goes first, then the folder with its backslash, then without
    // it. For C:\a\m.dll, "C:\\a\\m.dll" becomes <MODULE>, then "C:\\a\\" and "C:\\a" become
    // <DIR>; replacing the bare folder first would leave "<DIR>\\m.dll".
    for (const auto& [from, to] : {std::pair{doubled(module), std::string("<MODULE>")},
                                   std::pair{doubled(folder + L"\\"), std::string("<DIR>")},
                                   std::pair{doubled(folder), std::string("<DIR>")}})
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    return text;
}

TEST(PackageTest, TakesOverARegistrationFromAnotherFolderAndWritesWhatRegistrationWrites) {
    const std::wstring built = Beside(L"modelbridge.dll");
    // The built DLL is registered from the test's own folder first, so the install has to move the
    // registration to its folder.
    ASSERT_EQ(RunProcess(L"regsvr32.exe /s " + Quoted(built)), 0);
    const std::string registered = TypeLibraryKeys(built);
    // Guards against an empty or path-free dump, which would make the comparison below prove
    // nothing.
    ASSERT_NE(registered.find("<MODULE>"), std::string::npos) << registered;

    ASSERT_EQ(Install(kPackage), 0);
    // Equal texts with placeholders mean the package wrote the same keys as regsvr32, only
    // pointing at the installed module.
    EXPECT_EQ(TypeLibraryKeys(InstallDir() + L"modelbridge.dll"), registered);
    EXPECT_EQ(PluginKeys(), GoldenKeys());
    ASSERT_EQ(Remove(kPackage), 0);
    // The keys were the package's: removal takes them, and the type library's with them.
    WindowsRegistryReader registry;
    EXPECT_EQ(WithoutUserKeys(testing::DumpPluginKeys(registry)), "");
    // Taking the keys also clears the registration made from the test's folder.
    EXPECT_EQ(TypeLibraryKeys(built), "");
    // HKCU is cleared for the tests after this one.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tevron");
}

TEST(PackageTest, UpgradeKeepsSettingsAndTheMonitorsIni) {
    const wchar_t kUserKey[] = L"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Draftora 10";
    // The previous version gets Java settings, a hand-made KFRESMON.INI and a user DWORD; the
    // upgrade to kPackage must keep all three and leave one product entry.
    ASSERT_EQ(Install(kPrevious, L"JDKLOCATION=C:\\jdk17 CLASSREADER=javap"), 0);
    EXPECT_EQ(ProductEntries(), 1);
    const std::wstring ini = InstallDir() + L"KFRESMON.INI";
    // The INI is written by the test, not installed, so it survives the upgrade only if the
    // package keeps it.
    std::ofstream(ini.c_str()) << "[Settings]\n";
    const DWORD autoSync = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kUserKey, L"AutoSync", REG_DWORD, &autoSync,
                              sizeof autoSync),
              ERROR_SUCCESS);

    ASSERT_EQ(Install(kPackage), 0);
    EXPECT_EQ(ProductEntries(), 1);
    EXPECT_TRUE(Exists(ini));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kJavaKey, L"JDKLocation"), L"C:\\jdk17");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kJavaKey, L"ClassReader"), L"javap");
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kUserKey, L"AutoSync", RRF_RT_REG_DWORD, nullptr,
                           &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(PluginKeys(), GoldenKeys());

    ASSERT_EQ(Remove(kPackage), 0);
    // Removal of the upgraded product takes the INI as well.
    EXPECT_FALSE(Exists(ini));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kJavaKey, L"JDKLocation"), L"<absent>");
    EXPECT_EQ(ProductEntries(), 0);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tevron");
}

TEST(PackageTest, FailedInstallsRollBackAndSayWhy) {
    // A truncated package.
    const std::wstring truncated = Beside(L"truncated.msi");
    {
        // Keeping the first half of the package's bytes yields a file msiexec cannot open.
        const std::string bytes = ReadFile(kPackage);
        std::ofstream(truncated.c_str(), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // The install folder's name taken by a file.
    const std::wstring blocker = InstallDir().substr(0, InstallDir().size() - 1);
    struct Case {
        const char* name;
        std::wstring package;
        bool block;
        int code;
        // Expected msiexec exit code per case; logged says whether the log must be non-empty
        // afterwards.
        bool logged; // (a package that does not open leaves Wine no log to write)
    };
    const Case cases[] = {
        {"truncated package", truncated, false, 1627, false},
        {"folder blocked by a file", kPackage, true, 1603, true},
        {"action failing after the registry writes", kFailing, false, 1603, true},
    };
    for (const Case& c : cases) {
        // The blocking file is made before the snapshot, so it is in both snapshots and not
        // reported.
        if (c.block)
            std::ofstream(blocker.c_str()) << "not a folder";
        const Snapshot before = Take();
        const std::wstring log = Beside(L"failed.log");
        EXPECT_EQ(Msiexec(L"/i " + Quoted(c.package), log), c.code) << c.name;
        if (c.logged) {
            EXPECT_FALSE(ReadFile(log).empty()) << c.name;
        }
        ExpectSameMachine(before, Take());
        // The blocker is removed only after the comparison, so the next case starts without it.
        if (c.block)
            DeleteFileW(blocker.c_str());
    }
    DeleteFileW(truncated.c_str());
}

TEST(PackageTest, DowngradeIsRefusedAndChangesNothing) {
    ASSERT_EQ(Install(kNext), 0);
    const Snapshot before = Take();
    // Installing the older package over kNext must fail with 1603 and leave the snapshot
    // unchanged.
    EXPECT_EQ(Install(kPackage), 1603);
    ExpectSameMachine(before, Take());
    EXPECT_EQ(ProductEntries(), 1);
    ASSERT_EQ(Remove(kNext), 0);
    EXPECT_EQ(ProductEntries(), 0);
}

} // namespace
} // namespace kf::model::wintest
