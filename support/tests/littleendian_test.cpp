/*
 * Checks the little-endian readers: the lower-addressed byte is the low half, bytes above 0x7F in
 * a string are read unsigned, and an odd last byte gives no unit.
 */
#include "kf/support/littleendian.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(LittleEndian, ReadsLowByteFirst) {
    const std::array<std::uint8_t, 4> bytes{0x34, 0x12, 0xFF, 0xFE};
    EXPECT_EQ(kf::support::ReadLe16(bytes, 0), 0x1234);
    // From offset 1, 0x12 is the low byte and 0xFF the high byte: 0xFF12.
    EXPECT_EQ(kf::support::ReadLe16(bytes, 1), 0xFF12);
    EXPECT_EQ(kf::support::ReadLe16(bytes, 2), 0xFEFF);
}

TEST(LittleEndian, ReadsFromBytesHeldAsTextWithHighBitsUnsigned) {
    const std::string bytes("\x34\x12\xFF\xFE\x80", 5);
    EXPECT_EQ(kf::support::ReadLe16(std::string_view(bytes), 2), 0xFEFF);
    EXPECT_EQ(kf::support::ReadLe32(bytes, 0), 0xFEFF1234u);
    // From offset 1 the bytes 12 FF FE 80 give 0x80FEFF12.
    EXPECT_EQ(kf::support::ReadLe32(bytes, 1), 0x80FEFF12u);
}

TEST(LittleEndian, Utf16UnitsDropAnOddLastByte) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::u16string units;
    } cases[] = {
        {{}, u""},
        {{0x41}, u""},
        {{0x41, 0x00, 0xAC, 0x20}, u"A\u20AC"},
        {{0x3D, 0xD8, 0x00, 0xDE, 0x7F}, u"\xD83D\xDE00"},
        {{0x00, 0xD8}, std::u16string(1, char16_t(0xD800))},
    };
    // Units are kept as read: a surrogate pair stays two units and a lone surrogate is not
    // rejected.
    for (const auto& c : cases)
        EXPECT_EQ(kf::support::Utf16LeUnits(c.bytes), c.units);
}

} // namespace
