// beanproxy.exe reading class files under Wine: the Linux JDK's runtime image named by
// JDKLocation (no Windows JDK, no javap), the beans' classes and the EJB API jar on the
// class path, the class-file reader forced by the registry's ClassReader value. Every file
// of each run must be the one the Linux class-file run writes (the manifests the Linux
// lane checks too).

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "generatorregistry.h"
#include "kf/ejb/process.h"
#include "runmanifest.h"
#include "winpaths.h"

namespace {

namespace fs = std::filesystem;
using kf::wintest::ExecutableDirectory;
using kf::wintest::ReadFileText;

// A host path as Wine shows it: drive Z: is the host's root.
std::string WinePath(const std::string& hostPath) {
    std::string path = "Z:" + hostPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void SetValue(const char* name, const std::string& value) {
    kf::wintest::SetRegistryValue(kf::wintest::kJavaKey, name, value);
}

class ClassFilesWin : public ::testing::Test {
protected:
    void SetUp() override {
        exeDir_ = ExecutableDirectory();
        root_ = fs::current_path() / ("classfile-win-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        previous_ = fs::current_path();
        kf::wintest::ClearGeneratorRegistry();
        SetValue("JDKLocation", WinePath(KF_REAL_JDK));
        SetValue("ClassReader", "classfile");
        SetEnvironmentVariableA("KF_EJB_CLASS_READER", nullptr);
        _putenv("CLASSPATH=");
    }
    void TearDown() override {
        kf::wintest::ClearGeneratorRegistry();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Runs beanproxy.exe in a fresh folder; returns the folder.
    fs::path Generate(const std::string& run, const std::vector<std::string>& args) {
        const fs::path folder = root_ / run;
        fs::create_directories(folder);
        fs::current_path(folder);
        const std::string out = (root_ / (run + ".out")).string(),
                          err = (root_ / (run + ".err")).string();
        const auto start = std::chrono::steady_clock::now();
        auto code = kf::ejb::RunRedirected(exeDir_ + "beanproxy.exe", args, out, err);
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fs::current_path(root_);
        EXPECT_EQ(code, 1);
        stderr_ = ReadFileText(err);
        return folder;
    }

    std::string exeDir_;
    fs::path root_, previous_;
    std::string stderr_;
    double seconds_ = 0;
};

std::string ClassPath(std::initializer_list<const char*> entries) {
    std::string path;
    for (const char* e : entries)
        path += (path.empty() ? "" : ";") + WinePath(e);
    return path;
}

TEST_F(ClassFilesWin, RunsWriteTheFilesOfTheLinuxRuns) {
    const struct {
        const char* manifest;
        std::vector<std::string> args;
        std::string message; // ejbproxies.err
    } runs[] = {
        {"account",
         {"-classpath", ClassPath({KF_EXAMPLE_CLASSES, KF_EJB_API_JAR}), "com.acme.Account", "n_"},
         ""},
        {"catalog",
         {"-classpath", ClassPath({KF_LARGE_CLASSES, KF_EJB_API_JAR}), "org.example.big.Catalog"},
         ""},
        {"thing",
         {"-classpath", ClassPath({KF_BROKEN_CLASSES, KF_EJB_API_JAR}), "com.broken.Thing"},
         "Error: class not found: com.broken.Gone\r\r\n"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.manifest);
        const fs::path folder = Generate(r.manifest, r.args);
        // javap's messages end in the host's line end, and the error file is written as
        // text: on Windows "\r\r\n", as with a Windows javap; every other file is the same.
        const fs::path err = folder / "ejbproxies.err";
        std::string message;
        if (fs::exists(err)) {
            message = ReadFileText(err.string());
            fs::remove(err);
        }
        std::string expected = kf::ejb::test::ReadManifest(fs::path(exeDir_) / "classfile-runs" /
                                                           (std::string(r.manifest) + ".manifest"));
        const std::size_t line = expected.find("ejbproxies.err ");
        if (line != std::string::npos)
            expected.erase(line, expected.find('\n', line) + 1 - line);
        EXPECT_EQ(kf::ejb::test::RunManifest(folder), expected);
        EXPECT_EQ(message, r.message);
        if (std::string(r.manifest) == "account")
            std::printf("whole run over the example bean: %.3f s\n", seconds_);
    }
}

// The class path as the IDE passes it, in the ANSI code page, naming a folder beyond ASCII:
// it is opened through its UTF-16 name (taken as UTF-8, such text once ended the run).
TEST_F(ClassFilesWin, ClassPathInTheAnsiCodePage) {
    const std::wstring name = L"Bohnen-\u00e4\u00df";
    char narrow[64];
    BOOL lost = FALSE;
    if (WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr, &lost) ==
            0 ||
        lost)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " has no such letters";
    fs::copy(fs::path(WinePath(KF_EXAMPLE_CLASSES)), root_ / name, fs::copy_options::recursive);
    const std::string classPath = root_.string() + "\\" + narrow + ";" + WinePath(KF_EJB_API_JAR);
    const fs::path folder = Generate("ansi", {"-classpath", classPath, "com.acme.Account", "n_"});
    EXPECT_EQ(
        kf::ejb::test::RunManifest(folder),
        kf::ejb::test::ReadManifest(fs::path(exeDir_) / "classfile-runs" / "account.manifest"))
        << stderr_;
}

// The library runs inside the IDE: after its run no handle on the runtime image is left in
// the process (one would block the JDK's updates), and its files are those of beanproxy.exe.
TEST_F(ClassFilesWin, LibraryLeavesNoHandleOnTheImage) {
    HMODULE lib = LoadLibraryA((exeDir_ + "beanproxylib.dll").c_str());
    ASSERT_NE(lib, nullptr);
    using Export = int(__stdcall*)(const char*, const char*, const char*, const char*, char*);
    auto generate = reinterpret_cast<Export>(
        reinterpret_cast<void*>(GetProcAddress(lib, "_EJB_GenerateEJBProxy@20")));
    ASSERT_NE(generate, nullptr);
    const fs::path folder = root_ / "library";
    fs::create_directories(folder);
    fs::current_path(folder);
    char buffer[32] = {};
    EXPECT_EQ(generate(ClassPath({KF_EXAMPLE_CLASSES, KF_EJB_API_JAR}).c_str(), "n_",
                       "com.acme.Account", nullptr, buffer),
              1);
    fs::current_path(root_);
    EXPECT_EQ(
        kf::ejb::test::RunManifest(folder),
        kf::ejb::test::ReadManifest(fs::path(exeDir_) / "classfile-runs" / "account.manifest"));
    // No sharing at all: this open fails while any handle on the file is open.
    const std::string modules = WinePath(KF_REAL_JDK) + "\\lib\\modules";
    HANDLE h = CreateFileA(modules.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    FreeLibrary(lib);
}

} // namespace
