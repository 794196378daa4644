/*
 * Compiles one-statement BTN programs through the fixture and compares the bytes of one button's
 * block, or the error text, with a fixed answer. The expected bytes follow one scheme: a closed
 * string has 0x80 added to its last byte, so a lone a, 1C, is stored as 9C. The parameterised
 * suite covers the encodings on S1, and the single tests cover the empty string, the leading zero,
 * the size limit and the errors.
 */
#include <gtest/gtest.h>

#include "stick_compiler/compile_fixture.h"

namespace stick_compiler::testing {
namespace {

// Scan codes used below: a 1C, b 32, c 21, d 23, x 22, f 2B, DEL 71, ESC 76, 1 16.
struct StringCase {
  const char* words;  // one string of button S1 (block 28)
  const char* bytes;
};

class KeyStringTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(KeyStringTest, EncodesBlockOfS1) {
  const auto r = Compile(std::string("BTN S1 ") + GetParam().words);
  // The error and the layout are asserted first: after a failed compile the layout holds no
  // button, and the optional below must not be read empty.
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.layout.valid) << r.layout.problem;
  ASSERT_TRUE(r.Button(28).has_value());
  EXPECT_EQ(*r.Button(28), Hex(GetParam().bytes));
}

// Modifiers add to 94: SHF 1, CTL 2, ALT 4, so CTL ALT gives 100, 0x64. A count n is written as n
// % 128, then n / 128 with 2 added unless n divides by 256: 300 gives 2C 04, 256 gives 00 02, and
// 0 counts as 1. A group end, 27, is dropped when nothing follows it in the string, so RPT (3) a
// stops at 9C. Raw data keeps its 27, and #E0 is split into 60 01.
INSTANTIATE_TEST_SUITE_P(
    Strings, KeyStringTest,
    ::testing::Values(
        StringCase{"a", "9C"}, StringCase{"A", "5F 9C"}, StringCase{"CTL ALT DEL", "64 F1"},
        StringCase{"SHF ALT CTL x", "65 A2"}, StringCase{"SHF SHF a", "5F 9C"},
        StringCase{"!", "5F 96"}, StringCase{"esc Esc ESC", "76 76 F6"},
        StringCase{"/N x", "00 A2"},
        StringCase{"/n", "80"},  // the key of code 0, without the /N check
        StringCase{"a DLY (10)", "1C 17 0A 02 80"}, StringCase{"DLY (0)", "17 01 02 80"},
        StringCase{"a DLY (5) b", "1C 17 05 02 B2"}, StringCase{"RPT (3) a", "18 03 02 9C"},
        StringCase{"RPT (3) a b", "18 03 02 1C 27 B2"},
        StringCase{"RPT (3) /N a", "18 03 02 00 27 9C"}, StringCase{"RPT (300) a", "18 2C 04 9C"},
        StringCase{"RPT (256) a", "18 00 02 9C"}, StringCase{"RPT (128) a", "18 00 03 9C"},
        StringCase{"RPT (2) ( a b ) c", "18 02 02 1C 32 27 A1"},
        // The ")" of the delay count stays inside the group.
        StringCase{"RPT (2) ( a DLY (5) b )", "18 02 02 1C 17 05 02 B2"},
        StringCase{"RPT (2) ( )", "18 02 82"}, StringCase{"RPT (2) { a b }", "18 02 02 13 1C B2"},
        StringCase{"RPT (2) DLY (4)", "18 02 02 17 04 02 80"},
        StringCase{"{ a b } c", "13 1C 32 27 A1"}, StringCase{"{ a b }", "13 1C B2"},
        StringCase{"{ /N a }", "13 00 9C"}, StringCase{"RAW (#E0 #70)", "38 60 01 70 00 00 00 A7"},
        StringCase{"RAW (#1c #1C) a", "38 1C 00 1C 00 00 00 27 9C"},
        StringCase{"a /R b", "9C 20 B2"}, StringCase{"/P a /R b", "9C 20 B2"},
        StringCase{"a DLY (5) /R b", "1C 17 05 02 80 20 B2"}, StringCase{"( a b )", "19 1C B2"},
        StringCase{"( a ) /R b", "19 9C 20 B2"}, StringCase{"/H a b", "0F 00 1C B2 20 9F"},
        StringCase{"/H a /R b", "0F 00 9C 20 1F B2"}, StringCase{"/H a", "0F 00 9C 20 9F"}));

// No key or command was written, so ending the string has no byte to mark and the optional stays
// empty.
TEST(KeyStringTest, EmptyStringLeavesTheBlockUndefined) {
  const auto r = Compile("BTN S1");
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.Button(28).has_value());
}

// T9, between T10 and T8 in block order, gets no zero. The zero also needs a key as the first
// word: RPT and an opening parenthesis start with their own code.
TEST(KeyStringTest, LeadingZeroOnlyForHatCentresAndThreeTButtons) {
  struct Case {
    const char* source;
    int block;
    const char* bytes;
  } cases[] = {
      {"BTN H4M a", 5, "00 9C"},     {"BTN H3M a", 8, "00 9C"},
      {"BTN T10 a", 79, "00 9C"},    {"BTN T8 a", 81, "00 9C"},
      {"BTN T7 a", 82, "00 9C"},     {"BTN T9 a", 80, "9C"},
      {"BTN H1U a", 35, "9C"},       {"BTN H4M RPT (2) a", 5, "18 02 02 9C"},
      {"BTN H4M ( a )", 5, "19 9C"},
  };
  for (const auto& c : cases) {
    const auto r = Compile(c.source);
    ASSERT_EQ(r.error, "") << c.source;
    ASSERT_TRUE(r.Button(c.block).has_value()) << c.source;
    EXPECT_EQ(*r.Button(c.block), Hex(c.bytes)) << c.source;
  }
}

TEST(KeyStringTest, BlockHoldsAtMost127Bytes) {
  // Statements run over lines; 127 keys fit, the 128th byte does not, nor the 0 a closing
  // delay needs.
  const auto fits = Compile("BTN S1 " + Repeat("a", 100) + "\n" + Repeat("a", 27));
  ASSERT_EQ(fits.error, "");
  EXPECT_EQ(fits.Button(28)->size(), 127u);
  EXPECT_EQ(fits.Button(28)->back(), 0x9C);

  EXPECT_EQ(Compile("BTN S1 " + Repeat("a", 100) + "\n" + Repeat("a", 28)).error,
            "ERROR at line 2: Single Button Exceeds 127 Bytes");
  // 124 keys and 17 05 02 make exactly 127 bytes, so the 0 after the delay would be the 128th.
  EXPECT_EQ(Compile("BTN S1 " + Repeat("a", 100) + "\n" + Repeat("a", 24) + " DLY (5)").error,
            "ERROR at line 2: Single Button Exceeds 127 Bytes");
}

TEST(KeyStringTest, ErrorsCarryTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"BTN S1 /N", "ERROR at line 1: A Character Must Follow a /N Command"},
      {"BTN S1 /N BTN", "ERROR at line 1: A Character Must Follow a /N Command"},
      {"BTN S1 DLY 5", "ERROR at line 1: Invalid Delay Specification"},
      {"BTN S1 DLY ( 5 x", "ERROR at line 1: Invalid Delay Specification"},
      {"BTN S1 a\nDLY ( x )", "ERROR at line 2: Invalid Delay Specification"},
      {"BTN S1 RPT 3 a", "ERROR at line 1: Invalid Repeat Count"},
      {"BTN S1 RPT (3) BTN", "ERROR at line 1: Illegal/Empty Repeat Group"},
      {"BTN S1 RPT (3) ( a RPT", "ERROR at line 1: Illegal/Empty Repeat Group"},
      {"BTN S1 RPT (3) ( a RAW", "ERROR at line 1: Illegal/Empty Repeat Group"},
      {"BTN S1 { a DLY }", "ERROR at line 1: Illegal Character or Missing \"}\""},
      {"BTN S1 { a", "ERROR at line 1: Illegal Character or Missing \"}\""},
      {"BTN S1 RAW #11", "ERROR at line 1: Left Parenthesis Expected"},
      {"BTN S1 RAW ( a )", "ERROR at line 1: Illegal Raw Data Code"},
      {"BTN S1 RAW ( #11\n\na", "ERROR at line 3: Right Parenthesis Expected"},
      {"BTN S1 ( a b", "ERROR at line 1: Missing Right Parentheses"},
      {"BTN S1 /H BTN", "ERROR at line 1: Illegal Hold Code"},
      {"BTN S1 /R a", "ERROR at line 1: /R Codes Must Have /P Codes)"},
      {"BTN S1 /P /R a", "ERROR at line 1: /R Codes Must Have /P Codes)"},
      {"BTN MT /H a", "ERROR at line 1: /H Code in BTN MT String"},
      {"BTN S1 RAW ( #00 )", "ERROR at line 1: Can't Use #00 for Raw Data"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.source).error, c.error) << c.source;
}

}  // namespace
}  // namespace stick_compiler::testing
