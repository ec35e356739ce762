/*
 * Checks ParseCommandLine directly, then runs RunWsdlproxy with an empty MemorySource. A malformed
 * line must exit with 2 and the usage text, while --help and --version answer on standard output.
 */
#include <gtest/gtest.h>

#include "kf/wsdl/commandline.h"
#include "testsupport.h"

namespace kf::wsdl::test {
namespace {

TEST(CommandLine, OptionsBundleAndTakeTheirValuesEitherWay) {
    CommandLine line;
    std::string why;
    // -qvo bundles two flags with -o, which takes the next argument; -pP attaches its value; long
    // options take theirs after = or as the next argument; after -- even -file.wsdl is the file.
    ASSERT_TRUE(ParseCommandLine({"-qvo", "out", "--service=S", "-pP", "--prefix", "x_", "-l",
                                  "list.txt", "--strict", "--", "-file.wsdl"},
                                 line, why))
        << why;
    EXPECT_TRUE(line.quiet);
    EXPECT_TRUE(line.verbose);
    EXPECT_TRUE(line.strict);
    EXPECT_EQ(line.outputDir, "out");
    EXPECT_EQ(line.service, "S");
    EXPECT_EQ(line.port, "P");
    EXPECT_EQ(line.prefix, "x_");
    EXPECT_EQ(line.listFile, "list.txt");
    EXPECT_EQ(line.file, "-file.wsdl");
}

TEST(CommandLine, BadLinesExitWithTwoAndTheUsage) {
    // No file, two files, an unknown option, --output swallowing the only file, -o without a
    // value, a value on a flag, and prefixes starting with a digit or holding a space.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"a.wsdl", "b.wsdl"},
        {"-x", "a.wsdl"},
        {"--output", "a.wsdl"},
        {"a.wsdl", "-o"},
        {"--strict=yes", "a.wsdl"},
        {"--prefix=1x", "a.wsdl"},
        {"--prefix=a b", "a.wsdl"},
    };
    for (const auto& args : bad) {
        MemorySource source;
        FileOperations files;
        const RunResult run = RunWsdlproxy(args, "wsdlproxy", source, files);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("Usage: wsdlproxy [OPTION]... FILE"), std::string::npos);
        EXPECT_TRUE(run.out.empty());
    }
    MemorySource source;
    FileOperations files;
    const RunResult help = RunWsdlproxy({"--help"}, "wsdlproxy", source, files);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--output-dir=DIR"), std::string::npos);
    EXPECT_EQ(RunWsdlproxy({"--version"}, "wsdlproxy", source, files).out, "wsdlproxy 10.0.0\n");
}

} // namespace
} // namespace kf::wsdl::test
