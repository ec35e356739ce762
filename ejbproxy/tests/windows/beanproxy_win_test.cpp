// beanproxy.exe and beanproxylib.dll under Wine, with a stand-in javap.exe found through
// JDKLocation in the registry or through the search path, and the class path option
// built from the arguments, CLASSPATH and the KFSysclasspath entries.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "generatorregistry.h"
#include "kf/ejb/process.h"
#include "winpaths.h"

namespace {

namespace fs = std::filesystem;
using kf::wintest::ExecutableDirectory;
using kf::wintest::kJavaKey;
using kf::wintest::ReadFileText;

// Count gives how many numbered values ("0", "1", …) are read from this key and appended to the
// class path; SetUp writes two.
constexpr const char* kSysKey =
    "SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java\\KFIDEConfig\\KFSysclasspath";

// The lines of the stand-in's log: command line, argument count, temporaries.
std::vector<std::string> LogLines(const std::string& path) {
    // Splits on '\n' only: a last line with no '\n' is dropped. The log is opened in binary mode,
    // so no '\r' is present.
    std::vector<std::string> lines;
    std::string text = ReadFileText(path), line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

// Each test gets root_, named after the process id. It holds jdk\bin\javap.exe, a copy of
// fakejavap_win.exe, and run, the working directory where beanproxy writes. The log and the
// beanproxy output files sit outside run, so RunFiles never lists them.
class BeanproxyWin : public ::testing::Test {
protected:
    void SetUp() override {
        exeDir_ = ExecutableDirectory();
        root_ = fs::current_path() / ("beanproxy-win-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "jdk" / "bin");
        fs::copy_file(exeDir_ + "fakejavap_win.exe", root_ / "jdk" / "bin" / "javap.exe");
        fs::create_directories(root_ / "run");
        previous_ = fs::current_path();
        fs::current_path(root_ / "run");
        log_ = (root_ / "javap.log").string();
        SetEnvironmentVariableA("FAKE_JAVAP_DIR", (exeDir_ + "fakejavap-data").c_str());
        SetEnvironmentVariableA("FAKE_JAVAP_LOG", log_.c_str());
        // _putenv: the library reads CLASSPATH through the C runtime, which keeps its own
        // copy of the environment; this sets both.
        _putenv("CLASSPATH=c:\\env\\cp");
        // The registry is cleared first, so values a test added do not reach the next one.
        // JDKLocation then points at root_\jdk.
        kf::wintest::ClearGeneratorRegistry();
        kf::wintest::SetRegistryValue(kJavaKey, "JDKLocation", Jdk());
        kf::wintest::SetRegistryValue(kSysKey, "Count", "2");
        kf::wintest::SetRegistryValue(kSysKey, "0", "c:\\sys\\a.jar");
        kf::wintest::SetRegistryValue(kSysKey, "1", "c:\\sys\\b.jar");
    }
    // The working directory goes back to previous_ before root_, which contains it, is removed.
    void TearDown() override {
        kf::wintest::ClearGeneratorRegistry();
        for (const char* v : {"FAKE_JAVAP_DIR", "FAKE_JAVAP_LOG"})
            SetEnvironmentVariableA(v, nullptr);
        _putenv("CLASSPATH=");
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string Jdk() const { return (root_ / "jdk").string(); }

    // Returns -1 when RunRedirected could not start the program (nullopt).
    int Run(const std::vector<std::string>& args) {
        const std::string out = (root_ / "stdout.txt").string(),
                          err = (root_ / "stderr.txt").string();
        auto code = kf::ejb::RunRedirected(exeDir_ + "beanproxy.exe", args, out, err);
        stderr_ = ReadFileText(err);
        return code.value_or(-1);
    }
    std::set<std::string> RunFiles() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(root_ / "run"))
            names.insert(e.path().filename().string());
        return names;
    }

    std::string exeDir_;
    fs::path root_, previous_;
    std::string log_, stderr_;
};

TEST_F(BeanproxyWin, RunThroughJdkLocationWithFullClassPath) {
    // The class path is built as the argument, then CLASSPATH, then the registry entries in order,
    // each followed by ';'. javap is asked about the bean name plus "Home". The count 5 is -s,
    // -public, -classpath, the list and the class. cwd-clean means no file named after the class
    // was in the working directory.
    EXPECT_EQ(Run({"-CLASSPATH", "c:\\lib", "com.acme.Account", "n_"}), 1);
    EXPECT_EQ(stderr_, "beanproxy: wrote 12 files in " + (root_ / "run").string() +
                           ", listed in ejbproxies.txt\r\n"); // stderr in text mode
    const std::set<std::string> expected = {"EJBHome.srx",
                                            "EJBObject.srx",
                                            "RemoteException.srx",
                                            "n_Account.srx",
                                            "n_AccountHome.srx",
                                            "Collections.srx",
                                            "Vector.srx",
                                            "NoInitialContextException.srx",
                                            "ClassNotFoundException.srx",
                                            "DuplicateKeyException.srx",
                                            "ObjectNotFoundException.srx",
                                            "Account_ejb_kf_mapping.srs",
                                            "ejbproxies.txt"};
    // The twelve generated files plus ejbproxies.txt, the list the message names.
    EXPECT_EQ(RunFiles(), expected); // no temporary file, no error file
    const auto log = LogLines(log_);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0],
              "\"" + Jdk() +
                  "\\bin\\javap\" -s -public -classpath "
                  "\"c:\\lib;c:\\env\\cp;c:\\sys\\a.jar;c:\\sys\\b.jar;\" com.acme.AccountHome"
                  "|5|cwd-clean");
    // The list's lines end in "\r\n": "EJBHome.srx" is 11 characters plus 2.
    EXPECT_EQ(ReadFileText("ejbproxies.txt").substr(0, 13), "EJBHome.srx\r\n");
}

// The same run as the Linux program's: every file byte for byte as there (line ends are
// written by the generator, not by the C runtime's text mode).
TEST_F(BeanproxyWin, FilesMatchTheLinuxRun) {
    // The golden folder sits next to the executable; both the set of names and each file's bytes
    // must match.
    Run({"com.acme.Account", "n_"});
    const fs::path golden = exeDir_ + "golden-run-n_";
    std::set<std::string> expected;
    for (const auto& e : fs::directory_iterator(golden)) {
        const std::string name = e.path().filename().string();
        expected.insert(name);
        EXPECT_EQ(ReadFileText(name), ReadFileText(e.path().string())) << name;
    }
    EXPECT_EQ(RunFiles(), expected);
}

TEST_F(BeanproxyWin, JdkLocationWithTrailingBackslashAndNoClassPathList) {
    // A trailing backslash gives no doubled separator. With no -classpath argument, no option is
    // passed at all, even though CLASSPATH and the registry entries are set: count 3.
    kf::wintest::SetRegistryValue(kJavaKey, "JDKLocation", Jdk() + "\\");
    Run({"com.acme.Account"});
    EXPECT_TRUE(RunFiles().contains("ejbproxies.txt"));
    const auto log = LogLines(log_);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "\"" + Jdk() + "\\bin\\javap\" -s -public com.acme.AccountHome|3|cwd-clean");
}

TEST_F(BeanproxyWin, JavapOnSearchPath) {
    // With no JDKLocation, javap is started by the bare name "javap" and found through PATH, with
    // the jdk's bin put first.
    kf::wintest::ClearGeneratorRegistry();
    char old[32767];
    const DWORD n = GetEnvironmentVariableA("PATH", old, sizeof old);
    SetEnvironmentVariableA("PATH", (Jdk() + "\\bin;" + std::string(old, n)).c_str());
    // An empty -classpath value leaves a leading ';' before CLASSPATH.
    Run({"-classpath", "", "com.acme.Account"});
    SetEnvironmentVariableA("PATH", std::string(old, n).c_str());
    EXPECT_TRUE(RunFiles().contains("ejbproxies.txt"));
    const auto log = LogLines(log_);
    ASSERT_FALSE(log.empty());
    // An empty list still gives the option; no registry entries add nothing.
    EXPECT_EQ(log[0], "\"javap\" -s -public -classpath \";c:\\env\\cp;\" "
                      "com.acme.AccountHome|5|cwd-clean");
}

TEST_F(BeanproxyWin, ClassJavapCannotFindLeavesItsMessage) {
    // The home named with -home has no description, so only ejbproxies.err is written, and it
    // starts with javap's message; the check tests a prefix only.
    Run({"com.acme.Nothing", "-home", "com.acme.Missing"});
    EXPECT_EQ(RunFiles(), std::set<std::string>{"ejbproxies.err"});
    EXPECT_EQ(ReadFileText("ejbproxies.err").rfind("Error: class not found: com.acme.Missing\r", 0),
              0u);
}

TEST_F(BeanproxyWin, NameWithBlanksStaysOneArgument) {
    // The blanks and "-classpath" stay inside one quoted argument (count 3). The name is unknown,
    // so the run ends after this single javap call with just the error file.
    Run({"com.acme.Account", "-home", "com.acme.A -classpath x"});
    const auto log = LogLines(log_);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "\"" + Jdk() + "\\bin\\javap\" -s -public \"com.acme.A -classpath x\"|3|cwd-clean");
    EXPECT_EQ(RunFiles(), std::set<std::string>{"ejbproxies.err"});
}

// javap's output goes to a private folder under %TMP%, removed after each class: a user's
// files named after a class stay as they were.
TEST_F(BeanproxyWin, UserFilesNamedAfterAClassAreKept) {
    fs::create_directories(root_ / "tmp");
    char old[32767];
    const DWORD n = GetEnvironmentVariableA("TMP", old, sizeof old);
    SetEnvironmentVariableA("TMP", (root_ / "tmp").string().c_str());
    { std::ofstream("com.acme.AccountHome.txt", std::ios::binary) << "keep"; }
    { std::ofstream("com.acme.Missing.er", std::ios::binary) << "mine"; }
    Run({"com.acme.Account"});
    const bool listed = RunFiles().contains("ejbproxies.txt");
    Run({"com.acme.Account", "-home", "com.acme.Missing"});
    // If TMP was unset (n is 0), it is removed again rather than set empty.
    SetEnvironmentVariableA("TMP", n > 0 ? std::string(old, n).c_str() : nullptr);
    EXPECT_TRUE(listed);
    EXPECT_EQ(ReadFileText("com.acme.AccountHome.txt"), "keep");
    EXPECT_EQ(ReadFileText("com.acme.Missing.er"), "mine");
    EXPECT_EQ(ReadFileText("ejbproxies.err").rfind("Error: class not found: com.acme.Missing\r", 0),
              0u);
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(BeanproxyWin, JavapThatCannotBeStarted) {
    // javap cannot be started here, and the error file holds only this text, with no line end.
    kf::wintest::SetRegistryValue(kJavaKey, "JDKLocation", "C:\\nonexistent\\jdk");
    Run({"com.acme.Account"});
    EXPECT_EQ(RunFiles(), std::set<std::string>{"ejbproxies.err"});
    EXPECT_EQ(ReadFileText("ejbproxies.err"), "Can't get information of com.acme.AccountHome");
}

// The decorated export name encodes __stdcall with 20 bytes of arguments, five 4-byte pointers on
// 32-bit. On 64-bit builds the plain name must resolve to the same function.
TEST_F(BeanproxyWin, LibraryThroughDecoratedName) {
    HMODULE lib = LoadLibraryA((exeDir_ + "beanproxylib.dll").c_str());
    ASSERT_NE(lib, nullptr);
    using Export = int(__stdcall*)(const char*, const char*, const char*, const char*, char*);
    auto generate = reinterpret_cast<Export>(
        reinterpret_cast<void*>(GetProcAddress(lib, "_EJB_GenerateEJBProxy@20")));
    ASSERT_NE(generate, nullptr);
#ifdef _WIN64
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(lib, "EJB_GenerateEJBProxy")),
              reinterpret_cast<void*>(generate));
#endif

    // The '#' fill shows what the call wrote; the 15 bytes of "ejbproxies.txt" and its NUL fit in
    // 32.
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    // Class path, prefix, bean class, home (null here) and result buffer: the same run as the
    // -CLASSPATH test, with the same javap command line.
    EXPECT_EQ(generate("c:\\lib", "n_", "com.acme.Account", nullptr, buffer), 1);
    EXPECT_STREQ(buffer, "ejbproxies.txt");
    EXPECT_TRUE(RunFiles().contains("n_Account.srx"));
    const auto log = LogLines(log_);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0],
              "\"" + Jdk() +
                  "\\bin\\javap\" -s -public -classpath "
                  "\"c:\\lib;c:\\env\\cp;c:\\sys\\a.jar;c:\\sys\\b.jar;\" com.acme.AccountHome"
                  "|5|cwd-clean");

    std::memset(buffer, '#', sizeof buffer);
    // On failure the call returns 0 and leaves all 32 bytes untouched; a null bean name fails the
    // same way.
    EXPECT_EQ(generate(nullptr, nullptr, "com.acme.Account", "com.acme.Missing", buffer), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
    EXPECT_EQ(generate(nullptr, nullptr, nullptr, nullptr, buffer), 0);
    FreeLibrary(lib);
}

} // namespace
