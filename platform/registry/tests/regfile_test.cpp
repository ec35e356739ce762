/*
 * Checks that RegFileRegistry::Parse and its readers give the same answers for a REGEDIT4 narrow
 * file and for a UTF-16 file with a byte order mark built from one body. The checks cover
 * case-insensitive key and value lookup, escapes, the default value, keeping the hives apart and
 * the buffer-size rule. The other tests cover deleted keys and values, damaged lines that must be
 * skipped, and double-word parsing, including a later value of another type replacing an earlier
 * one.
 */
#include <gtest/gtest.h>

#include "kf/registry/regfile.h"

namespace kf::registry {
namespace {

constexpr const char* kKey = "SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java";

// Widens ASCII only: each byte is followed by a zero, which is UTF-16LE for characters below 0x80,
// after an FF FE byte order mark.
std::string Utf16WithBom(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(RegFileRegistry, ReadsStringsOfBothExportFormats) {
    const std::string body = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tevron\\Kestrelforge\\10.0\\Java]\r\n"
                             "\"JDKLocation\"=\"C:\\\\Program Files\\\\jdk\"\r\n"
                             "\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
                             "@=\"default\"\r\n"
                             "\"Number\"=dword:00000010\r\n"
                             "\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"x\"=\"user\"\r\n";
    // Every expectation in the loop runs for both encodings of the same body.
    for (const std::string& file :
         {"REGEDIT4\r\n\r\n" + body,
          Utf16WithBom("Windows Registry Editor Version 5.00\r\n\r\n" + body)}) {
        RegFileRegistry registry = RegFileRegistry::Parse(file);
        EXPECT_TRUE(registry.KeyExists(Hive::LocalMachine, kKey));
        // A different case and a trailing backslash must still find the key.
        EXPECT_TRUE(
            registry.KeyExists(Hive::LocalMachine, "software\\tevron\\KESTRELFORGE\\10.0\\java\\"));
        EXPECT_EQ(registry.ReadString(Hive::LocalMachine, kKey, "jdklocation", 260),
                  "C:\\Program Files\\jdk");
        EXPECT_EQ(registry.ReadString(Hive::LocalMachine, kKey, "Quoted", 260), "say \"hi\"");
        EXPECT_EQ(registry.ReadString(Hive::LocalMachine, kKey, "", 260), "default");
        // A dword value is not readable as a string.
        EXPECT_EQ(registry.ReadString(Hive::LocalMachine, kKey, "Number", 260), std::nullopt);
        EXPECT_EQ(registry.ReadString(Hive::CurrentUser, "Software\\Other", "x", 260), "user");
        EXPECT_EQ(registry.ReadString(Hive::LocalMachine, "Software\\Other", "x", 260),
                  std::nullopt);
        // The value and its terminating zero must fit the buffer.
        EXPECT_EQ(registry.ReadString(Hive::CurrentUser, "Software\\Other", "x", 4), std::nullopt);
        EXPECT_EQ(registry.ReadString(Hive::CurrentUser, "Software\\Other", "x", 5), "user");
    }
}

TEST(RegFileRegistry, DeletionsAndDamagedLines) {
    // The "broken line has no closing quote and the line that starts with = has no name, so both
    // are skipped. "[unterminated" ends key A, so "orphan" is stored nowhere, and
    // "[-HKEY_LOCAL_MACHINE\B]" removes B with its value.
    RegFileRegistry registry = RegFileRegistry::Parse(
        "REGEDIT4\n[HKLM\\A]\n\"keep\"=\"1\"\n\"drop\"=\"2\"\n\"drop\"=-\n\"broken\n=\"x\"\n"
        "[HKLM\\B]\n\"v\"=\"3\"\n[-HKEY_LOCAL_MACHINE\\B]\n[unterminated\n\"orphan\"=\"4\"\n");
    EXPECT_EQ(registry.ReadString(Hive::LocalMachine, "A", "keep", 260), "1");
    EXPECT_EQ(registry.ReadString(Hive::LocalMachine, "A", "drop", 260), std::nullopt);
    EXPECT_FALSE(registry.KeyExists(Hive::LocalMachine, "B"));
    EXPECT_EQ(registry.ReadString(Hive::LocalMachine, "A", "orphan", 260), std::nullopt);
    EXPECT_FALSE(RegFileRegistry::Parse("").KeyExists(Hive::LocalMachine, "A"));
}

TEST(RegFileRegistry, DoubleWords) {
    // "short" has one digit and "bad" has a non-hex digit, so neither is stored.
    RegFileRegistry registry = RegFileRegistry::Parse(
        "REGEDIT4\n[HKEY_CURRENT_USER\\Tools]\n\"Window\"=dword:00009c41\n\"text\"=\"7\"\n"
        "\"short\"=dword:1\n\"bad\"=dword:0000000g\n\"turned\"=dword:00000001\n"
        "\"turned\"=\"now text\"\n\"gone\"=dword:00000002\n\"gone\"=-\n");
    // Lookup by the lower-case name finds "Window", and 0x9c41 is 40001.
    EXPECT_EQ(registry.ReadDword(Hive::CurrentUser, "Tools", "window"), 40001u);
    EXPECT_EQ(registry.ReadDword(Hive::CurrentUser, "Tools", "text"), std::nullopt);
    EXPECT_EQ(registry.ReadString(Hive::CurrentUser, "Tools", "window", 260), std::nullopt);
    for (const char* name : {"short", "bad", "gone", "missing"})
        EXPECT_EQ(registry.ReadDword(Hive::CurrentUser, "Tools", name), std::nullopt) << name;
    // A later value of another type replaces the earlier one.
    EXPECT_EQ(registry.ReadDword(Hive::CurrentUser, "Tools", "turned"), std::nullopt);
    EXPECT_EQ(registry.ReadString(Hive::CurrentUser, "Tools", "turned", 260), "now text");
    EXPECT_EQ(registry.ReadDword(Hive::CurrentUser, "Nowhere", "window"), std::nullopt);
}

} // namespace
} // namespace kf::registry
