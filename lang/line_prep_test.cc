#include "lang/line_prep.h"

#include <gtest/gtest.h>

#include "platform/message_file_name.h"
#include "platform/short_string.h"

namespace lang {
namespace {

TEST(StripRem, Table) {
  struct { const char* in; const char* out; } cases[] = {
      {"REM", ""},
      {"rem x", ""},
      {"  REM x", "  "},  // REM is not at position 1: blanks before and after, so cut there
      {"REMARK", "REMARK "},
      {"BTN S1 A REM set", "BTN S1 A "},
      {"PREMIUM REM x", "PREMIUM REM x "},
      {"BTN S1 A", "BTN S1 A "},
      {"", " "},
      {"A\tREM\tx", "A\t"},
      // A blank on one side only is not enough.
      {"a REMAP", "a REMAP "},
      {"aREM x", "aREM x "},
  };
  for (auto c : cases) EXPECT_EQ(StripRem(c.in), c.out) << c.in;
}

TEST(NormaliseLine, Table) {
  struct { const char* in; const char* stick; const char* throttle; } cases[] = {
      {"BTN  S1\t(A)", "BTN S1 @( A @)", "BTN S1 (A)"},
      {"  REM x", "", ""},
      {" \t  ", "", ""},
      {"{a}", "@{ a @}", "{a}"},
      {"x(y", "x @( y", "x(y"},
      {"BTN S1 A REM set", "BTN S1 A", "BTN S1 A"},
      {"a  \t b", "a b", "a b"},
  };
  for (auto c : cases) {
    EXPECT_EQ(NormaliseLine(c.in, Brackets::Mark), c.stick) << c.in;
    EXPECT_EQ(NormaliseLine(c.in, Brackets::Keep), c.throttle) << c.in;
  }
}

TEST(NormaliseLine, LongLinesStayShortStrings) {
  std::string line(255, '(');
  EXPECT_LE(NormaliseLine(line, Brackets::Mark).size(), 255u);
}

}  // namespace
}  // namespace lang
