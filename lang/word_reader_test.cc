#include "lang/word_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/run_error.h"
#include "testing/scratch_dir.h"

namespace lang {
namespace {

constexpr WordReaderRules kMarked{Brackets::Mark, true};
constexpr WordReaderRules kKept{Brackets::Keep, false};

std::vector<std::string> Words(WordReader& r, int n) {
  std::vector<std::string> w;
  for (int i = 0; i < n; ++i) w.push_back(r.NextWord());
  return w;
}

TEST(WordReader, WordsLinesAndTheEnd) {
  struct Case {
    WordReaderRules rules;
    const char* text;
    std::vector<std::string> words;  // then EOF twice
    long lines;
  } cases[] = {
      {kMarked,
       "BTN  S1\t(a)\r\n\nREM all of it\n  b REM c\n",
       {"BTN", "S1", "@(", "a", "@)", "b"},
       4},
      {kKept, "BTN  S1\t(a)\r\n\nREM all of it\n  b REM c\n", {"BTN", "S1", "(a)", "b"}, 4},
      {kKept, "", {}, 0},
      {kMarked, "\n\n\n", {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test_support::ScratchDir dir("word_reader");
    dir.Write("src.txt", c.text);
    WordReader r(c.rules, dir.path());
    r.Start("SRC.TXT");
    auto expected = c.words;
    expected.insert(expected.end(), {"EOF", "EOF"});
    EXPECT_EQ(Words(r, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(r.LineCount(), c.lines);
  }
}

TEST(WordReader, AMacroTextGoesBeforeTheRestOfTheLineCutAt255) {
  test_support::ScratchDir dir("word_reader");
  dir.Write("src.txt", "A B C\nD\n");
  WordReader r(kKept, dir.path());
  r.Start("SRC.TXT");
  EXPECT_EQ(r.NextWord(), "A");
  r.ExpandMacro("x y");
  EXPECT_EQ(Words(r, 5), (std::vector<std::string>{"x", "y", "B", "C", "D"}));
  EXPECT_EQ(r.LineCount(), 2);

  r.Start("SRC.TXT");
  EXPECT_EQ(r.NextWord(), "A");
  r.ExpandMacro(std::string(254, 'm'));  // the blank is the 255th character: B and C fall off
  EXPECT_EQ(r.NextWord(), std::string(254, 'm'));
  EXPECT_EQ(r.NextWord(), "D");
}

TEST(WordReader, AMissingSourceIsAFileErrorOrAPathErrorAsConfigured) {
  test_support::ScratchDir dir("word_reader");
  struct Case {
    WordReaderRules rules;
    const char* name;
    int code;
  } cases[] = {
      {kMarked, "NOPE.TXT", platform::kFileNotFound},
      {kMarked, "NODIR/NOPE.TXT", platform::kPathNotFound},
      {kKept, "NOPE.TXT", platform::kFileNotFound},
      {kKept, "NODIR/NOPE.TXT", platform::kFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WordReader r(c.rules, dir.path());
    r.Start(c.name);
    try {
      r.NextWord();
      ADD_FAILURE() << "no error";
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.Code(), c.code);
    }
    EXPECT_EQ(r.NextWord(), "EOF");  // whoever reads on gets the end
  }
}

}  // namespace
}  // namespace lang
