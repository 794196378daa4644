/*
 * Checks KeyNames lookups through two tables built with different F7 codes. The first two tests go
 * through LookUpKey and so see the throttle table only; the last compares both tables name by
 * name, which carries those results over to the stick table.
 */
#include "lang/key_names.h"

#include <gtest/gtest.h>

namespace lang {
namespace {

// The throttle gives F7 its whole make code; what differs per language is only that code.
constexpr KeyNames kThrottle{0x83};
constexpr KeyNames kStick{0x2F};

std::optional<KeyLookup> LookUpKey(std::string_view word) { return kThrottle.LookUp(word); }

// Capital letters count as shifted characters too: "A" must give the code of "a", with shifted set
// and plain 'a'.
TEST(KeyNames, EveryShiftedCharacterIsShiftWithItsPlainKey) {
  // Shifted, then plain, in the pairs the keyboard has.
  const char* pairs[][2] = {
      {"~", "`"}, {"!", "1"}, {"@", "2"},  {"#", "3"}, {"$", "4"}, {"%", "5"}, {"^", "6"},
      {"&", "7"}, {"*", "8"}, {"(", "9"},  {")", "0"}, {"_", "-"}, {"+", "="}, {"{", "["},
      {"}", "]"}, {":", ";"}, {"\"", "'"}, {"<", ","}, {">", "."}, {"?", "/"}, {"|", "\\"},
      {"A", "a"}, {"M", "m"}, {"Q", "q"},  {"Z", "z"},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p[0]);
    const auto shifted = LookUpKey(p[0]);
    const auto plain = LookUpKey(p[1]);
    ASSERT_TRUE(shifted && plain);
    EXPECT_TRUE(shifted->shifted);
    EXPECT_EQ(shifted->plain, p[1][0]);
    EXPECT_FALSE(plain->shifted);
    EXPECT_EQ(shifted->code, plain->code);
  }
}

TEST(KeyNames, NamesMatchInAnyCaseAndF7IsWhole) {
  // "/N" has code 0, so a key is told from no key by the optional, not by its code.
  const std::pair<const char*, int> cases[] = {
      {"F7", 0x83},   {"f7", 0x83},   {"SCRLCK", 0x7E}, {"scrlk", 0x7E}, {"KPENT", 0x5A},
      {"Caps", 0x58}, {"rAlt", 0x11}, {"KP0", 0x70},    {"INS", 0x70},   {"`", 0x0E},
      {"\\", 0x5D},   {"'", 0x52},    {"F12", 0x07},    {"SPC", 0x29},   {"/N", 0x00},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    const auto k = LookUpKey(name);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->code, code);
  }
  // "ESCAPE" has exactly kLongestName characters, so it passes the length check and fails only
  // when compared with the names.
  for (const char* none : {"F13", "ESCAPE", "#1C", "", "é"}) EXPECT_FALSE(LookUpKey(none)) << none;
}

TEST(KeyNames, OnlyF7DiffersBetweenTheLanguages) {
  // The 0 is a filler F7 code: the loop takes only the names from this table.
  for (const auto& entry : KeyNameTableWithF7(0)) {
    SCOPED_TRACE(entry.name);
    const auto s = kStick.LookUp(entry.name);
    const auto t = kThrottle.LookUp(entry.name);
    ASSERT_TRUE(s && t);
    if (entry.name == "F7") {
      EXPECT_EQ(s->code, 0x2F);
      EXPECT_EQ(t->code, 0x83);
    } else {
      EXPECT_EQ(s->code, t->code);
    }
  }
  static_assert(kStick.LookUp("f7")->code == 0x2F);  // the tables are built at compile time
}

}  // namespace
}  // namespace lang
