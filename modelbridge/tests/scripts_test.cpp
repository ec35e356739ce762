// The 21 registration scripts made from the class table: byte for byte the scripts the
// plug-in has always embedded (data/rgs), and run through the registrar against an
// in-memory registry. The golden table is the same one the Wine test compares the real
// registry with after regsvr32.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kf/model/registration.h"
#include "registrysnapshot.h"

namespace kf::model {
namespace {

using testing::MemoryRegistry;

// A file that cannot be opened reads as an empty string, which LoadScript turns into no script and
// the first test reports as a failure.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loader handed to RunClassScripts: each class's script is the generated file named after the
// class with .rgs, widened from ASCII.
std::optional<std::u16string> LoadScript(const ClassEntry& entry) {
    std::string text =
        ReadFile(std::string(KF_MODEL_SCRIPTS_DIR) + "/" + testing::ToUtf8(entry.name) + ".rgs");
    if (text.empty())
        return std::nullopt;
    return testing::FromAscii(text);
}

// The module path stays a placeholder, which the Wine test fills in.
const Replacements kMap = ModuleReplacements(u"%MODULE%");

// Runs every class's script in one go with the file loader and the placeholder module path.
ResultCode RunAll(RegistrarMode mode, MemoryRegistry& reg) {
    return RunClassScripts(mode, LoadScript, kMap, reg);
}

// Per-user settings key, used to show that registering overwrites user values and that
// unregistering keeps a key still holding one.
const std::u16string kUserKey = u"Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Draftora 10";

RegistryValue Dword(std::uint32_t n) {
    return {RegistryValue::Type::Dword, u"", n};
}

// Walks the hand-written goldens rather than the table, so a golden with no generated twin fails
// on the empty read, and the count check catches a class with no golden.
TEST(RegistrationScriptsTest, MadeScriptsEqualTheHandWrittenOnes) {
    std::size_t count = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(KF_MODEL_TEST_DATA_DIR) + "/rgs")) {
        const std::string name = file.path().filename().string();
        const std::string made = ReadFile(std::string(KF_MODEL_SCRIPTS_DIR) + "/" + name);
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_EQ(made, ReadFile(file.path().string())) << name;
        ++count;
    }
    EXPECT_EQ(count, kClassTable.size());
}

TEST(RegistrationScriptsTest, RegisterWritesTheGoldenTable) {
    MemoryRegistry reg;
    // Starts from an empty registry, so the dump holds only what registration wrote.
    ASSERT_EQ(RunAll(RegistrarMode::Register, reg), kOk);
    EXPECT_EQ(testing::DumpPluginKeys(reg),
              ReadFile(std::string(KF_MODEL_TEST_DATA_DIR) + "/registry-registered.txt"));
}

// One registry holds a single run; the other gets two runs, then user edits and a stray subkey,
// and a third run must bring its dump back to the single-run text.
TEST(RegistrationScriptsTest, RegisteringTwiceEqualsOnceAndResetsUserSettings) {
    MemoryRegistry once, twice;
    ASSERT_EQ(RunAll(RegistrarMode::Register, once), kOk);
    ASSERT_EQ(RunAll(RegistrarMode::Register, twice), kOk);
    twice.SetValue(RegistryRoot::CurrentUser, kUserKey, u"AutoSync", Dword(1));
    twice.SetValue(RegistryRoot::CurrentUser, kUserKey, u"AutoOpenFiles", Dword(0));
    twice.CreateKey(RegistryRoot::ClassesRoot,
                    u"CLSID\\{7C3E0104-BB5E-4D2B-ADC1-6D353AE4F17D}\\Stale");
    ASSERT_EQ(RunAll(RegistrarMode::Register, twice), kOk);
    EXPECT_EQ(testing::DumpPluginKeys(twice), testing::DumpPluginKeys(once));
}

TEST(RegistrationScriptsTest, UnregisterLeavesOnlySharedKeys) {
    MemoryRegistry reg;
    // A CLSID entry that no class owns, which unregistering must leave in place.
    reg.CreateKey(RegistryRoot::ClassesRoot, u"CLSID\\{00000000-0000-0000-0000-000000000001}");
    ASSERT_EQ(RunAll(RegistrarMode::Register, reg), kOk);
    // A setting the plug-in writes later keeps the user key alive.
    reg.SetValue(RegistryRoot::CurrentUser, kUserKey, u"ModelCount", Dword(2));
    ASSERT_EQ(RunAll(RegistrarMode::Unregister, reg), kOk);
    EXPECT_EQ(testing::DumpPluginKeys(reg),
              "[HKLM\\Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins]\n"
              "[HKLM\\Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services]\n"
              "[HKLM\\Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\"
              "KFGenericPlugin.KFPFileTypeService]\n"
              "[HKLM\\Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\"
              "KFGenericPlugin.KFPFileTypeService\\File Types]\n"
              "[HKLM\\Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\"
              "KFGenericPlugin.KFPViewService]\n"
              "[HKCU\\Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins]\n"
              "[HKCU\\Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Draftora 10]\n"
              "\"ModelCount\"=dword:00000002\n");
    // Under CLSID only that foreign key survives, so every class key the scripts wrote is gone.
    EXPECT_EQ(reg.SubKeys(RegistryRoot::ClassesRoot, u"CLSID"),
              std::vector<std::u16string>{u"{00000000-0000-0000-0000-000000000001}"});
}

TEST(RegistrationScriptsTest, FailingScriptStopsAtItsClass) {
    for (std::u16string_view broken : {u"KFPShellCallBack", u"KFPObjectEventHandler"}) {
        MemoryRegistry reg;
        bool reached = false;
        // Loader that serves a script that cannot parse for the broken class and the real file for
        // every other class.
        auto load = [&](const ClassEntry& entry) -> std::optional<std::u16string> {
            if (entry.name == broken) {
                reached = true;
                return u"HKCR { unterminated";
            }
            return LoadScript(entry);
        };
        EXPECT_EQ(RunClassScripts(RegistrarMode::Register, load, kMap, reg), kFail);
        EXPECT_TRUE(reached);
        // Scripts run in table order and stop at the broken one: every class before it has its
        // ProgId key, and neither it nor any later class has one.
        bool before = true;
        for (const ClassEntry& entry : kClassTable) {
            if (entry.name == broken)
                before = false;
            EXPECT_EQ(reg.KeyExists(RegistryRoot::ClassesRoot, ProgId(entry)), before)
                << testing::ToUtf8(entry.name);
        }
    }
}

TEST(ClassTableTest, NamesAndIdentifiers) {
    // Table positions are fixed: index 19 is the attribute event sink, and index 0 is the DR
    // service, whose versioned ProgId ends in .10 and whose description is its name plus ' Class'.
    const ClassEntry& sink = kClassTable[19];
    EXPECT_EQ(sink.name, u"KFPAttributeEventSink");
    EXPECT_EQ(ClassIdText(sink), u"{7C3E0112-BB5E-4D2B-ADC1-6D353AE4F17D}");
    EXPECT_EQ(ClassIdText(kClassTable[10]), u"{7C3E010A-BB5E-4D2B-ADC1-6D353AE4F17D}");
    EXPECT_EQ(VersionedProgId(kClassTable[0]), u"KFDraftoraPlugin.KFPDRService.10");
    EXPECT_EQ(ClassDescription(kClassTable[0]), u"KFPDRService Class");
    // Each class's script resource number is 10000 plus its table index; for example, index 19
    // uses 10019.
    for (size_t i = 0; i < kClassTable.size(); ++i)
        EXPECT_EQ(kClassTable[i].scriptResource, 10000 + static_cast<int>(i));
}

} // namespace
} // namespace kf::model
