// The console program and the shared library, run as their callers run them, with a
// stand-in javap found through the registry file or the search path.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kf/ejb/process.h"
#include "testsupport.h"

namespace kf::ejb {
namespace {

// Each test gets a fresh directory holding a fake javap under jdk/bin, a run folder used as the
// current directory, and its own registry file and TMPDIR. The program is started as a child
// process, and the library is loaded with dlopen.
class BeanproxyProgram : public testing::Test {
protected:
    void SetUp() override {
        // JDKLocation points at dir/jdk, so the settings' tool directory becomes dir/jdk/bin/,
        // where this copy is found.
        std::filesystem::create_directories(dir_.path() / "jdk" / "bin");
        std::filesystem::copy_file(KF_FAKE_JAVAP, dir_.path() / "jdk" / "bin" / "javap");
        std::filesystem::create_directories(dir_.path() / "run");
        std::filesystem::current_path(dir_.path() / "run");
        log_ = dir_.path() / "javap.log";
        // These variables give the fake its data folder and a log file. The log holds its
        // arguments in brackets, which Log() returns.
        setenv("FAKE_JAVAP_DIR", (test::DataDir() / "fakejavap").c_str(), 1);
        setenv("FAKE_JAVAP_LOG", log_.c_str(), 1);
        // The class path variable comes after the -classpath list in javap's arguments, as the
        // first test's log shows.
        setenv("CLASSPATH", "/env/cp", 1);
        // javap's output files go to a private folder under the temporary directory.
        std::filesystem::create_directories(dir_.path() / "tmp");
        setenv("TMPDIR", (dir_.path() / "tmp").c_str(), 1);
        // Count 2 with entries 0 and 1 adds "/sys/a.jar:/sys/b.jar:" after the list and the
        // variable.
        UseRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java]\n"
                    "\"JDKLocation\"=\"" +
                    (dir_.path() / "jdk").string() +
                    "\"\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10."
                    "0\\Java\\KFIDEConfig\\KFSysclasspath]\n"
                    "\"Count\"=\"2\"\n\"0\"=\"/sys/a.jar\"\n\"1\"=\"/sys/b.jar\"\n");
    }
    // Clears the variables so later tests do not inherit them, and leaves the run folder, which
    // some tests delete or recreate.
    void TearDown() override {
        for (const char* v :
             {"FAKE_JAVAP_DIR", "FAKE_JAVAP_LOG", "CLASSPATH", "KF_REGISTRY_FILE", "TMPDIR"})
            unsetenv(v);
        std::filesystem::current_path(dir_.path());
    }
    // The body follows a REGEDIT4 header. An empty body leaves no JDKLocation and no system class
    // path, so javap must come from PATH.
    void UseRegistry(const std::string& body) {
        const auto path = dir_.path() / "registry.reg";
        test::WriteBytes(path, "REGEDIT4\n\n" + body);
        setenv("KF_REGISTRY_FILE", path.c_str(), 1);
    }
    // Runs beanproxy; returns its exit code and keeps its standard error.
    int Run(const std::vector<std::string>& args) {
        const auto err = dir_.path() / "stderr.txt";
        auto code =
            RunRedirected(KF_BEANPROXY, args, (dir_.path() / "stdout.txt").string(), err.string());
        stderr_ = test::ReadBytes(err);
        // A run that yields no exit code reports -1.
        return code.value_or(-1);
    }
    // Lists only the top level of the run folder, by file name.
    std::set<std::string> RunFiles() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path() / "run"))
            names.insert(e.path().filename().string());
        return names;
    }
    std::string Log() const { return test::ReadBytes(log_); }
    bool TemporaryDirectoryEmpty() const { return std::filesystem::is_empty(dir_.path() / "tmp"); }
    std::string Summary(const std::string& text) const { return "beanproxy: " + text + "\n"; }
    std::string RunDir() const { return (dir_.path() / "run").string(); }

    using Export = int (*)(const char*, const char*, const char*, const char*, char*);
    // Calls the library's export; the result buffer must stay untouched on failure.
    template <typename Check> void WithLibrary(Check check) {
        void* lib = dlopen(KF_BEANPROXYLIB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto generate = reinterpret_cast<Export>(dlsym(lib, "EJB_GenerateEJBProxy"));
        ASSERT_NE(generate, nullptr);
        check(generate);
        dlclose(lib);
    }

    test::ScopedWorkingDirectory dir_;
    std::filesystem::path log_;
    std::string stderr_;
};

// Without a class name, given no arguments or only -classpath and its list, the usage text goes to
// standard error, the exit code is 1 and no file is written.
TEST_F(BeanproxyProgram, UsageOnStandardErrorAndExitCodeOne) {
    const std::string usage = " Usage: " KF_BEANPROXY
                              " [-classpath pathlists] Fully-Qualified Remote Interface Class Name "
                              "[-home Fully-Qualified Home Interface Class Name] [prefix] \n\nThe "
                              "prefix will be prepended "
                              "to the KF proxy name generated\n";
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(stderr_, usage);
    EXPECT_EQ(Run({"-classpath", "/lib"}), 1);
    EXPECT_EQ(stderr_, usage);
    EXPECT_TRUE(RunFiles().empty());
}

TEST_F(BeanproxyProgram, SuccessfulRunThroughJdkLocation) {
    // A successful run also exits with 1. The option name is matched without regard to case.
    EXPECT_EQ(Run({"-CLASSPATH", "/lib", "com.acme.Account", "n_"}), 1);
    // The count is the list's: the list itself is not one of the files it names.
    EXPECT_EQ(stderr_, Summary("wrote 12 files in " + RunDir() + ", listed in ejbproxies.txt"));
    const std::string list = test::ReadBytes(dir_.path() / "run" / "ejbproxies.txt");
    // One line per written file; the list does not count itself.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 12);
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
    EXPECT_EQ(RunFiles(), expected); // no temporary file, no error file
    const std::string log = Log();
    // javap's first call asks for com.acme.AccountHome: with no -home option, the home name is the
    // remote name plus "Home".
    EXPECT_EQ(log.substr(0, log.find('\n')),
              "[-s] [-public] [-classpath] [/lib:/env/cp:/sys/a.jar:/sys/b.jar:] "
              "[com.acme.AccountHome] cwd-clean");
}

TEST_F(BeanproxyProgram, SearchPathAndNoClassPathOption) {
    // With an empty registry, javap is found through PATH. Without -classpath, no class path
    // option reaches javap.
    UseRegistry("");
    const std::string path = std::getenv("PATH");
    setenv("PATH", ((dir_.path() / "jdk" / "bin").string() + ":" + path).c_str(), 1);
    Run({"com.acme.Account"});
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(RunFiles().contains("ejbproxies.txt"));
    const std::string log = Log();
    EXPECT_EQ(log.substr(0, log.find('\n')), "[-s] [-public] [com.acme.AccountHome] cwd-clean");
}

// Only the error file is left; its line ends in CR LF, as text-mode output writes it.
TEST_F(BeanproxyProgram, ClassJavapCannotFind) {
    Run({"com.acme.Nothing", "-home", "com.acme.Missing"});
    EXPECT_EQ(RunFiles(), std::set<std::string>{"ejbproxies.err"});
    EXPECT_EQ(test::ReadBytes("ejbproxies.err"), "Error: class not found: com.acme.Missing\r\n");
}

// A name starting with '-' or holding '/', '\' or ".." is refused before javap starts, so the log
// stays empty. This message has no line ending.
TEST_F(BeanproxyProgram, NamesThatLookLikeOptionsOrPathsNeverReachJavap) {
    for (const char* name : {"-J-version", "../escape", "a/b", "a\\b"}) {
        std::filesystem::remove("ejbproxies.err");
        Run({"com.acme.Account", "-home", name});
        EXPECT_EQ(test::ReadBytes("ejbproxies.err"),
                  std::string("Can't get information of ") + name);
    }
    EXPECT_EQ(Log(), "");
}

// Both ways javap can go unfound leave only the error file. The registry case names the path
// tried, and the PATH case names the search path.
TEST_F(BeanproxyProgram, JavapThatCannotBeStarted) {
    UseRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java]\n"
                "\"JDKLocation\"=\"/nonexistent/jdk\"\n");
    Run({"com.acme.Account"});
    EXPECT_EQ(RunFiles(), std::set<std::string>{"ejbproxies.err"});
    EXPECT_EQ(test::ReadBytes("ejbproxies.err"), "Can't get information of com.acme.AccountHome");
    EXPECT_EQ(stderr_, "beanproxy: javap not found: looked in /nonexistent/jdk/bin/javap (the "
                       "registry's JDKLocation)\n" +
                           Summary("failed: 1 message in " + RunDir() + "/ejbproxies.err"));

    UseRegistry("");
    const std::string path = std::getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    Run({"com.acme.Account"});
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(stderr_.substr(0, stderr_.find('\n')),
              "beanproxy: javap not found: looked in the search path (PATH)");
}

// Help and version print to standard output and exit 1 even when a class name follows. They write
// no files and start no javap. rfind(x, 0) == 0 tests for a prefix.
TEST_F(BeanproxyProgram, HelpAndVersionWriteNoFiles) {
    const std::string usage = " Usage: " KF_BEANPROXY " [-classpath pathlists]";
    const struct {
        const char* argument;
        std::string output;
    } cases[] = {
        {"-h", usage}, {"--help", usage}, {"--HELP", usage}, {"--version", "beanproxy 10."}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run({c.argument, "com.acme.Account"}), 1) << c.argument;
        EXPECT_EQ(test::ReadBytes(dir_.path() / "stdout.txt").rfind(c.output, 0), 0u) << c.argument;
        EXPECT_EQ(stderr_, "") << c.argument;
    }
    EXPECT_TRUE(RunFiles().empty());
    EXPECT_EQ(Log(), "");
}

// The per-class javap runs keep their output in a private folder: a user's files named
// after a class stay as they were, and nothing is left in the temporary directory.
TEST_F(BeanproxyProgram, UserFilesNamedAfterAClassAreKept) {
    // Files in the run folder named after a class must survive both a good run and a failing one.
    test::WriteBytes("com.acme.AccountHome.txt", "keep");
    test::WriteBytes("com.acme.Missing.er", "mine");
    Run({"com.acme.Account"});
    EXPECT_TRUE(RunFiles().contains("ejbproxies.txt"));
    Run({"com.acme.Account", "-home", "com.acme.Missing"});
    EXPECT_EQ(test::ReadBytes("com.acme.AccountHome.txt"), "keep");
    EXPECT_EQ(test::ReadBytes("com.acme.Missing.er"), "mine");
    EXPECT_EQ(test::ReadBytes("ejbproxies.err"), "Error: class not found: com.acme.Missing\r\n");
    EXPECT_TRUE(TemporaryDirectoryEmpty());
}

// A file that cannot be written is never listed and fails the run, with the file and the
// system's reason in ejbproxies.err.
TEST_F(BeanproxyProgram, FilesThatCannotBeWrittenFailTheRun) {
    // "p" plus 249 'x' plus "Account.srx" is 261 bytes, past the usual 255-byte file-name limit,
    // so the open fails with ENAMETOOLONG.
    const std::string longPrefix = "p" + std::string(249, 'x');
    const struct {
        const char* what;
        // A directory with the output file's name makes its open fail with "Is a directory".
        std::string blocker; // a directory in the way, or empty
        std::string prefix;
        std::string message;
    } cases[] = {
        {"proxy", "n_Account.srx", "n_", "Can't write n_Account.srx: Is a directory\r\n"},
        {"fixed class", "Vector.srx", "n_", "Can't write Vector.srx: Is a directory\r\n"},
        {"mapping", "Account_ejb_kf_mapping.srs", "n_",
         "Can't write Account_ejb_kf_mapping.srs: Is a directory\r\n"},
        {"list", "ejbproxies.txt", "n_", "Can't write ejbproxies.txt: Is a directory\r\n"},
        {"long name", "", longPrefix,
         "Can't write " + longPrefix + "Account.srx: File name too long\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs through the program and then the library, in a newly made run folder.
        for (int viaLibrary = 0; viaLibrary < 2; ++viaLibrary) {
            std::filesystem::remove_all(dir_.path() / "run");
            std::filesystem::create_directories(dir_.path() / "run");
            std::filesystem::current_path(dir_.path() / "run");
            if (!c.blocker.empty())
                std::filesystem::create_directory(c.blocker);
            if (viaLibrary) {
                WithLibrary([&](Export generate) {
                    char buffer[32];
                    std::memset(buffer, '#', sizeof buffer);
                    EXPECT_EQ(
                        generate(nullptr, c.prefix.c_str(), "com.acme.Account", nullptr, buffer),
                        0);
                    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
                });
            } else {
                Run({"com.acme.Account", c.prefix});
                // "beanproxy: " is 11 characters, so the search finds the colon after "failed",
                // giving "beanproxy: failed:".
                EXPECT_EQ(stderr_.substr(0, stderr_.find(':', 11) + 1), "beanproxy: failed:");
            }
            EXPECT_NE(test::ReadBytes("ejbproxies.err").find(c.message), std::string::npos)
                << test::ReadBytes("ejbproxies.err");
            // When the list itself is blocked, its name exists as a directory, so the absence
            // check is skipped.
            if (c.blocker != "ejbproxies.txt") {
                EXPECT_FALSE(std::filesystem::exists("ejbproxies.txt"));
            }
        }
    }
}

// Even ejbproxies.err cannot be written when the current directory is gone.
TEST_F(BeanproxyProgram, ErrorFileThatCannotBeWrittenIsToldOnStandardError) {
    // The child starts inside a deleted current directory, so even the error file cannot be
    // created; the reason is given on standard error.
    std::filesystem::remove(dir_.path() / "run");
    Run({"com.acme.Account"});
    EXPECT_NE(stderr_.find("beanproxy: failed: 1 message, but "), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("ejbproxies.err could not be written: No such file or directory"),
              std::string::npos)
        << stderr_;
}

// A prefix that could leave the current directory or break the script is refused before
// anything is written or javap runs.
TEST_F(BeanproxyProgram, UnacceptablePrefixesAreRefused) {
    // Refused: path parts, spaces and shell or quote characters, a leading digit or underscore,
    // and a trailing '/', '.' or '\'.
    for (const char* prefix : {"../escaped_", "a b\"c<>|*?", "1n_", "_n", "n/", "n.", "n\\"}) {
        std::filesystem::remove("ejbproxies.err");
        Run({"com.acme.Account", prefix});
        EXPECT_EQ(RunFiles(), std::set<std::string>{"ejbproxies.err"}) << prefix;
        EXPECT_EQ(test::ReadBytes("ejbproxies.err").rfind(std::string("Bad prefix: ") + prefix, 0),
                  0u)
            << prefix;
    }
    // Nothing may appear beside the run folder, for example a file that "../escaped_" would
    // produce.
    EXPECT_EQ(
        std::set<std::string>({"jdk", "run", "tmp", "registry.reg", "stdout.txt", "stderr.txt"}),
        dir_.Files());
    EXPECT_EQ(Log(), "");
    // A letter first, then letters, digits and #$%-_ are accepted.
    for (const char* prefix : {"n_", "N", "a1#$%-_"}) {
        Run({"com.acme.Account", prefix});
        EXPECT_TRUE(RunFiles().contains("ejbproxies.txt")) << prefix;
    }
}

// The arguments are, in order: class path, prefix, remote interface, home interface and a result
// buffer. A null class path or prefix is accepted.
TEST_F(BeanproxyProgram, LibraryExport) {
    void* lib = dlopen(KF_BEANPROXYLIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto generate = reinterpret_cast<Export>(dlsym(lib, "EJB_GenerateEJBProxy"));
    ASSERT_NE(generate, nullptr);

    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    // On success the export returns 1 and writes the list file's name, NUL-terminated.
    EXPECT_EQ(generate(nullptr, "n_", "com.acme.Account", nullptr, buffer), 1);
    EXPECT_STREQ(buffer, "ejbproxies.txt");
    EXPECT_TRUE(RunFiles().contains("n_Account.srx"));

    std::memset(buffer, '#', sizeof buffer);
    // An unknown home class returns 0 and leaves all 32 bytes as they were.
    EXPECT_EQ(generate("/lib", nullptr, "com.acme.Account", "com.acme.Missing", buffer), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
    // With no remote interface name, the export returns 0.
    EXPECT_EQ(generate(nullptr, nullptr, nullptr, nullptr, buffer), 0);
    dlclose(lib);
}

} // namespace
} // namespace kf::ejb
