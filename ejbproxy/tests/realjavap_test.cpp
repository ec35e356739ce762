// beanproxy against the JDK's own javap, with both javap runners: one JVM for the run, and
// one javap process per class (chosen by a JDK folder that holds javap but no java). The
// runners are compared over a bean that reaches a few dozen JDK classes, which takes seconds
// per class run; scripts/bench compares them over the example bean's full 364 classes.
// Then whole runs with class files read directly against runs through javap, every file
// compared byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "kf/ejb/process.h"
#include "runmanifest.h"
#include "testsupport.h"

namespace kf::ejb {
namespace {

const std::string kEjbApi = KF_EJB_API_JAR;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class RealJavap : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_.path() / "javaponly" / "bin");
        std::filesystem::create_symlink(std::filesystem::path(KF_REAL_JDK) / "bin" / "javap",
                                        dir_.path() / "javaponly" / "bin" / "javap");
    }
    void TearDown() override {
        unsetenv("KF_REGISTRY_FILE");
        unsetenv("CLASSPATH");
    }

    // reader: the value of KF_EJB_CLASS_READER for the run ("javap" or "classfile").

    // Runs beanproxy in a fresh folder named run, with the JDK folder given.
    // extraRegistry: more lines for the registry file.
    std::filesystem::path Generate(const std::string& run, const std::filesystem::path& jdk,
                                   const std::vector<std::string>& args,
                                   const std::string& extraRegistry = "",
                                   const std::string& reader = "javap") {
        const auto registry = dir_.path() / (run + ".reg");
        test::WriteBytes(
            registry,
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java]\n"
            "\"JDKLocation\"=\"" +
                jdk.string() + "\"\n" + extraRegistry);
        setenv("KF_REGISTRY_FILE", registry.c_str(), 1);
        const auto folder = dir_.path() / run;
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        setenv("KF_EJB_CLASS_READER", reader.c_str(), 1);
        // env sets the locale after RunRedirected has made the child's, as a user's shell would.
        std::vector<std::string> command = locale_;
        command.push_back(KF_BEANPROXY);
        command.insert(command.end(), args.begin(), args.end());
        auto code =
            locale_.empty()
                ? RunRedirected(KF_BEANPROXY, args, "../" + run + ".out", "../" + run + ".err")
                : RunRedirected("env", command, "../" + run + ".out", "../" + run + ".err");
        unsetenv("KF_EJB_CLASS_READER");
        std::filesystem::current_path(dir_.path());
        EXPECT_EQ(code, 1);
        return folder;
    }

    static void ExpectSameFiles(const std::filesystem::path& a, const std::filesystem::path& b) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(a))
            names.insert(e.path().filename().string());
        std::set<std::string> others;
        for (const auto& e : std::filesystem::directory_iterator(b))
            others.insert(e.path().filename().string());
        ASSERT_EQ(names, others);
        for (const auto& name : names)
            EXPECT_EQ(test::ReadBytes(a / name), test::ReadBytes(b / name)) << name;
    }

    test::ScopedWorkingDirectory dir_;
    std::vector<std::string> locale_; // NAME=value settings beanproxy runs with
};

TEST_F(RealJavap, ExampleBeanReachesTheCollectionClasses) {
    const std::vector<std::string> args{
        "-classpath", std::string(KF_EXAMPLE_CLASSES) + ":" + kEjbApi, "com.acme.Account", "n_"};
    const auto service = Generate("service", KF_REAL_JDK, args);

    const std::vector<std::string> listed = Lines(test::ReadBytes(service / "ejbproxies.txt"));
    ASSERT_GT(listed.size(), 100u); // Vector and Collections reach far into java.util
    EXPECT_EQ(listed.back(), "Account_ejb_kf_mapping.srs");
    for (const auto& file : listed)
        EXPECT_TRUE(std::filesystem::exists(service / file)) << file;
    EXPECT_FALSE(std::filesystem::exists(service / "ejbproxies.err"))
        << test::ReadBytes(service / "ejbproxies.err").substr(0, 2000);

    // The mapping file lists the same classes in the same order.
    std::vector<std::string> mapped;
    for (const auto& line : Lines(test::ReadBytes(service / "Account_ejb_kf_mapping.srs"))) {
        auto colon = line.rfind(':');
        if (line.find("\tstring\t\titem") == 0 && colon != std::string::npos)
            mapped.push_back(line.substr(colon + 1, line.size() - colon - 2) + ".srx");
    }
    EXPECT_EQ(mapped, std::vector<std::string>(listed.begin(), listed.end() - 1));

    const std::string account = test::ReadBytes(service / "n_Account.srx");
    EXPECT_NE(account.find("function any history() throws RemoteException alias for "
                           "\"history,()[Lcom/acme/Entry;|n_Entry\""),
              std::string::npos);
    EXPECT_NE(account.find("function Vector recentEntries( datetime datetime_1)"),
              std::string::npos);

    // The one JVM sees the class path however it is given, as a javap process does: from
    // the CLASSPATH variable alone, and from the registry's system class path entries.
    setenv("CLASSPATH", (std::string(KF_EXAMPLE_CLASSES) + ":" + kEjbApi).c_str(), 1);
    const auto fromVariable = Generate("variable", KF_REAL_JDK, {"com.acme.Account", "n_"});
    unsetenv("CLASSPATH");
    ExpectSameFiles(service, fromVariable);
    const auto fromRegistry =
        Generate("registry", KF_REAL_JDK, {"-classpath", "", "com.acme.Account", "n_"},
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java\\KFIDEConfig\\"
                 "KFSysclasspath]\n\"Count\"=\"2\"\n\"0\"=\"" +
                     std::string(KF_EXAMPLE_CLASSES) + "\"\n\"1\"=\"" + kEjbApi + "\"\n");
    ExpectSameFiles(service, fromRegistry);
}

TEST_F(RealJavap, BothRunnersGiveTheSameFilesOverJdkClasses) {
    // Generic signatures, varargs, arrays, nested and functional JDK types, until Gone fails.
    const std::vector<std::string> args{
        "-classpath", std::string(KF_BROKEN_CLASSES) + ":" + kEjbApi, "com.broken.Reach"};
    const auto service = Generate("service", KF_REAL_JDK, args);
    EXPECT_EQ(test::ReadBytes(service / "ejbproxies.err"),
              "Error: class not found: com.broken.Gone\r\n");
    for (const char* file : {"Part.srx", "BiFunction.srx", "Spliterator.srx", "UnaryOperator.srx"})
        EXPECT_TRUE(std::filesystem::exists(service / file)) << file;
    ExpectSameFiles(service, Generate("process", dir_.path() / "javaponly", args));
}

TEST_F(RealJavap, HabitsOfJavapThatOnceFailedARun) {
    // An array in a type argument of a class head, volatile and transient fields, and an inner
    // class that throws its enclosing class's type variable (bounded by Oops).
    const std::vector<std::string> args{
        "-classpath", std::string(KF_BROKEN_CLASSES) + ":" + kEjbApi, "com.broken.Habits"};
    const auto service = Generate("service", KF_REAL_JDK, args);
    EXPECT_FALSE(std::filesystem::exists(service / "ejbproxies.err"))
        << test::ReadBytes(service / "ejbproxies.err").substr(0, 2000);
    ASSERT_TRUE(std::filesystem::exists(service / "ejbproxies.txt"));
    EXPECT_NE(test::ReadBytes(service / "Names.srx").find("global type Names from Supplier"),
              std::string::npos);
    EXPECT_NE(test::ReadBytes(service / "Cell.srx").find("indirect long count"), std::string::npos);
    EXPECT_NE(test::ReadBytes(service / "Outer$Inner.srx")
                  .find("subroutine  fail() throws Oops alias for \"fail,()V\""),
              std::string::npos);
}

TEST_F(RealJavap, FailingClassesGiveTheSameFilesWithBothRunners) {
    const std::vector<std::string> args{
        "-classpath", std::string(KF_BROKEN_CLASSES) + ":" + kEjbApi, "com.broken.Thing"};
    const auto service = Generate("service", KF_REAL_JDK, args);
    EXPECT_FALSE(std::filesystem::exists(service / "ejbproxies.txt"));
    EXPECT_EQ(test::ReadBytes(service / "ejbproxies.err"),
              "Error: class not found: com.broken.Gone\r\n");
    // What completed before the failure stays.
    EXPECT_TRUE(std::filesystem::exists(service / "Part.srx"));
    ExpectSameFiles(service, Generate("process", dir_.path() / "javaponly", args));
}

// Class files read directly give the files javap gives: the example bean, a failing bean
// (with javap's message for the missing class), the habits that once failed a run, and one
// class per habit of javap's text.
TEST_F(RealJavap, ClassFilesGiveTheFilesJavapGives) {
    const std::string broken = std::string(KF_BROKEN_CLASSES) + ":" + kEjbApi;
    const std::vector<std::vector<std::string>> runs{
        {"-classpath", std::string(KF_EXAMPLE_CLASSES) + ":" + kEjbApi, "com.acme.Account", "n_"},
        {"-classpath", broken, "com.broken.Thing"},
        {"-classpath", broken, "com.broken.Habits"},
        {"-classpath", std::string(KF_HABITS_CLASSES) + ":" + kEjbApi, "com.habits.Tour", "h_"},
    };
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(runs[k][2]);
        const std::string run = "run" + std::to_string(k);
        const auto viaJavap = Generate(run + "javap", KF_REAL_JDK, runs[k]);
        const auto direct = Generate(run + "classfile", KF_REAL_JDK, runs[k], "", "classfile");
        ExpectSameFiles(viaJavap, direct);
        // Automatic choice: class files where they can be read, the rest through javap.
        ExpectSameFiles(viaJavap, Generate(run + "auto", KF_REAL_JDK, runs[k], "", "auto"));
    }
    // The habits bean reaches every fixture, and records, enums and bridges come through.
    const auto tour = dir_.path() / "run3classfile";
    EXPECT_FALSE(std::filesystem::exists(tour / "ejbproxies.err"))
        << test::ReadBytes(tour / "ejbproxies.err").substr(0, 2000);
    for (const char* file :
         {"h_Point.srx", "h_Mode.srx", "h_Named.srx", "h_Sums.srx", "h_Thrower.srx",
          "h_Tree$Node$Leaf.srx", "h_Wild.srx", "h_Greeter.srx"})
        EXPECT_TRUE(std::filesystem::exists(tour / file)) << file;
}

// "folder/*" on the class path stands for the folder's archives, in the folder's order: every
// runner finds the bean in them as javap does, and where two archives hold the same class
// (a decoy Account beside the bean's) they agree on which one counts. Each Account reaches a
// class of its own that no archive holds, so the run ends there and the message tells which
// Account was read; a full run would take javap once per class for minutes.
TEST_F(RealJavap, AFolderOfArchivesOnTheClassPathGivesWhatJavapGives) {
    const std::filesystem::path jdkBin = std::filesystem::path(KF_REAL_JDK) / "bin";
    std::filesystem::create_directories("jars");
    std::filesystem::copy_file(kEjbApi, "jars/ejb-api.jar");
    // Compiles the sources "name" -> text of a folder and archives all but the missing class.
    const auto archive = [&](const std::string& folder, const std::string& jar,
                             const std::vector<std::pair<std::string, std::string>>& sources,
                             const std::string& missing) {
        std::vector<std::string> javac{"-d", folder + "/classes"};
        std::filesystem::create_directories(folder + "/com/acme");
        for (const auto& [name, text] : sources) {
            test::WriteBytes(folder + "/com/acme/" + name + ".java", "package com.acme;\n" + text);
            javac.push_back(folder + "/com/acme/" + name + ".java");
        }
        ASSERT_EQ(RunRedirected((jdkBin / "javac").string(), javac, "javac.out", "javac.err"), 0)
            << test::ReadBytes("javac.err");
        std::filesystem::remove(folder + "/classes/com/acme/" + missing + ".class");
        ASSERT_EQ(RunRedirected((jdkBin / "jar").string(),
                                {"cf", "jars/" + jar, "-C", folder + "/classes", "."}, "jar.out",
                                "jar.err"),
                  0)
            << test::ReadBytes("jar.err");
    };
    archive("bean", "bean.jar",
            {{"Account", "public interface Account { int owner(); Gone gone(); }\n"},
             {"AccountHome", "public interface AccountHome { Account create(); }\n"},
             {"Gone", "public interface Gone {}\n"}},
            "Gone");
    archive("decoy", "decoy.JAR",
            {{"Account", "public interface Account { Vanished decoy(); }\n"},
             {"Vanished", "public interface Vanished {}\n"}},
            "Vanished");

    const std::string folder = (dir_.path() / "jars" / "*").string();
    const std::vector<std::string> args{"-classpath", folder, "com.acme.Account", "n_"};
    const auto perClass = Generate("process", dir_.path() / "javaponly", args);
    // The decoy counts only where the folder lists it before the bean's archive.
    bool decoyFirst = false;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path() / "jars")) {
        if (e.path().filename() == "bean.jar")
            break;
        decoyFirst = decoyFirst || e.path().filename() == "decoy.JAR";
    }
    EXPECT_EQ(test::ReadBytes(perClass / "ejbproxies.err"),
              std::string("Error: class not found: com.acme.") +
                  (decoyFirst ? "Vanished" : "Gone") + "\r\n");

    ExpectSameFiles(perClass, Generate("service", KF_REAL_JDK, args));
    ExpectSameFiles(perClass, Generate("classfile", KF_REAL_JDK, args, "", "classfile"));
    // The CLASSPATH variable's wildcards are javap's default class path, expanded alike.
    setenv("CLASSPATH", folder.c_str(), 1);
    const std::vector<std::string> bare{"com.acme.Account", "n_"};
    ExpectSameFiles(perClass, Generate("variable-service", KF_REAL_JDK, bare));
    ExpectSameFiles(perClass, Generate("variable-classfile", KF_REAL_JDK, bare, "", "classfile"));
    unsetenv("CLASSPATH");
}

// Names outside ASCII in a package, a field and a method generate the same files whatever the
// caller's locale: under POSIX "C" the JVM would otherwise read and print them as "?".
TEST_F(RealJavap, NamesOutsideAsciiGenerateUnderEveryLocale) {
    std::filesystem::create_directories("src");
    test::WriteBytes("src/G.java", "package u.Gr\u00f6\u00dfe;\npublic interface G { int "
                                   "gr\u00f6\u00dfe = 1; void \u65e5\u672c(); }\n");
    test::WriteBytes("src/GHome.java",
                     "package u.Gr\u00f6\u00dfe;\npublic interface GHome { G create(); }\n");
    ASSERT_EQ(RunRedirected((std::filesystem::path(KF_REAL_JDK) / "bin" / "javac").string(),
                            {"-encoding", "UTF-8", "-d", "classes", "src/G.java", "src/GHome.java"},
                            "javac.out", "javac.err"),
              0)
        << test::ReadBytes("javac.err");
    const std::vector<std::string> args{"-classpath",
                                        (dir_.path() / "classes").string() + ":" + kEjbApi,
                                        "u.Gr\u00f6\u00dfe.G", "n_"};
    locale_ = {"LC_ALL=C.UTF-8"};
    const auto utf8 = Generate("utf8", KF_REAL_JDK, args);
    EXPECT_FALSE(std::filesystem::exists(utf8 / "ejbproxies.err"))
        << test::ReadBytes(utf8 / "ejbproxies.err").substr(0, 2000);
    const std::string g = test::ReadBytes(utf8 / "n_G.srx");
    EXPECT_NE(g.find("alias for \"\u65e5\u672c,()V\""), std::string::npos) << g;
    EXPECT_NE(g.find("long gr\u00f6\u00dfe"), std::string::npos) << g;
    for (const std::string locale : {"LC_ALL=C", "LANG=POSIX"}) {
        SCOPED_TRACE(locale);
        locale_ = {"-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG", locale};
        ExpectSameFiles(utf8, Generate("service" + locale, KF_REAL_JDK, args));
        ExpectSameFiles(utf8, Generate("auto" + locale, KF_REAL_JDK, args, "", "auto"));
    }
    locale_.clear();
}

// A jmod on the class path is a zip behind a 4-byte header whose classes lie under
// classes/: javap reads it as an archive and finds none of them by their own names. The
// class-file reader reads it the same way instead of leaving every class after it to javap:
// its Account does not shadow the example bean's, and its own class is not found.
TEST_F(RealJavap, AJmodOnTheClassPathGivesWhatJavapGives) {
    const std::filesystem::path jdkBin = std::filesystem::path(KF_REAL_JDK) / "bin";
    if (!std::filesystem::exists(jdkBin / "jmod"))
        GTEST_SKIP() << "no jmod tool in " << jdkBin << ": the JDK's jlink tools are needed";
    std::filesystem::create_directories("module/com/acme");
    std::filesystem::create_directories("module/com/modular");
    test::WriteBytes("module/module-info.java", "module m.only { exports com.acme; exports "
                                                "com.modular; }\n");
    test::WriteBytes("module/com/acme/Account.java",
                     "package com.acme; public interface Account { int decoy(); }\n");
    test::WriteBytes("module/com/modular/Only.java",
                     "package com.modular; public interface Only { String name(); }\n");
    ASSERT_EQ(RunRedirected((jdkBin / "javac").string(),
                            {"-d", "classes", "module/module-info.java",
                             "module/com/acme/Account.java", "module/com/modular/Only.java"},
                            "javac.out", "javac.err"),
              0)
        << test::ReadBytes("javac.err");
    ASSERT_EQ(RunRedirected((jdkBin / "jmod").string(),
                            {"create", "--class-path", "classes", "only.jmod"}, "jmod.out",
                            "jmod.err"),
              0)
        << test::ReadBytes("jmod.err");
    const std::string jmod = (dir_.path() / "only.jmod").string();
    ASSERT_EQ(test::ReadBytes(jmod).substr(0, 4), std::string("JM\x01\x00", 4));

    const std::vector<std::vector<std::string>> runs{
        {"-classpath", jmod + ":" + KF_EXAMPLE_CLASSES + ":" + kEjbApi, "com.acme.Account", "n_"},
        {"-classpath", jmod + ":" + kEjbApi, "com.modular.Only", "-home", "com.modular.Only"},
    };
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(runs[k][2]);
        const std::string run = "jmod" + std::to_string(k);
        const auto viaJavap = Generate(run + "javap", KF_REAL_JDK, runs[k]);
        ExpectSameFiles(viaJavap,
                        Generate(run + "classfile", KF_REAL_JDK, runs[k], "", "classfile"));
        ExpectSameFiles(viaJavap, Generate(run + "auto", KF_REAL_JDK, runs[k], "", "auto"));
    }
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "jmod0classfile" / "ejbproxies.txt"));
    EXPECT_EQ(test::ReadBytes(dir_.path() / "jmod0classfile" / "n_Account.srx").find("decoy"),
              std::string::npos);
    EXPECT_EQ(test::ReadBytes(dir_.path() / "jmod1classfile" / "ejbproxies.err"),
              "Error: class not found: com.modular.Only\r\n");
}

// The class-file runs the win64 lane repeats under Wine with beanproxy.exe: each run's
// files against its manifest in data/classfile-runs. With KF_EJB_WRITE_RUN_MANIFESTS set the
// manifests are written instead (after a JDK update changes what the JDK's classes give).
TEST_F(RealJavap, ClassFileRunsMatchTheManifestsOfTheWindowsLane) {
    const std::filesystem::path manifests =
        std::filesystem::path(KF_TEST_DATA_DIR) / "classfile-runs";
    const bool write = std::getenv("KF_EJB_WRITE_RUN_MANIFESTS") != nullptr;
    const struct {
        const char* manifest;
        std::vector<std::string> args;
    } runs[] = {
        {"account",
         {"-classpath", std::string(KF_EXAMPLE_CLASSES) + ":" + kEjbApi, "com.acme.Account", "n_"}},
        {"catalog",
         {"-classpath", std::string(KF_LARGE_CLASSES) + ":" + kEjbApi, "org.example.big.Catalog"}},
        {"thing",
         {"-classpath", std::string(KF_BROKEN_CLASSES) + ":" + kEjbApi, "com.broken.Thing"}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.manifest);
        const auto folder =
            Generate(std::string(r.manifest) + "classfile", KF_REAL_JDK, r.args, "", "classfile");
        const auto file = manifests / (std::string(r.manifest) + ".manifest");
        if (write)
            test::WriteBytes(file, test::RunManifest(folder));
        else
            EXPECT_EQ(test::RunManifest(folder), test::ReadManifest(file));
    }
}

} // namespace
} // namespace kf::ejb
