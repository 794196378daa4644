/*
 * Checks the key lookup against tables of words and expected answers: a shifted character must
 * give its plain key's code, and a name must match in any case.
 */
#include "throttle_compiler/key_names.h"

#include <gtest/gtest.h>

namespace throttle {
namespace {

TEST(ThrottleKeyNames, EveryShiftedCharacterIsShiftWithItsPlainKey) {
  // Shifted, then plain, in the pairs the keyboard has.
  const char* pairs[][2] = {
      {"~", "`"}, {"!", "1"}, {"@", "2"}, {"#", "3"}, {"$", "4"}, {"%", "5"}, {"^", "6"},
      {"&", "7"}, {"*", "8"}, {"(", "9"}, {")", "0"}, {"_", "-"}, {"+", "="}, {"{", "["},
      {"}", "]"}, {":", ";"}, {"\"", "'"}, {"<", ","}, {">", "."}, {"?", "/"}, {"|", "\\"},
      {"A", "a"}, {"M", "m"}, {"Q", "q"}, {"Z", "z"},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p[0]);
    const auto shifted = LookUpKey(p[0]);
    const auto plain = LookUpKey(p[1]);
    ASSERT_TRUE(shifted && plain);
    EXPECT_TRUE(shifted->shifted);
    EXPECT_EQ(shifted->plain, p[1][0]);
    EXPECT_FALSE(plain->shifted);
    // Only the flag tells the two apart: "!" and "1" share one code.
    EXPECT_EQ(shifted->code, plain->code);
  }
}

TEST(ThrottleKeyNames, NamesMatchInAnyCaseAndF7IsWhole) {
  const std::pair<const char*, int> cases[] = {
      {"F7", 0x83},   {"f7", 0x83},     {"SCRLCK", 0x7E}, {"scrlk", 0x7E}, {"KPENT", 0x5A},
      {"Caps", 0x58}, {"rAlt", 0x11},   {"KP0", 0x70},    {"INS", 0x70},   {"`", 0x0E},
      {"\\", 0x5D},   {"'", 0x52},      {"F12", 0x07},    {"SPC", 0x29},   {"/N", 0x00},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    const auto k = LookUpKey(name);
    // Success is judged by the optional, not by the code, because /N is found with code 0.
    ASSERT_TRUE(k);
    EXPECT_EQ(k->code, code);
  }
  // "#1C" starts with a shifted character, but only a word of one character is read as shifted;
  // "é" is two bytes in UTF-8.
  for (const char* none : {"F13", "ESCAPE", "#1C", "", "é"}) EXPECT_FALSE(LookUpKey(none)) << none;
}

}  // namespace
}  // namespace throttle
