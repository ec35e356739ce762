// Whole runs over the WSDLs under data/: every file written equals its golden copy byte for
// byte, and the runtime loads each into its group.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "kf/kfruntime/exportsource.h"
#include "kf/kfruntime/runtime.h"
#include "kf/rt/types.h"
#include "testsupport.h"

namespace kf::wsdl::test {
namespace {

// Each case gives the folder name used both for the test and its output, a WSDL path under data/,
// and options that are placed ahead of the fixed ones.
struct GoldenCase {
    const char* name;
    const char* wsdl; // under data/
    std::vector<std::string> options;
    // A folder holding the golden copies among other files (relative to the sources);
    // otherwise data/.../expected/NAME holds exactly the files written.
    const char* beside = nullptr;
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

// The whole tool runs into a fresh folder and its output is compared with the golden copies. Every
// export source is then loaded into one runtime, and each class is checked for the group its
// extension implies.
TEST_P(Golden, FilesEqualTheGoldenCopiesAndLoad) {
    const GoldenCase& c = GetParam();
    const auto folder = FreshFolder(c.name);
    std::vector<std::string> args = c.options;
    // Case options come first, then -q, -o with the fresh folder, and the WSDL path last.
    args.insert(args.end(), {"-q", "-o", folder.string(), DataPath(c.wsdl)});
    DiskSource source;
    FileOperations files;
    const RunResult run = RunWsdlproxy(args, "wsdlproxy", source, files);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto written = FolderContents(folder);
    const auto expectedFolder =
        std::filesystem::path(DataPath(c.wsdl)).parent_path() / "expected" / c.name;
    // With KF_WSDLPROXY_UPDATE_GOLDENS set, the expected folder is rebuilt from this run before
    // the comparison, so the comparison then passes. Cases with beside are never rewritten,
    // because their folder holds other files too.
    if (std::getenv("KF_WSDLPROXY_UPDATE_GOLDENS") && !c.beside) {
        std::filesystem::remove_all(expectedFolder);
        std::filesystem::create_directories(expectedFolder);
        for (const auto& [name, bytes] : written)
            std::ofstream(expectedFolder / name, std::ios::binary) << bytes;
    }
    if (c.beside) {
        // Only the written files are checked here: each must exist in the beside folder and match
        // byte for byte, while extra files there are ignored.
        const auto beside = FolderContents(std::string(KF_WSDL_SOURCE_DIR) + "/" + c.beside);
        for (const auto& [name, bytes] : written) {
            ASSERT_EQ(beside.count(name), 1u) << name;
            EXPECT_EQ(bytes, beside.at(name)) << name;
        }
    } else {
        // Both maps are sorted by name, so any missing file, extra file or differing byte makes
        // them unequal.
        EXPECT_EQ(written, FolderContents(expectedFolder));
    }

    std::vector<std::string> sources;
    for (const auto& [name, bytes] : written)
        if (name.ends_with(".srx") || name.ends_with(".srs"))
            sources.push_back((folder / name).string());
    rt::Runtime runtime;
    // All sources go to the runtime in one call, before any class is looked up.
    ASSERT_NO_THROW(rt::LoadExportSources(runtime, sources));
    for (const auto& [name, bytes] : written) {
        if (!name.ends_with(".srx") && !name.ends_with(".srs"))
            continue;
        // The four-character extension is stripped, so "Quotes.srx" gives the class "Quotes".
        const std::string cls = name.substr(0, name.size() - 4);
        // The runtime matches class names without case, as scripts name them.
        std::string upper = cls;
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // The upper-cased name is widened byte by byte, so "n_quotes" is looked up as u"N_QUOTES".
        const rt::ClassDef* def = runtime.FindClass(std::u16string(upper.begin(), upper.end()));
        ASSERT_NE(def, nullptr) << cls;
        // A .srs file must define a Structure group and a .srx file a Proxy group.
        EXPECT_EQ(def->kind,
                  name.ends_with(".srs") ? rt::GroupKind::Structure : rt::GroupKind::Proxy)
            << cls;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wsdlproxy, Golden,
    ::testing::Values(
        GoldenCase{"rpcencoded", "rpc/rpcencoded.wsdl", {}},
        GoldenCase{"doclit", "doclit/doclit.wsdl", {}},
        GoldenCase{"unqualified", "doclit/unqualified.wsdl", {}},
        GoldenCase{"doclit_named",
                   "doclit/doclit.wsdl",
                   {"--prefix=ws", "-n", "n_catalog", "-l", "catalog.txt"}},
        GoldenCase{"names", "names/names.wsdl", {}}, GoldenCase{"imports", "imports/main.wsdl", {}},
        GoldenCase{"axis_encoded", "axis/InteropEncoded.wsdl", {}},
        GoldenCase{"axis_document", "axis/InteropDocument.wsdl", {}},
        GoldenCase{
            "example", "../../../examples/wsdl/quotes.wsdl", {"--prefix=n_"}, "examples/wsdl"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kf::wsdl::test
