/*
 * Checks the file helpers in a fresh folder for each test: written bytes read back exactly, and
 * missing files, folders and names holding a NUL fail with the expected messages.
 */
#include "kf/support/files.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
protected:
    // The folder is named after the test and cleared first, so leftovers of an earlier run cannot
    // change the outcome.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kf_support_files_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(Files, WrittenBytesReadBackExactly) {
    // The explicit length keeps the embedded NUL and the 0xFF byte; a plain C string would stop at
    // the NUL.
    const std::string bytes("a\r\nb\0c\xFF\n", 8);
    kf::support::WriteFile(dir_ / "f", bytes);
    EXPECT_EQ(kf::support::ReadFile(dir_ / "f"), bytes);
    EXPECT_EQ(kf::support::ReadWholeFile(dir_ / "f"), bytes);
    // The shorter write must truncate: a file that kept its old tail would read back more than
    // "x".
    kf::support::WriteFile(dir_ / "f", "x");
    EXPECT_EQ(kf::support::ReadFile(dir_ / "f"), "x");
    kf::support::WriteFile(dir_ / "empty", "");
    EXPECT_EQ(kf::support::ReadWholeFile(dir_ / "empty"), "");
}

TEST_F(Files, MissingFilesAndFoldersFail) {
    const auto missing = dir_ / "missing";
    EXPECT_EQ(kf::support::ReadWholeFile(missing), std::nullopt);
    try {
        kf::support::ReadFile(missing);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), missing.string() + ": cannot be read");
    }
    try {
        // The parent folder does not exist, so the stream cannot open and WriteFile throws.
        kf::support::WriteFile(missing / "f", "x");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), (missing / "f").string() + ": cannot be written");
    }
}

// Such a name would reach the system cut at the NUL, naming another file.
TEST_F(Files, ANameHoldingANulNamesNoFile) {
    kf::support::WriteFile(dir_ / "a", "not this one");
    // Three bytes with the NUL inside; without the length the name would be just "a".
    const auto name = dir_ / std::string("a\0b", 3);
    EXPECT_EQ(kf::support::ReadWholeFile(name), std::nullopt);
    EXPECT_EQ(kf::support::WhyUnreadable(name), "its name holds a NUL");
    EXPECT_THROW(kf::support::WriteFile(name, "x"), std::runtime_error);
    // The file "a", which the cut name would reach, still holds its first contents.
    EXPECT_EQ(kf::support::ReadFile(dir_ / "a"), "not this one");
    try {
        kf::support::ReadFile(name);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // The message spells the NUL as a backslash and 0 and keeps the rest of the name.
        EXPECT_EQ(e.what(), (dir_ / "a").string() + "\\0b: cannot be read");
    }
}

// A folder opens on Linux but fails on the first read, which the stream reports by throwing.
TEST_F(Files, AFolderIsNoFileAndSaysWhy) {
    EXPECT_EQ(kf::support::ReadWholeFile(dir_), std::nullopt);
    EXPECT_THROW(kf::support::ReadFile(dir_), std::runtime_error);
    EXPECT_EQ(kf::support::WhyUnreadable(dir_), "is a directory");
    EXPECT_EQ(kf::support::WhyUnreadable(dir_ / "missing"), "does not exist");
}

} // namespace
