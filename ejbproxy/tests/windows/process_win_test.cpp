// RunRedirected on Windows: arguments arrive unchanged, handles and exit codes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kf/ejb/process.h"
#include "winpaths.h"

namespace {

using kf::ejb::RunRedirected;
using kf::wintest::ExecutableDirectory;
using kf::wintest::ReadFileText;

// Relative names, so the files land in the current directory; TearDown deletes them.
const std::string kOut = "argecho_out.txt";
const std::string kErr = "argecho_err.txt";

std::string Echo() {
    return ExecutableDirectory() + "argecho";
}

// Lines of argecho's output after the command line (\r\n from the C runtime's text mode).
std::vector<std::string> Lines(const std::string& text) {
    // Drops every '\r' and splits on '\n'; a last fragment with no '\n' is dropped.
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

class RunRedirectedTest : public ::testing::Test {
protected:
    // Clearing KF_ARGECHO_EXIT makes argecho exit 0 again in later tests.
    void TearDown() override {
        std::remove(kOut.c_str());
        std::remove(kErr.c_str());
        SetEnvironmentVariableA("KF_ARGECHO_EXIT", nullptr);
    }
};

TEST_F(RunRedirectedTest, EveryArgumentArrivesAsOneUnchanged) {
    // Each list holds arguments that the Windows splitting rules would change if passed raw:
    // blanks, tabs, inner quotes, trailing backslashes before a closing quote, empty strings, and
    // text that tries to close a quote and add options. argecho prints each one after
    // CommandLineToArgvW, and all must match exactly.
    const std::vector<std::vector<std::string>> cases = {
        {"com.acme.Account"},
        {"with space", "two  spaces"},
        {"quote\"inside", "\"quoted\""},
        {"trailing\\", "c:\\dir with space\\"},
        {"back\\\\slash\\\"quote", "\\\\server\\share"},
        {"", "empty before"},
        {"tab\there"},
        {"x\" -injected \"y", "a\" & echo injected"},
        {"Outer$Inner", "-s", "-public"},
    };
    for (const auto& args : cases) {
        auto code = RunRedirected(Echo(), args, kOut, kErr);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0);
        auto lines = Lines(ReadFileText(kOut));
        ASSERT_FALSE(lines.empty());
        // The first line is the raw command line, not an argument.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, args) << "command line: " << Lines(ReadFileText(kOut))[0];
    }
}

TEST_F(RunRedirectedTest, JavapCommandLineQuotesProgramAndClassPath) {
    // The program is quoted and so is the class-path list, while -s, -public and the class name
    // stay bare.
    auto code = RunRedirected(
        Echo(), {"-s", "-public", "-classpath", "c:\\lib;c:\\jre\\rt.jar;", "com.acme.Account"},
        kOut, kErr);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(Lines(ReadFileText(kOut))[0],
              "\"" + Echo() +
                  "\" -s -public -classpath \"c:\\lib;c:\\jre\\rt.jar;\" com.acme.Account");
}

TEST_F(RunRedirectedTest, OutputAndErrorGoToTruncatedFiles) {
    // Both files start at 10000 bytes, so leftovers would show if RunRedirected appended or
    // overwrote in place. Output must then be exactly the command line and "a".
    for (const std::string& f : {kOut, kErr}) {
        FILE* stale = std::fopen(f.c_str(), "wb");
        std::fputs(std::string(10000, 'x').c_str(), stale);
        std::fclose(stale);
    }
    ASSERT_EQ(RunRedirected(Echo(), {"a"}, kOut, kErr), 0);
    EXPECT_EQ(Lines(ReadFileText(kOut)).size(), 2u);
    EXPECT_EQ(ReadFileText(kErr), "argecho stderr\r\n");
}

TEST_F(RunRedirectedTest, ReportsExitCode) {
    // The child inherits the variable and returns its value, so 3 must come back as the exit code.
    SetEnvironmentVariableA("KF_ARGECHO_EXIT", "3");
    EXPECT_EQ(RunRedirected(Echo(), {}, kOut, kErr), 3);
}

TEST_F(RunRedirectedTest, BareNameIsFoundOnSearchPath) {
    char old[32767];
    const DWORD n = GetEnvironmentVariableA("PATH", old, sizeof old);
    const std::string dir = ExecutableDirectory();
    SetEnvironmentVariableA("PATH", (dir + ";" + std::string(old, n)).c_str());
    // Run from elsewhere so the program's own folder is not what finds it.
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    CreateDirectoryA("elsewhere", nullptr);
    SetCurrentDirectoryA("elsewhere");
    auto code = RunRedirected("argecho", {"x"}, kOut, kErr);
    // The files were written inside elsewhere and are removed there, since TearDown runs from the
    // original directory.
    std::remove(kOut.c_str());
    std::remove(kErr.c_str());
    SetCurrentDirectoryA(cwd);
    SetEnvironmentVariableA("PATH", std::string(old, n).c_str());
    EXPECT_EQ(code, 0);
}

TEST_F(RunRedirectedTest, FailsWhenProgramCannotStart) {
    // A missing program, a quote in the program name and a NUL inside an argument each give
    // nullopt.
    EXPECT_EQ(RunRedirected(ExecutableDirectory() + "no-such-program", {}, kOut, kErr),
              std::nullopt);
    EXPECT_EQ(RunRedirected("bad\"name", {}, kOut, kErr), std::nullopt);
    EXPECT_EQ(RunRedirected(Echo(), {std::string("nul\0byte", 8)}, kOut, kErr), std::nullopt);
}

TEST_F(RunRedirectedTest, FailsWhenFilesCannotBeCreated) {
    // The output file's folder does not exist, so the redirect cannot be opened and nullopt comes
    // back.
    EXPECT_EQ(RunRedirected(Echo(), {}, "no-such-dir\\out.txt", kErr), std::nullopt);
}

} // namespace
