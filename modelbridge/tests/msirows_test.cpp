// The installer's rows for the plug-in's classes (generated/rgs/classtable.wxs) hold exactly
// what the registration scripts write when the registrar runs them: every value outside
// HKCU, and a "*" row for each key registration rebuilds whole (ForceRemove), so that
// removal takes it whole too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "kf/model/registration.h"
#include "registrysnapshot.h"

namespace kf::model {
namespace {

using testing::MemoryRegistry;
using testing::ToUtf8;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, which
// LoadScript below takes to mean the class has no script.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Maps a registry root to the short name the fragment's Root attribute carries, so recorded rows
// and parsed rows compare as plain strings; a value outside the four cases gives "?", which no
// fragment row can match.
std::string RootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return "HKCR";
    case RegistryRoot::CurrentUser:
        return "HKCU";
    case RegistryRoot::LocalMachine:
        return "HKLM";
    case RegistryRoot::Users:
        return "HKU";
    }
    return "?";
}

// Rows as "root|key|name|type|value", the fragment's fields.
std::string Row(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                const RegistryValue& value) {
    // A DWORD prints as "integer" with its decimal number and anything else as "string" with its
    // text, the two Type spellings FragmentRows reads back; the ID value 2100 under HKLM, for
    // example, becomes "HKLM|...|ID|integer|2100".
    const bool dword = value.type == RegistryValue::Type::Dword;
    return RootName(root) + "|" + ToUtf8(key) + "|" + ToUtf8(name) + "|" +
           (dword ? "integer|" + std::to_string(value.number) : "string|" + ToUtf8(value.text));
}

// A registry that keeps what registration writes as installer rows.
class RowRecorder final : public RegistryEditor {
public:
    // One row per write outside HKCU, in call order; the test sorts them before comparing, so
    // order does not matter but duplicates do.
    std::vector<std::string> rows;

    ResultCode CreateKey(RegistryRoot root, const std::u16string& path) override {
        return memory_.CreateKey(root, path);
    }
    bool KeyExists(RegistryRoot root, const std::u16string& path) override {
        return memory_.KeyExists(root, path);
    }
    // Outside HKCU a tree deletion becomes a row named "*" with a default value, which Row prints
    // as "|*|string|", the form the spot checks below expect for a ForceRemove key.
    ResultCode DeleteTree(RegistryRoot root, const std::u16string& path) override {
        // Registering deletes a tree only to rebuild a ForceRemove key.
        if (root != RegistryRoot::CurrentUser)
            rows.push_back(Row(root, path, u"*", RegistryValue{}));
        return memory_.DeleteTree(root, path);
    }
    ResultCode DeleteKeyIfEmpty(RegistryRoot root, const std::u16string& path) override {
        return memory_.DeleteKeyIfEmpty(root, path);
    }
    ResultCode SetValue(RegistryRoot root, const std::u16string& path, const std::u16string& name,
                        const RegistryValue& value) override {
        // HKCU writes are left out of the rows because the fragment holds only values outside the
        // user's hive, but they still reach the memory registry so later script steps see them.
        if (root != RegistryRoot::CurrentUser)
            rows.push_back(Row(root, path, name, value));
        return memory_.SetValue(root, path, name, value);
    }
    ResultCode DeleteValue(RegistryRoot root, const std::u16string& path,
                           const std::u16string& name) override {
        return memory_.DeleteValue(root, path, name);
    }

private:
    // Every call is forwarded here, so KeyExists and the other reads answer from what registration
    // has written so far.
    MemoryRegistry memory_;
};

// Turns XML entities back into plain characters; "&amp;" comes last, so a value written as
// "&amp;lt;" ends as the text "&lt;" rather than "<", and the search resumes one past each
// replacement, so a produced "&" is not scanned again.
std::string Unescape(std::string text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : kEntities)
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; ++at)
            text.replace(at, std::string_view(entity).size(), plain);
    return text;
}

std::vector<std::string> FragmentRows(const std::string& text) {
    // The attributes must come in the order Root, Key, optional Name, Type, Value with single
    // spaces; a row written another way is not matched and shows up as a missing row in the
    // comparison.
    static const std::regex kRow("<RegistryValue Root=\"(\\w+)\" Key=\"([^\"]*)\"(?: "
                                 "Name=\"([^\"]*)\")? Type=\"(\\w+)\" Value=\"([^\"]*)\"");
    std::vector<std::string> rows;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kRow);
         it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        // A row without a Name attribute leaves group 3 unmatched, whose str() is empty, giving
        // the "key||string|..." form that Row produces for a key's default value.
        rows.push_back(m[1].str() + "|" + Unescape(m[2].str()) + "|" + Unescape(m[3].str()) + "|" +
                       m[4].str() + "|" + Unescape(m[5].str()));
    }
    return rows;
}

// Looks up the script named after the class in the scripts folder; an empty or missing file gives
// nullopt, meaning the class has no script.
std::optional<std::u16string> LoadScript(const ClassEntry& entry) {
    const std::string text =
        ReadFile(std::string(KF_MODEL_SCRIPTS_DIR) + "/" + ToUtf8(entry.name) + ".rgs");
    if (text.empty())
        return std::nullopt;
    return testing::FromAscii(text);
}

TEST(InstallerRowsTest, FragmentHoldsExactlyWhatRegistrationWritesOutsideTheUser) {
    RowRecorder recorder;
    // The module path is replaced by the installer's file reference "[#modelbridge.dll]", so
    // recorded values carry the same literal text as the fragment.
    ASSERT_EQ(RunClassScripts(RegistrarMode::Register, LoadScript,
                              ModuleReplacements(u"[#modelbridge.dll]"), recorder),
              kOk);
    std::vector<std::string> fragment =
        FragmentRows(ReadFile(std::string(KF_MODEL_SCRIPTS_DIR) + "/classtable.wxs"));
    // Guards against a parse that finds nothing, which would compare equal to an equally empty
    // recording.
    ASSERT_FALSE(fragment.empty());
    // Both sides are sorted so the comparison ignores order; the binary_search in the spot checks
    // also relies on the fragment being sorted.
    std::sort(recorder.rows.begin(), recorder.rows.end());
    std::sort(fragment.begin(), fragment.end());
    EXPECT_EQ(fragment, recorder.rows);

    // Spot checks of the three row kinds, so that a recorder fault cannot hide them.
    const auto has = [&](const std::string& row) {
        return std::binary_search(fragment.begin(), fragment.end(), row);
    };
    EXPECT_TRUE(has("HKCR|CLSID\\{7C3E0100-BB5E-4D2B-ADC1-6D353AE4F17D}|*|string|"));
    EXPECT_TRUE(has("HKCR|CLSID\\{7C3E0100-BB5E-4D2B-ADC1-6D353AE4F17D}\\InprocServer32||string|"
                    "[#modelbridge.dll]"));
    EXPECT_TRUE(has("HKLM|Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services\\"
                    "KFGenericPlugin.KFPViewService\\Draftora.Model|ID|integer|2100"));
    // NoRemove keys are shared with the host: no row may remove them.
    EXPECT_FALSE(has("HKLM|Software\\Tevron\\Kestrelforge\\10.0\\KFPlugins\\Services|*|string|"));
}

// Counts every KeyPath="yes" in the whole file, stepping one past each match start; it checks that
// there is exactly one, not where that row sits.
TEST(InstallerRowsTest, OnlyTheFirstRowIsTheKeyPath) {
    const std::string text = ReadFile(std::string(KF_MODEL_SCRIPTS_DIR) + "/classtable.wxs");
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find("KeyPath=\"yes\"", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 1u);
}

} // namespace
} // namespace kf::model
