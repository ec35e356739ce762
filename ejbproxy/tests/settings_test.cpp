/*
 * Table tests for beanproxy's settings: how GatherSettings builds the class path option, the
 * default class path, the JDK tool folder and the class reader word from a command-line list, the
 * CLASSPATH value and a parsed registry, and how ScanArguments, ExpandClassPathWildcards,
 * ClassReaderChoiceOf and TextToInteger read their input. Each registry is parsed from .reg text,
 * so a case gives only its keys and values. Cases pass kWindowsPaths or kPosixPaths explicitly, or
 * use the host separator, so separators and folder endings are checked the same on either host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kf/ejb/classfilerunner.h"
#include "kf/ejb/classpathwildcards.h"
#include "kf/ejb/commandline.h"
#include "kf/ejb/settings.h"
#include "kf/registry/regfile.h"
#include "testsupport.h"

namespace kf::ejb {
namespace {

// Prefixes the .reg header so each case's text holds only keys and values.
kf::registry::RegFileRegistry Registry(const std::string& body) {
    return kf::registry::RegFileRegistry::Parse("Windows Registry Editor Version 5.00\r\n\r\n" +
                                                body);
}

// The key whose numbered values "0", "1", ... add to the class path, as many as its "Count" value
// says.
const char* kSysKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10."
                      "0\\Java\\KFIDEConfig\\KFSysclasspath]\r\n";

TEST(GatherSettings, ClassPathOption) {
    struct Case {
        std::optional<std::string> list;
        std::optional<std::string> variable;
        std::string registry;
        std::string option;
    };
    // Traced: Count " +3x" reads as 3 (leading space, sign, digits up to the first non-digit), so
    // values 0 to 2 are looked up; "1" is absent and skipped and "3" lies beyond the count, giving
    // "a;s0;s2;". A dword Count or a word like "none" adds no registry entries, and with no list
    // at all there is no option, whatever the variable and registry hold.
    const Case cases[] = {
        {std::nullopt, "c:\\jre\\rt.jar",
         kSysKey + std::string("\"Count\"=\"1\"\r\n\"0\"=\"x\"\r\n"), ""},
        {"c:\\lib", "c:\\jre\\rt.jar", "", "-classpath \"c:\\lib;c:\\jre\\rt.jar;\" "},
        {"", std::nullopt, "", "-classpath \";\" "},
        {"a", std::nullopt,
         kSysKey +
             std::string("\"Count\"=\" +3x\"\r\n\"0\"=\"s0\"\r\n\"2\"=\"s2\"\r\n\"3\"=\"s3\"\r\n"),
         "-classpath \"a;s0;s2;\" "},
        {"a", std::nullopt, kSysKey + std::string("\"Count\"=\"none\"\r\n\"0\"=\"s0\"\r\n"),
         "-classpath \"a;\" "},
        {"a", std::nullopt, kSysKey + std::string("\"Count\"=dword:00000001\r\n\"0\"=\"s0\"\r\n"),
         "-classpath \"a;\" "},
        {"a", std::nullopt,
         kSysKey + std::string("\"Count\"=\"1\"\r\n\"0\"=\"") + std::string(260, 'x') + "\"\r\n",
         "-classpath \"a;\" "}, // a value that does not fit the 260-byte buffer is not read
    };
    for (const Case& c : cases) {
        auto registry = Registry(c.registry);
        EXPECT_EQ(ClassPathOptionText(GatherSettings(c.list, c.variable, registry, kWindowsPaths)),
                  c.option)
            << c.registry;
    }
    // Under POSIX rules the separator is ':' and each piece, the list and then the variable, is
    // followed by one.
    auto posix = GatherSettings("/lib", "/env", Registry(""), kPosixPaths);
    EXPECT_EQ(posix.classPath, "/lib:/env:");
}

// What a javap process would take without a class path option: the one-JVM runner passes
// it explicitly.
TEST(GatherSettings, DefaultClassPathFollowsTheVariable) {
    // An unset or empty variable gives "."; a class path list on the command line leaves the
    // default unchanged.
    const struct {
        std::optional<std::string> variable;
        std::string expected;
    } cases[] = {{std::nullopt, "."}, {"", "."}, {"/env/cp:/x.jar", "/env/cp:/x.jar"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GatherSettings({}, c.variable, Registry(""), kPosixPaths).defaultClassPath,
                  c.expected);
        EXPECT_EQ(GatherSettings("/lib", c.variable, Registry(""), kPosixPaths).defaultClassPath,
                  c.expected);
    }
}

// "folder/*" stands for the folder's archives, as javap's launcher reads it; the order is
// the folder's own, so the archives of one entry are compared as a set.
TEST(ExpandClassPathWildcards, ArchivesOfAFolder) {
    // A fresh working folder, so the relative names below resolve inside it.
    test::ScopedWorkingDirectory dir;
    std::filesystem::create_directories("lib/sub");
    std::filesystem::create_directories("empty");
    // Only a.jar and b.JAR count as archives in the cases below: c.Jar, d.zip, a file named jar
    // and anything in lib/sub are left out.
    for (const char* file : {"lib/a.jar", "lib/b.JAR", "lib/c.Jar", "lib/d.zip", "lib/jar",
                             "lib/sub/e.jar", "top.jar"})
        test::WriteBytes(file, "");
    // The host's list separator, so the same cases hold on either platform.
    const std::string s(1, HostPaths().listSeparator);
    const struct {
        std::string classPath;
        std::vector<std::vector<std::string>> entries; // each entry's expansion, any order
    } cases[] = {
        {"lib/*", {{"lib/a.jar", "lib/b.JAR"}}},
        {"x" + s + "lib/*" + s, {{"x"}, {"lib/a.jar", "lib/b.JAR"}, {""}}},
        {"*", {{"top.jar"}}},
        {"./lib/*" + s + "lib/*", {{"./lib/a.jar", "./lib/b.JAR"}, {"lib/a.jar", "lib/b.JAR"}}},
        // What is no wildcard, or stands for no archive, is passed on as it is.
        {"empty/*" + s + "missing/*" + s + "lib*" + s + "lib/a*" + s + "lib/a.jar",
         {{"empty/*"}, {"missing/*"}, {"lib*"}, {"lib/a*"}, {"lib/a.jar"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classPath);
        const std::string expanded = ExpandClassPathWildcards(c.classPath);
        std::vector<std::string> got;
        // Splits on the separator; a trailing separator leaves a last empty piece, which the
        // second case expects as "".
        for (std::size_t start = 0;;) {
            const std::size_t end = expanded.find(s, start);
            got.push_back(expanded.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        // Each expected entry takes as many consecutive pieces as it lists, compared sorted
        // because the folder's order is not fixed.
        std::size_t at = 0;
        for (auto want : c.entries) {
            ASSERT_LE(at + want.size(), got.size()) << expanded;
            std::vector<std::string> part(got.begin() + at, got.begin() + at + want.size());
            std::sort(part.begin(), part.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(part, want) << expanded;
            at += want.size();
        }
        // Every piece must be matched: no extra archives or entries after the last expected one.
        EXPECT_EQ(at, got.size()) << expanded;
    }
}

TEST(GatherSettings, JdkToolDirectory) {
    const std::string javaKey =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java]\r\n";
    // The .reg text C:\\jdk is the value C:\jdk; "bin" and a separator are added, and a trailing
    // separator on the value is not doubled.
    EXPECT_EQ(GatherSettings({}, {}, Registry(javaKey + "\"JDKLocation\"=\"C:\\\\jdk\"\r\n"),
                             kWindowsPaths)
                  .jdkToolDirectory,
              "C:\\jdk\\bin\\");
    EXPECT_EQ(GatherSettings({}, {}, Registry(javaKey + "\"JDKLocation\"=\"C:\\\\jdk\\\\\"\r\n"),
                             kWindowsPaths)
                  .jdkToolDirectory,
              "C:\\jdk\\bin\\");
    EXPECT_EQ(
        GatherSettings({}, {}, Registry(javaKey + "\"JDKLocation\"=\"/opt/jdk/\"\r\n"), kPosixPaths)
            .jdkToolDirectory,
        "/opt/jdk/bin/");
    // No JDKLocation value gives an empty tool folder.
    EXPECT_EQ(GatherSettings({}, {}, Registry(""), kWindowsPaths).jdkToolDirectory, "");
}

// The registry's ClassReader value forces a path unless the environment variable says
// otherwise; an unknown or empty word leaves the choice automatic.
TEST(GatherSettings, ClassReaderChoice) {
    const std::string javaKey =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java]\r\n";
    // GatherSettings passes the registry word through as it stands; the choice itself is made by
    // ClassReaderChoiceOf.
    EXPECT_EQ(
        GatherSettings({}, {}, Registry(javaKey + "\"ClassReader\"=\"javap\"\r\n")).classReader,
        "javap");
    EXPECT_EQ(GatherSettings({}, {}, Registry("")).classReader, "");

    using C = ClassReaderChoice;
    // A set, non-empty variable wins over the registry; an empty one falls back to it. Words are
    // matched case by case, so "Javap" leaves the choice automatic.
    const struct {
        std::optional<std::string> variable;
        std::string registry;
        C choice;
    } cases[] = {
        {std::nullopt, "", C::Automatic},          {std::nullopt, "javap", C::Javap},
        {std::nullopt, "classfile", C::ClassFile}, {"", "classfile", C::ClassFile},
        {"javap", "classfile", C::Javap},          {"classfile", "javap", C::ClassFile},
        {"auto", "javap", C::Automatic},           {std::nullopt, "Javap", C::Automatic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassReaderChoiceOf(c.variable, c.registry), c.choice)
            << c.variable.value_or("(unset)") << " / " << c.registry;
}

TEST(TextToInteger, UsualRule) {
    // Leading spaces and one sign are read, digits stop at the first other character, and too
    // large a number stops at 2147483647; a space after the sign gives 0.
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {"  7", 7}, {"+4", 4},  {"-3", -3},
        {"5x9", 5}, {"", 0},    {"abc", 0}, {"99999999999", 2147483647},
        {"- 1", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TextToInteger(text), value) << text;
}

TEST(ScanArguments, Table) {
    struct Case {
        std::vector<std::string> args;
        bool usage;
        std::optional<std::string> classPath;
        std::string remote;
        std::optional<std::string> home;
        std::string prefix;
    };
    // No remote interface name means a usage error, even with a class path. Option names match in
    // any case; the word after -home is the home interface, the next one the prefix, and any word
    // beyond that leaves the prefix empty. A -home with nothing after it gives no home and no
    // error.
    const Case cases[] = {
        {{}, true, {}, "", {}, ""},
        {{"-classpath", "c:\\lib"}, true, {}, "", {}, ""},
        {{"-classpath"}, true, {}, "", {}, ""},
        {{"com.acme.Account"}, false, {}, "com.acme.Account", {}, ""},
        {{"com.acme.Account", "n_"}, false, {}, "com.acme.Account", {}, "n_"},
        {{"-CLASSPATH", "c:\\lib", "com.acme.Account", "n_"},
         false,
         "c:\\lib",
         "com.acme.Account",
         {},
         "n_"},
        {{"com.acme.Account", "-home", "com.acme.AcctHome", "n_", "extra"},
         false,
         {},
         "com.acme.Account",
         "com.acme.AcctHome",
         ""},
        {{"com.acme.Account", "-HOME", "com.acme.AcctHome", "n_"},
         false,
         {},
         "com.acme.Account",
         "com.acme.AcctHome",
         "n_"},
        {{"com.acme.Account", "-home"}, false, {}, "com.acme.Account", {}, ""},
        {{"com.acme.Account", "a", "b"}, false, {}, "com.acme.Account", {}, ""},
    };
    for (const Case& c : cases) {
        auto request = ScanArguments(c.args);
        // ASSERT stops this case before the fields of a missing request would be read.
        ASSERT_EQ(!request, c.usage) << testing::PrintToString(c.args);
        if (!request)
            continue;
        EXPECT_EQ(request->classPathList, c.classPath);
        EXPECT_EQ(request->remoteInterface, c.remote);
        EXPECT_EQ(request->homeInterface, c.home);
        EXPECT_EQ(request->prefix, c.prefix) << testing::PrintToString(c.args);
    }
}

} // namespace
} // namespace kf::ejb
