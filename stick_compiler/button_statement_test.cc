/*
 * Checks the bytes, flags, limits and errors of BTN statements by compiling small programs. The
 * parameterised suite compares one button's block for each form, while the separate tests cover
 * what lies outside a single block: the stick button flags, the state variables shared by multiple
 * toggles, and the MT string. The limit tests build sources that just fit and then go one step
 * further. Errors are compared as whole messages, line number included.
 */
#include <gtest/gtest.h>

#include "stick_compiler/compile_fixture.h"

namespace stick_compiler::testing {
namespace {

// a 1C, b 32, c 21, d 23; a last byte has 0x80 added.
struct FormCase {
  const char* source;
  int block;
  // Without the length byte: S1 with a /R b is 9C 20 B2, where 20 stands between the two strings
  // and each string's last byte is marked.
  const char* bytes;
};

class ButtonFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(ButtonFormTest, Encodes) {
  const auto r = Compile(GetParam().source);
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.layout.valid) << r.layout.problem;
  ASSERT_TRUE(r.Button(GetParam().block).has_value());
  EXPECT_EQ(*r.Button(GetParam().block), Hex(GetParam().bytes));
}

// /I a /O b and /O b /I a must give the same 02 B2 9C, as the /O part is always stored first. Two
// toggles cost one code byte, 08; from the third on the code is 39, followed by the number of
// states and the variable, so four toggles start 39 04 20.
INSTANTIATE_TEST_SUITE_P(
    Forms, ButtonFormTest,
    ::testing::Values(FormCase{"BTN S1 a /R b", 28, "9C 20 B2"},
                      FormCase{"BTN S5 /T a /T b", 26, "08 9C B2"},
                      FormCase{"BTN S5 /T a /R b /T c", 26, "08 9C 20 B2 A1"},
                      FormCase{"BTN S5 /T a /T b /T c", 26, "39 03 20 9C B2 A1"},
                      FormCase{"BTN S5 /T a /T b /T c /T d", 26, "39 04 20 9C B2 A1 A3"},
                      FormCase{"BTN S1 /I a /O b", 28, "02 B2 9C"},
                      FormCase{"BTN S1 /O b /I a", 28, "02 B2 9C"},
                      FormCase{"BTN S1 /O /P b /I /P a", 28, "02 B2 9C"},
                      FormCase{"BTN S1 /O /T a /T b /I c", 28, "02 08 9C B2 A1"},
                      FormCase{"BTN S1 /I /T a /T b /O c", 28, "02 A1 08 9C B2"},
                      FormCase{"BTN S1 /U a /M b /D c", 28, "3F 9C B2 A1"},
                      FormCase{"BTN S1 /U a /M /O b /I c /D d", 28, "3F 9C 02 B2 A1 A3"},
                      FormCase{"BTN S1 /U a /M /I c /O b /D d", 28, "3F 9C 02 B2 A1 A3"},
                      FormCase{"BTN S1 /U /T a /T b /M c /D d", 28, "3F 08 9C B2 A1 A3"},
                      FormCase{"BTN H4M a", 5, "00 9C"}, FormCase{"BTN A1 a", 72, "9C"},
                      FormCase{"BTN A24 a", 49, "9C"}, FormCase{"BTN T16 a", 73, "9C"},
                      FormCase{"BTN T1 a", 88, "9C"}, FormCase{"BTN H1DL a", 9, "9C"},
                      FormCase{"BTN H2L a", 48, "9C"},
                      // A later definition starts its block from scratch.
                      FormCase{"BTN S1 a b c BTN S1 d", 28, "A3"}));

// Flags of several buttons add up: TG1 and S4 give 01 | 08 = 09. The last case shows that a later
// /A definition does not take back a bit already set.
TEST(ButtonTest, StickButtonBitsUnlessAuto) {
  struct Case {
    const char* source;
    int flags;
  } cases[] = {
      {"BTN S1 a /R b", 0x00}, {"BTN TG1 a", 0x01},          {"BTN TG1 /A a", 0x00},
      {"BTN S2 a", 0x02},      {"BTN S3 a", 0x04},           {"BTN S4 a", 0x08},
      {"BTN S4 /A a", 0x00},   {"BTN TG1 a BTN S4 b", 0x09}, {"BTN TG1 a BTN TG1 /A a", 0x01},
  };
  for (const auto& c : cases) {
    const auto r = Compile(c.source);
    ASSERT_EQ(r.error, "") << c.source;
    EXPECT_EQ(r.image[5], c.flags) << c.source;
  }
}

TEST(ButtonTest, MultipleTogglesTakeStateVariablesFrom32) {
  // The variable counts on from one statement to the next, so S5 gets 20 (32) and S6 gets 21 (33).
  const auto r = Compile(
      "BTN S5 /T a /T b /T c\n"
      "BTN S6 /T a /T b /T c");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(*r.Button(26), Hex("39 03 20 9C B2 A1"));
  EXPECT_EQ(*r.Button(25), Hex("39 03 21 9C B2 A1"));
  // The two inserted bytes are not counted: 2 blocks of 4 counted bytes.
  EXPECT_EQ(r.estimate, 122 + 8);
}

TEST(ButtonTest, MtStringHasNoLengthByte) {
  auto r = Compile("BTN MT a");
  ASSERT_EQ(r.error, "");
  // Byte 6 is 30 plus the length of the MT string, which starts at byte 7: 31 for one byte here,
  // 34 for the four bytes below.
  EXPECT_EQ(r.image[6], 31);
  EXPECT_EQ(r.image[7], 0x9C);
  EXPECT_EQ(r.layout.mt, Hex("9C"));
  r = Compile("BTN MT a b /R c");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.image[6], 34);
  EXPECT_EQ(r.layout.mt, Hex("1C B2 20 A1"));
}

TEST(ButtonTest, ToggleLimits) {
  std::string eight;
  const char* buttons[] = {"S1", "S2", "S3", "S4", "S5", "S6", "TG1", "TG2", "H1U"};
  for (int i = 0; i < 8; ++i) eight += std::string("BTN ") + buttons[i] + " /T a /T b /T c\n";
  EXPECT_EQ(Compile(eight).error, "");
  EXPECT_EQ(Compile(eight + "BTN H1U /T a /T b /T c").error,
            "ERROR at line 9: Too Many Multiple Toggles");

  std::string states = "BTN S5";
  for (int line = 0; line < 8; ++line) states.append("\n").append(Repeat("/T a", 8));
  const auto sixtyFour = Compile(states);
  ASSERT_EQ(sixtyFour.error, "");
  // Three bytes for the code, the number of states and the variable, then one byte for each state.
  EXPECT_EQ(sixtyFour.Button(26)->size(), 3u + 64u);
  EXPECT_EQ((*sixtyFour.Button(26))[1], 64);
  EXPECT_EQ(Compile(states + "\n/T a").error, "ERROR at line 10: Too Many Toggles");

  // The first two states fill 126 bytes: no room for the two state bytes.
  const std::string full = "BTN S5 /T " + Repeat("a", 62) + "\n/T " + Repeat("a", 62) + "\n/T c";
  EXPECT_EQ(Compile(full).error, "ERROR at line 3: Single Button Exceeds 127 Bytes");
}

TEST(ButtonTest, ErrorsCarryTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"BTN S1 /A a", "ERROR at line 1: /A Only Works With Stick Buttons"},
      {"BTN MT /A a", "ERROR at line 1: /A Only Works With Stick Buttons"},
      {"BTN JSX a", "ERROR at line 1: Invalid Button ID"},
      {"BTN FOO a", "ERROR at line 1: Invalid Button ID"},
      {"BTN /U a", "ERROR at line 1: Invalid Button ID"},
      {"BTN EOF", "ERROR at line 1: Invalid Button ID"},
      {"BTN S5 /T a", "ERROR at line 1: Second Toggle Definition is Missing"},
      {"BTN S1 /O /H a", "ERROR at line 1: /H Code In /I or /O String"},
      {"BTN S1 /O /P /H a", "ERROR at line 1: /H Code In /I or /O String"},
      {"BTN S1 /O a /H b", "ERROR at line 1: /H Code Found In /I String"},
      {"BTN S1 /I a /H b", "ERROR at line 1: /H Code Found In /I String"},
      {"BTN S1 /O a\nBTN S2 b", "ERROR at line 2: Missing /I Strings"},
      {"BTN S1 /I a", "ERROR at line 1: Missing /O Strings"},
      {"BTN S1 /U a /D b", "ERROR at line 1: Missing /M Strings"},
      {"BTN S1 /U a /M b", "ERROR at line 1: Missing /D Strings"},
      {"BTN S1 /U /H a", "ERROR at line 1: /H Code In UMD String"},
      {"BTN S1 /U a /M /H b", "ERROR at line 1: /H Code In UMD String"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.source).error, c.error) << c.source;
}

}  // namespace
}  // namespace stick_compiler::testing
