// What the host starts the VM with and where it looks for the JVM library.
#include "kf/jvmhost/vmsetup.h"

#include <gtest/gtest.h>

#include <map>

namespace kf::jvmhost {
namespace {

// An unset and an empty CLASSPATH give the same class path, blank KF_JVM_OPTIONS adds nothing, and
// mixed spaces and tabs separate the extra options.
TEST(VmOptions, ClassPathSignalsAndExtraOptions) {
    using Strings = std::vector<std::string>;
    EXPECT_EQ(VmOptions("/x/uddi-java.jar", std::nullopt, std::nullopt),
              (Strings{"-Djava.class.path=/x/uddi-java.jar", "-Xrs"}));
    EXPECT_EQ(VmOptions("/x/uddi-java.jar", std::string(""), std::string("  ")),
              (Strings{"-Djava.class.path=/x/uddi-java.jar", "-Xrs"}));
    EXPECT_EQ(VmOptions("a.jar", std::string("b.jar"), std::string(" -Xcheck:jni\t-Xmx32m ")),
              (Strings{std::string("-Djava.class.path=a.jar") + PathListSeparator() + "b.jar",
                       "-Xrs", "-Xcheck:jni", "-Xmx32m"}));
}

TEST(JvmLibraryCandidates, ServerLibraryOfTheJavaHomeComesFirst) {
    EXPECT_TRUE(JvmLibraryCandidates("").empty());
    const auto candidates = JvmLibraryCandidates("/opt/jdk/");
    ASSERT_FALSE(candidates.empty());
    // The home already ends in '/', so the first platform path is appended with no separator
    // added.
    EXPECT_EQ(candidates.front(), std::string("/opt/jdk/") + JvmLibraryPaths().front());
}

TEST(JvmLibraryCandidates, JavaHomeBeforeTheOtherHomes) {
    using Strings = std::vector<std::string>;
    // The expectations are built from the single-home overload, so the test holds for either
    // platform's path list.
    const auto of = [](const std::string& home) { return JvmLibraryCandidates(home); };
    Strings expected = of("/j");
    for (const auto& c : of("/a"))
        expected.push_back(c);
    EXPECT_EQ(JvmLibraryCandidates(std::string("/j"), {"/a"}), expected);
    // An empty JAVA_HOME contributes no candidates, which leaves only the other homes.
    EXPECT_EQ(JvmLibraryCandidates(std::string(""), {"/a"}), of("/a"));
    EXPECT_EQ(JvmLibraryCandidates(std::nullopt, {}), Strings{});
}

// Libraries by name: which are there, which load, which entry points each has.
class FakeLoader : public LibraryLoader {
public:
    // Per library: whether Present reports it, whether Open succeeds, and which of the two entry
    // points Find returns.
    struct Library {
        bool present, loads, create, getCreated;
    };
    explicit FakeLoader(std::map<std::string, Library> libraries)
        : libraries_(std::move(libraries)) {}
    bool Present(const std::string& file) override { return libraries_.at(file).present; }
    void* Open(const std::string& file) override {
        opened.push_back(file);
        // The handle is the address of the map entry, which stays put in a std::map. Close maps a
        // handle back to its name through that address. at() throws for a name missing from the
        // map, so every candidate must be listed.
        return libraries_.at(file).loads ? &libraries_.at(file) : nullptr;
    }
    void* Find(void* library, const char* name) override {
        const auto* l = static_cast<Library*>(library);
        const bool has = std::string(name) == "JNI_CreateJavaVM" ? l->create : l->getCreated;
        // An entry point is reported as the library handle itself, which lets a test check that
        // both came from the same library.
        return has ? library : nullptr;
    }
    void Close(void* library) override {
        for (const auto& [name, l] : libraries_)
            if (&l == library)
                closed.push_back(name);
    }
    std::vector<std::string> opened, closed;

private:
    std::map<std::string, Library> libraries_;
};

TEST(LoadFirstJvm, FirstLibraryWithBothEntryPointsStaysLoaded) {
    using Strings = std::vector<std::string>;
    FakeLoader loader({{"missing", {false, true, true, true}},
                       {"broken", {true, false, true, true}},
                       {"half", {true, true, true, false}},
                       {"good", {true, true, true, true}},
                       {"later", {true, true, true, true}}});
    // Expected trace: missing is never opened, and broken is opened but fails, so it is not
    // closed. half lacks JNI_GetCreatedJavaVMs and is closed, good is returned, and later is never
    // reached.
    const auto f = LoadFirstJvm({"missing", "broken", "half", "good", "later"}, loader);
    ASSERT_TRUE(f);
    EXPECT_NE(f->createJavaVM, nullptr);
    EXPECT_EQ(f->createJavaVM, f->getCreatedJavaVMs); // both from "good"
    EXPECT_EQ(loader.opened, (Strings{"broken", "half", "good"}));
    EXPECT_EQ(loader.closed, Strings{"half"});

    FakeLoader none({{"half", {true, true, false, true}}});
    // A library lacking JNI_CreateJavaVM is closed and nothing is returned. An empty candidate
    // list returns nothing without opening anything.
    EXPECT_FALSE(LoadFirstJvm({"half"}, none));
    EXPECT_EQ(none.closed, Strings{"half"});
    EXPECT_FALSE(LoadFirstJvm({}, none));
}

} // namespace
} // namespace kf::jvmhost
