#include "lang/word_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lang/plain_word_reader.h"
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

// The reader against the plain one on random sources and macro uses: lines with tabs, runs of
// blanks, brackets, comments, NUL bytes, lines of 300 characters, every line end; macro texts
// with blanks at either end or doubled, empty ones, ones that fill the line, and texts that
// change in the middle of a line (the words already split from the old text must survive).
// Every word, and every place but an empty word's (which the two attribute differently), agree.
TEST(WordReader, AgreesWithThePlainReader) {
  std::mt19937 rng(20);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::vector<std::string> pieces = {"BTN",
                                           "a",
                                           "REM",
                                           "rem",
                                           "(",
                                           ")",
                                           "{",
                                           "}",
                                           "x(y",
                                           "KEY1",
                                           "abcdefghijklmnopqrst",
                                           "#E0",
                                           std::string("n\0l", 3),
                                           "REMARK",
                                           "ReM"};
  const std::vector<std::string> gaps = {" ", " ", " ", "  ", "\t", " \t "};
  const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
  const std::vector<std::string> kinds = {"x y",
                                          "",
                                          " a",
                                          "a ",
                                          "a  b",
                                          "KEY1 z",
                                          "@( q @)",
                                          std::string(254, 'm'),
                                          std::string(253, 'w') + " v",
                                          "p q r s t u"};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    const int lines = 1 + static_cast<int>(pick(12));
    for (int l = 0; l < lines; ++l) {
      if (pick(10) == 0) text += gaps[pick(gaps.size())];
      const std::size_t words = pick(10) == 0 ? 60 : pick(9);
      for (std::size_t w = 0; w < words; ++w) {
        if (w > 0) text += gaps[pick(gaps.size())];
        text += pieces[pick(pieces.size())];
      }
      if (pick(8) == 0) text += " ";
      if (l + 1 < lines || pick(3) != 0) text += ends[pick(ends.size())];
    }
    test_support::ScratchDir dir("word_reader");
    dir.Write("src.txt", text);
    const bool marked = pick(2) == 0;
    WordReader fast(marked ? kMarked : kKept, dir.path());
    plain::WordReader slow(marked ? Brackets::Mark : Brackets::Keep, dir.path());
    fast.Start("SRC.TXT");
    slow.Start("SRC.TXT");
    std::vector<std::string> texts(4), names = {"M0", "M1", "M2", "M3"};
    for (auto& t : texts) t = kinds[pick(kinds.size())];
    std::vector<MacroOrigin> origins(4);
    for (std::size_t i = 0; i < 4; ++i)
      origins[i] = MacroOrigin{&names[i], nullptr, 1, Brackets::Keep, 2};
    std::uint64_t generation = 1;
    long lastLine = 0;
    int onLine = 0;
    for (int n = 0; n < 3000; ++n) {
      TokenPos fastAt, slowAt;
      const std::string word(fast.NextWordView(&fastAt));
      const std::string expected = slow.NextWord(slowAt);
      ASSERT_EQ(word, expected) << n;
      ASSERT_EQ(fast.LineCount(), slow.LineCount());
      if (!word.empty()) {
        ASSERT_EQ(fastAt.line, slowAt.line);
        ASSERT_EQ(fastAt.offset, slowAt.offset) << word;
        ASSERT_EQ(fastAt.expansion, slowAt.expansion) << word;
        const Location a = fast.Resolve(fastAt), b = slow.Resolve(slowAt);
        ASSERT_EQ(a.at.column, b.at.column) << word;
        ASSERT_EQ(a.notes.size(), b.notes.size());
        for (std::size_t i = 0; i < a.notes.size(); ++i)
          ASSERT_EQ(a.notes[i].text, b.notes[i].text);
      }
      if (fastAt.offset < 0) break;
      if (fastAt.line != lastLine) lastLine = fastAt.line, onLine = 0;
      // A macro's name is never empty.
      if (!word.empty() && onLine < 40 && pick(3) == 0) {
        ++onLine;
        const std::size_t m = pick(4);
        if (pick(6) == 0)
          fast.ExpandMacro(texts[m], &origins[m]);
        else
          fast.ExpandMacro(texts[m], &origins[m], generation, m, fastAt);
        slow.ExpandMacro(texts[m], &origins[m]);
        if (pick(10) == 0) {
          texts[pick(4)] = kinds[pick(kinds.size())];
          ++generation;
        }
      }
    }
  }
}

// What makes a line need its whole preparation (a tab, two blanks, an "REM", a blank at either
// end) is looked for sixteen characters at a time, the throttle's "REM" only after an R: each
// sits across every place where two of those pieces meet, and the reader agrees with the plain
// one on the words and their places.
TEST(WordReader, WhatPreparesALineIsSeenWhereverItStands) {
  const std::vector<std::string> marks = {"  ", "\t", " REM x", " rEm", " reM", " REMARK",
                                          " R", " (", ") ",     " ",    "R"};
  std::string text;
  for (const std::string& mark : marks) {
    for (std::size_t at = 0; at < 36; ++at) {
      std::string line;
      for (std::size_t i = 0; i < at; ++i)
        line += i % 4 == 3 ? ' ' : static_cast<char>('a' + i % 7);
      text += line + mark + " zz\n";
    }
  }
  test_support::ScratchDir dir("word_reader");
  dir.Write("src.txt", text);
  for (WordReaderRules rules : {kMarked, kKept}) {
    WordReader fast(rules, dir.path());
    plain::WordReader slow(rules.brackets, dir.path());
    fast.Start("SRC.TXT");
    slow.Start("SRC.TXT");
    for (;;) {
      TokenPos fastAt, slowAt;
      const std::string word(fast.NextWordView(&fastAt));
      ASSERT_EQ(word, slow.NextWord(slowAt)) << fast.LineCount();
      ASSERT_EQ(fastAt.line, slowAt.line);
      if (!word.empty()) {
        ASSERT_EQ(fastAt.offset, slowAt.offset) << word << " " << fastAt.line;
      }
      if (fastAt.offset < 0) break;
    }
  }
}

// A macro text put before the rest of a line that just fits in 255 characters, or just does
// not, or whose words need the room the line's words hold: each is placed as the plain reader
// places it.
TEST(WordReader, AMacroTextAtTheEdgeOfTheLineAgreesWithThePlainReader) {
  std::string text;
  for (std::size_t rest = 240; rest < 256; ++rest) {
    std::string line = "M";
    while (line.size() < rest) line += line.size() % 5 == 1 ? " " : "r";
    text += line + "\n";
  }
  test_support::ScratchDir dir("word_reader");
  dir.Write("src.txt", text);
  const std::vector<std::string> macros = {"a b c",
                                           "a b c d",
                                           std::string(8, 'x') + " y",
                                           "q",
                                           "",
                                           "p q",
                                           "abcdef",
                                           std::string(120, 'k') + " " + std::string(120, 'v')};
  for (const std::string& macro : macros) {
    WordReader fast(kKept, dir.path());
    plain::WordReader slow(Brackets::Keep, dir.path());
    fast.Start("SRC.TXT");
    slow.Start("SRC.TXT");
    const MacroOrigin origin{&macro, nullptr, 1, Brackets::Keep, 2};
    for (int n = 0; n < 100000; ++n) {
      TokenPos fastAt, slowAt;
      const std::string word(fast.NextWordView(&fastAt));
      ASSERT_EQ(word, slow.NextWord(slowAt)) << fast.LineCount();
      ASSERT_EQ(fastAt.line, slowAt.line);
      if (!word.empty()) {
        ASSERT_EQ(fastAt.offset, slowAt.offset) << word;
        ASSERT_EQ(fastAt.expansion, slowAt.expansion) << word;
      }
      if (fastAt.offset < 0) break;
      // Every "M" expands, again and again in the text's own words until the line is full.
      if (word == "M" || (word == "q" && n % 3 == 0)) {
        fast.ExpandMacro(macro, &origin, 1, 0, fastAt);
        slow.ExpandMacro(macro, &origin);
      }
    }
  }
}

// A statement left open at the end of the file is reported once the reader has handed out
// "EOF": a word from a macro on the last line still has the macro's note.
TEST(WordReader, TheLastLinesMacrosAreStillKnownAtTheEnd) {
  test_support::ScratchDir dir("word_reader");
  dir.Write("src.txt", "A\nBTN H1U XYZ1");
  dir.Write("m.txt", "XYZ1={ SHF bsp\n");
  const std::string name = "XYZ1", file = dir.path() + "/m.txt";
  const MacroOrigin origin{&name, &file, 1, Brackets::Mark, 5};
  WordReader fast(kMarked, dir.path());
  plain::WordReader slow(Brackets::Mark, dir.path());
  fast.Start("SRC.TXT");
  slow.Start("SRC.TXT");
  TokenPos fastAt, slowAt, fastBrace, slowBrace;
  for (int n = 0; n < 8; ++n) {
    const std::string word(fast.NextWordView(&fastAt));
    ASSERT_EQ(word, slow.NextWord(slowAt));
    if (word == "XYZ1") {
      fast.ExpandMacro("@{ SHF bsp", &origin, 1, 0, fastAt);
      slow.ExpandMacro("@{ SHF bsp", &origin);
    }
    if (word == "@{") fastBrace = fastAt, slowBrace = slowAt;
  }
  ASSERT_EQ(std::string(fast.NextWordView()), "EOF");
  const Location a = fast.Resolve(fastBrace), b = slow.Resolve(slowBrace);
  EXPECT_EQ(a.at.column, b.at.column);
  ASSERT_EQ(a.notes.size(), 1u);
  ASSERT_EQ(b.notes.size(), 1u);
  EXPECT_EQ(a.notes[0].text, b.notes[0].text);
  EXPECT_EQ(a.notes[0].place.column, b.notes[0].place.column);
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
