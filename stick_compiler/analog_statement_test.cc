/*
 * Checks how analog statements become memory blocks, by compiling short sources and comparing the
 * result byte by byte. The parameterised suite looks at one control at a time, its block and the
 * button flags in the image. A second test covers the order of several blocks and the memory
 * estimate, and the last one the message and line of an error. Each case calls Compile for itself
 * with its whole program as the source.
 */
#include <gtest/gtest.h>

#include "stick_compiler/compile_fixture.h"

namespace stick_compiler::testing {
namespace {

// a 1C, b 32, c 21, d 23, e 24, f 2B; B is SHIFT (5F) with b.
struct AnalogCase {
  const char* source;
  const char* block;  // the one block after block 88
  // Expected image byte 5: 40 for JSX and JSY, 80 for LBRK and RBRK, 20 for RDDR, 10 for THR, and
  // 00 for ANT and RNG.
  int buttonFlags;
};

class AnalogFormTest : public ::testing::TestWithParam<AnalogCase> {};

TEST_P(AnalogFormTest, Encodes) {
  const auto r = Compile(GetParam().source);
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.layout.valid) << r.layout.problem;
  // An ASSERT, because after[0] below may only be read when there is a block.
  ASSERT_EQ(r.layout.after.size(), 1u);
  EXPECT_EQ(r.layout.after[0], Hex(GetParam().block));
  EXPECT_EQ(r.image[5], GetParam().buttonFlags);
}

// LBRK 1, RNG 1 and the first number of THR 1 are stored one higher: LBRK 1 5 gives 06, and 254 is
// the largest that fits, as FF. JSX 3 stores its keys in reverse, so a B c becomes 21, 5F 32, 1C.
INSTANTIATE_TEST_SUITE_P(
    Forms, AnalogFormTest,
    ::testing::Values(AnalogCase{"JSX 1 10 a b c", "28 01 0A 1C 32 21", 0x40},
                      AnalogCase{"JSY 2 4 a b c d", "28 19 02 23 21 32 1C", 0x40},
                      AnalogCase{"JSX 3 a B c", "28 0D 01 21 5F 32 1C", 0x40},
                      AnalogCase{"JSY 2 3 CTL a b c", "28 19 01 21 32 60 1C", 0x40},
                      // All three modifiers are one prefix byte, kept in front of its key when the
                      // zone form turns the order round.
                      AnalogCase{"JSX 3 a SHF CTL ALT b c", "28 0D 01 21 65 32 1C", 0x40},
                      AnalogCase{"LBRK 1 5 a b", "28 20 06 1C 32", 0x80},
                      AnalogCase{"RBRK 2 2 a B", "28 38 02 1C 5F 32", 0x80},
                      AnalogCase{"RDDR 1 7 a b c", "28 41 07 1C 32 21", 0x20},
                      AnalogCase{"THR 1 3 4 a b c d e f", "28 52 04 04 1C 32 21 23 24 2B", 0x10},
                      AnalogCase{"THR 2 2 1 a b c", "28 5A 02 01 1C 32 21", 0x10},
                      AnalogCase{"ANT 1 1 a b c", "28 61 01 1C 32 21", 0x00},
                      AnalogCase{"RNG 1 1 a b", "28 70 02 1C 32", 0x00},
                      // The largest numbers that still fit their byte.
                      AnalogCase{"JSX 1 255 a b c", "28 01 FF 1C 32 21", 0x40},
                      AnalogCase{"LBRK 1 254 a b", "28 20 FF 1C 32", 0x80},
                      // A second statement for a control replaces the first.
                      AnalogCase{"RNG 1 1 a b RNG 1 2 c d", "28 70 03 21 23", 0x00}));

TEST(AnalogTest, BlocksFollowInControlOrder) {
  // The source runs opposite to the expected order, so blocks laid out as written would fail: JSX
  // must come first and RNG last.
  const auto r = Compile("RNG 1 1 a b\nTHR 1 1 1 a b c d e f\nJSX 1 10 a b c");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.layout.after.size(), 3u);
  EXPECT_EQ(r.layout.after[0], Hex("28 01 0A 1C 32 21"));
  EXPECT_EQ(r.layout.after[1], Hex("28 52 02 01 1C 32 21 23 24 2B"));
  EXPECT_EQ(r.layout.after[2], Hex("28 70 02 1C 32"));
  EXPECT_TRUE(r.digital);
  // Each statement counts its bytes and its length byte.
  EXPECT_EQ(r.estimate, 122 + 6 + 11 + 7);
}

TEST(AnalogTest, ErrorsCarryTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"RNG 3", "ERROR at line 1: Illegal Analog Type for Device Specified"},
      {"THR 3", "ERROR at line 1: Illegal Analog Type for Device Specified"},
      {"JSX 4 1 a b c", "ERROR at line 1: Illegal Analog Type for Device Specified"},
      {"JSX a b c", "ERROR at line 1: Illegal Analog Type for Device Specified"},
      {"JSX 1 a", "ERROR at line 1: Missing Numeric Value In Analog Statement"},
      {"THR 1 3\nx", "ERROR at line 2: Missing Numeric Value In Analog Statement"},
      {"JSX 1 10 a b\nBTN", "ERROR at line 2: Missing Character In Analog Statement"},
      {"JSY 2 4 a b c", "ERROR at line 1: Missing Character In Analog Statement"},
      {"JSX 1 256 a b c", "ERROR at line 1: Numeric Value Too Large In Analog Statement"},
      {"JSX 2 512 a", "ERROR at line 1: Numeric Value Too Large In Analog Statement"},
      {"LBRK 1 255 a b", "ERROR at line 1: Numeric Value Too Large In Analog Statement"},
      {"THR 1 254 256 a b c d e f", "ERROR at line 1: Numeric Value Too Large In Analog Statement"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.source).error, c.error) << c.source;
  EXPECT_EQ(Compile("RNG 2 130 " + Repeat("a", 100) + "\n" + Repeat("a", 30)).error,
            "ERROR at line 2: Single Button Exceeds 127 Bytes");
}

}  // namespace
}  // namespace stick_compiler::testing
