#include "lang/line_prep.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/message_file_name.h"
#include "lang/plain_word_reader.h"
#include "lang/source_position.h"
#include "platform/dos_files.h"
#include "platform/short_string.h"

namespace lang {
namespace {

// The comment and blank rules written plainly (lang/plain_word_reader.h) are the reference the
// preparation is held to.
using plain::StripRem;

TEST(StripRem, Table) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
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
  struct {
    const char* in;
    const char* stick;
    const char* throttle;
  } cases[] = {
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

// Each word of the prepared line leads back to the same word of the line as written: a
// bracket mark to its bracket, other characters to themselves, past tabs, runs of blanks,
// comments and a line cut at 255 characters.
TEST(NormalisedColumns, EveryWordStartsWhereItWasWritten) {
  struct Case {
    std::string raw;
    Brackets brackets;
    std::vector<std::pair<std::string, int>> words;  // word of the prepared line, its column
  } cases[] = {
      {"BTN S1 a", Brackets::Mark, {{"BTN", 1}, {"S1", 5}, {"a", 8}}},
      {"\t  BTN\t\tS1   (a b)",
       Brackets::Mark,
       {{"BTN", 4}, {"S1", 9}, {"@(", 14}, {"a", 15}, {"b", 17}, {"@)", 18}}},
      {"\t  BTN\t\tS1   (a b)", Brackets::Keep, {{"BTN", 4}, {"S1", 9}, {"(a", 14}, {"b)", 17}}},
      {"x(y{z", Brackets::Mark, {{"x", 1}, {"@(", 2}, {"y", 3}, {"@{", 4}, {"z", 5}}},
      {"  FIRE = CTL f REM the gun",
       Brackets::Mark,
       {{"FIRE", 3}, {"=", 8}, {"CTL", 10}, {"f", 14}}},
      {std::string(250, ' ') + "abcdefgh", Brackets::Keep, {{"abcde", 251}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const std::string prepared = NormaliseLine(c.raw, c.brackets);
    const auto columns = NormalisedColumns(c.raw, c.brackets);
    ASSERT_EQ(columns.size(), prepared.size());
    std::size_t at = 0;
    for (const auto& [word, column] : c.words) {
      ASSERT_EQ(prepared.compare(at, word.size(), word), 0) << prepared;
      EXPECT_EQ(columns[at], column) << word;
      EXPECT_EQ(ColumnAt(c.raw, c.brackets, static_cast<long>(at)), column) << word;
      at += word.size() + 1;
    }
    // The end of the line is one past its last written character.
    EXPECT_EQ(ColumnAt(c.raw, c.brackets, -1), columns.empty() ? 1 : columns.back() + 1);
  }
}

TEST(NormaliseLine, AgreesWithThePlainRuleOnRandomLines) {
  const std::string alphabet = "RrEeMm  \t(){}a1";
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int n = 0; n < 20000; ++n) {
    const std::size_t length = next() % 9 == 0 ? 240 + next() % 40 : next() % 24;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += alphabet[(next() >> 8) % alphabet.size()];
    // As the file reader hands a line out: room to read past it, whatever it holds.
    std::string held = line + std::string(platform::TextFileReader::kLineSlack, "x  REM"[n % 6]);
    const std::string_view view(held.data(), std::min<std::size_t>(line.size(), 255));
    for (Brackets b : {Brackets::Mark, Brackets::Keep}) {
      ASSERT_EQ(NormaliseLine(line, b), plain::PrepareLine(line, b)) << '[' << line << ']';
      ASSERT_EQ(NormalisedColumns(line, b).size(), NormaliseLine(line, b).size());
      // The shape of the line decides whether it is prepared at all.
      char built[kPreparedBuffer];
      ASSERT_EQ(PrepareLineView(view, b, built), plain::PrepareLine(std::string(view), b))
          << '[' << view << ']';
    }
  }
}

}  // namespace
}  // namespace lang
