/*
 * Runs the lexer over short sources and checks the tokens it hands out: class, key code or number,
 * modifiers and text. Open writes the source to a temporary directory, restarts the reader on it
 * and resets the lexer; Next then reads one token and returns the current one. The error reporter
 * and the macro store belong to the fixture, so a test can also look at reported errors or define
 * a macro between two reads.
 */
#include "stick_compiler/lexer.h"

#include <gtest/gtest.h>

#include <vector>

#include "stick_compiler/compile_fixture.h"
#include "platform/run_error.h"
#include "stick_compiler/keywords.h"

namespace stick_compiler::testing {
namespace {

class LexerTest : public ::testing::Test {
 protected:
  // The file is written in lower case and opened in upper case, so the name has to be found
  // whatever its case. Reset follows Start so that a second Open in one test begins with its own
  // text.
  void Open(const std::string& text) {
    dir_.Write("src.k7r", text);
    reader_.Start("SRC.K7R");
    lexer_.Reset();
  }
  const Token& Next() {
    lexer_.GetNextToken();
    return lexer_.Current();
  }

  TempDir dir_;
  bool keyWaiting_ = false;
  lang::ErrorReporter reporter_{lang::ErrorReporter::Keep::First};
  KeywordIndex keywords_;
  SourceReader reader_{dir_.Path().string()};
  MacroStore macros_{keywords_, reporter_, dir_.Path().string()};
  Lexer lexer_{reader_, keywords_, macros_, reporter_, [this] { return keyWaiting_; }};
};

// The defaults describe a word the lexer makes nothing of, so the row for "bogus" gives the word
// alone. code is checked for keys, num for numbers, raw codes and value words.
struct Expect {
  const char* word;
  int id = 0;
  bool isChar = false;
  int code = 0;
  bool isNum = false;
  int num = 0;
  bool shift = false;
  bool isRaw = false;
  const char* text = nullptr;  // the token's text, when it is not the word cut at 16
};

// A word can be two things at once: "1" is key 0x16 and the number 1, while "10" is a number and
// no key. A raw code has two hex digits, so "#1c" gives 1 * 16 + 12 = 28, and "#100" stays an
// unknown word.
TEST_F(LexerTest, ClassifiesWords) {
  const Expect cases[] = {
      {"Q", 0, true, 0x15, false, 0, true, false, "q"},
      {"q", 0, true, 0x15},
      {"esc", 0, true, 0x76},
      {"Esc", 0, true, 0x76},
      {"ESC", 0, true, 0x76},
      {"F7", 0, true, 0x2F},
      {"kp0", 0, true, 0x70},
      {"INS", 0, true, 0x70},
      {"\\", 0, true, 0x5D},
      {"|", 0, true, 0x5D, false, 0, true, false, "\\"},
      {"~", 0, true, 0x0E, false, 0, true, false, "`"},
      {"\"", 0, true, 0x52, false, 0, true, false, "'"},
      {"!", 0, true, 0x16, false, 0, true, false, "1"},
      {"1", 0, true, 0x16, true, 1},
      {"0", 0, true, 0x45, true, 0},
      {"10", 0, false, 0, true, 10},
      {"32767", 0, false, 0, true, 32767},
      {"0000000000000001xyz", 0, false, 0, true, 1},  // compared by its first 16
      {"#1c", 0, false, 0, false, 28, false, true},
      {"#1C", 0, false, 0, false, 28, false, true},
      {"#7f", 0, false, 0, false, 127, false, true},
      {"#100"},
      {"#G1"},
      {"#", 0, true, 0x26, false, 0, true, false, "3"},
      {"nomouse", kw::kNOMOUSE},
      {"NoMouse", kw::kNOMOUSE},
      {"NOMOUSE", kw::kNOMOUSE},
      {"NOMOUSE/MDEF", kw::kNOMOUSE},  // the rows are searched as text
      {"mdef", kw::kMDEF},
      {"SWAPTG", kw::kSWAPTG},
      {"/p", kw::kPress},
      {"A5", 68},
      {"B7", kw::kIsParm, false, 0, false, 14},
      {"TRUE", kw::kIsParm, false, 0, false, 2},
      {"c10", kw::kIsParm, false, 0, false, 31},
      {"FALSE//C1", kw::kIsParm, false, 0, false, 21},
      {"HBX", kw::kHBX},
      {"UU4", 4},
      {"bogus"},
  };
  // Twice over: the second time every word is one the lexer has seen.
  std::string text;
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) text += std::string(c.word) + "\n";
  Open(text);
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      const Token& t = Next();
      SCOPED_TRACE(std::string(c.word) + (round == 0 ? " first" : " again"));
      EXPECT_EQ(t.TokenID, c.id);
      EXPECT_EQ(t.TokenIsChar, c.isChar);
      if (c.isChar) {
        EXPECT_EQ(t.TokenCharCode, c.code);
      }
      EXPECT_EQ(t.TokenIsNum, c.isNum);
      EXPECT_EQ(t.TokenIsRaw, c.isRaw);
      if (c.isNum || c.isRaw || c.id == kw::kIsParm) {
        EXPECT_EQ(t.TokenNumVal, c.num);
      }
      EXPECT_EQ(t.TokenShift, c.shift);
      // A character SHIFT gives is read as its plain key.
      EXPECT_EQ(t.TokenGroup, c.text ? std::string_view(c.text)
                                     : std::string_view(c.word).substr(0, kTokenGroupMax));
    }
  // Unknown words are no error to the lexer: "#G1" and "bogus" come out with ID 0, and the caller
  // decides.
  EXPECT_FALSE(reporter_.ErrorFlag());
}

// An ID is the keyword's place in this list counted from 1, which leaves 0 to mean no keyword:
// "/U" is 1, "A5" 68 and "NOXIO" 128. DoMouseType compares and subtracts IDs, so it depends on
// this order.
TEST_F(LexerTest, EveryKeywordHasItsNumber) {
  const char* inOrder[] = {
      "/U",   "/M",    "/D",      "UU4",  "H4M",    "H1M",  "H2M",   "H3M",   "H1DL", "H1DR",
      "H1UR", "H1UL",  "H4UR",    "H4UL", "H4DL",   "H4DR", "H3DL",  "H3DR",  "H3UR", "H3UL",
      "H2DL", "H2DR",  "H2UR",    "H2UL", "S6",     "S5",   "TG2",   "S1",    "S4",   "S3",
      "S2",   "TG1",   "H1D",     "H1R",  "H1U",    "H1L",  "H4U",   "H4L",   "H4D",  "H4R",
      "H3D",  "H3R",   "H3U",     "H3L",  "H2D",    "H2R",  "H2U",   "H2L",   "A24",  "A23",
      "A22",  "A21",   "A20",     "A19",  "A18",    "A17",  "A16",   "A15",   "A14",  "A13",
      "A12",  "A11",   "A10",     "A9",   "A8",     "A7",   "A6",    "A5",    "A4",   "A3",
      "A2",   "A1",    "T16",     "T15",  "T14",    "T13",  "T12",   "T11",   "T10",  "T9",
      "T8",   "T7",    "T6",      "T5",   "T4",     "T3",   "T2",    "T1",    "JSX",  "JSY",
      "LBRK", "RBRK",  "RDDR",    "THR",  "ANT",    "RNG",  "MT",    "/T",    "/P",   "/R",
      "/O",   "/I",    "SHF",     "ALT",  "CTL",    "BTN",  "EOF",   "DLY",   "/A",   "/H",
      "RPT",  "FCLK",  "RATE",    "USE",  "HBX",    "ZRK",  "XIO",   "@(",    "@)",   "@{",
      "@}",   "MTYPE", "NOMOUSE", "MDEF", "SWAPTG", "RAW",  "NOTHR", "NOXIO",
  };
  static_assert(std::size(inOrder) == 128);
  std::uint8_t parm = 0;
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(keywords_.KeywordID(inOrder[i], parm), i + 1) << inOrder[i];
    EXPECT_EQ(SearchKeywordRows(inOrder[i]), i + 1) << inOrder[i];
  }
  // Names with blanks (macro names can have them) are searched in the rows too.
  EXPECT_EQ(keywords_.KeywordID("u/    //m", parm), 1);
  EXPECT_EQ(keywords_.KeywordID("MY MACRO", parm), 0);
}

TEST_F(LexerTest, ModifiersFoldIntoTheNextWord) {
  Open("SHF ALT CTL x\nSHF SHF a\nCTL\n\nf b");
  Token t = Next();
  EXPECT_TRUE(t.TokenIsChar && t.TokenShift && t.TokenAlt && t.TokenCtl);
  EXPECT_EQ(t.TokenCharCode, 0x22);
  t = Next();
  EXPECT_TRUE(t.TokenShift && !t.TokenAlt && !t.TokenCtl);
  EXPECT_EQ(t.TokenCharCode, 0x1C);
  t = Next();  // across lines
  EXPECT_TRUE(t.TokenCtl && !t.TokenShift);
  EXPECT_EQ(t.TokenCharCode, 0x2B);
  EXPECT_EQ(lexer_.LineCount(), 5);
  t = Next();
  EXPECT_FALSE(t.TokenCtl);
}

// A pending key makes the read stop after one word, so SHF comes out with its own ID; the next
// read clears the flags.
TEST_F(LexerTest, WaitingKeyStopsModifierFolding) {
  keyWaiting_ = true;
  Open("SHF a");
  EXPECT_EQ(Next().TokenID, kw::kSHF);
  const Token& t = Next();
  EXPECT_EQ(t.TokenCharCode, 0x1C);
  EXPECT_FALSE(t.TokenShift);
}

TEST_F(LexerTest, BracketsBecomeWordsOfTheirOwn) {
  Open("(3){a}");
  EXPECT_EQ(Next().TokenID, kw::kOpenParen);
  EXPECT_EQ(Next().TokenNumVal, 3);
  EXPECT_EQ(Next().TokenID, kw::kCloseParen);
  EXPECT_EQ(Next().TokenID, kw::kOpenBrace);
  EXPECT_EQ(Next().TokenCharCode, 0x1C);
  EXPECT_EQ(Next().TokenID, kw::kCloseBrace);
}

TEST_F(LexerTest, PutBackDeliversTheSameTokenOnce) {
  Open("SHF a b");
  EXPECT_TRUE(Next().TokenShift);
  // Putting back twice is the same as once: the current token is marked for one more delivery,
  // with its modifier, and nothing is stacked.
  lexer_.PutTokenBack();
  lexer_.PutTokenBack();
  const Token& again = Next();
  EXPECT_TRUE(again.TokenShift);
  EXPECT_EQ(again.TokenCharCode, 0x1C);
  EXPECT_EQ(Next().TokenCharCode, 0x32);
}

TEST_F(LexerTest, EndOfFileAgainAndAgain) {
  Open("a\n\nREM last\n");
  EXPECT_TRUE(Next().TokenIsChar);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Next().TokenID, kw::kEOF);
  // The REM line counts though it gives no token, and neither the final newline nor reading on
  // past the end adds a line.
  EXPECT_EQ(lexer_.LineCount(), 3);
  Open("");
  EXPECT_EQ(Next().TokenID, kw::kEOF);
  EXPECT_EQ(Next().TokenID, kw::kEOF);
  EXPECT_EQ(lexer_.LineCount(), 0);
}

TEST_F(LexerTest, BadNumbersAndRawCodesAreReported) {
  Open("#00");
  const Token& t = Next();
  EXPECT_FALSE(t.TokenIsRaw);
  EXPECT_EQ(reporter_.Text(), "ERROR: Can't Use #00 for Raw Data");
  // Without this the flag raised by "#00" would still be up and the last check would prove
  // nothing.
  reporter_.ClearErrorFlag();
  Open("32768");
  EXPECT_FALSE(Next().TokenIsNum);
  EXPECT_EQ(reporter_.ErrorFlag(), true);
}

// What the lexer keeps of a word must not outlive what it depended on: a macro defined after
// the word was first read, and a wrong number reported each time it is read.
TEST_F(LexerTest, AWordSeenBeforeIsWorkedOutAfreshWhereItMust) {
  Open("ab ab #00 #00 32768 32768");
  EXPECT_FALSE(Next().TokenIsChar);
  EXPECT_EQ(lexer_.Current().TokenGroup, "ab");
  // Defined between the two readings of "ab", so the second must give the first word of the
  // macro's text.
  macros_.DefineMacro("AB = x");
  const Token& t = Next();
  EXPECT_EQ(t.TokenGroup, "x");
  EXPECT_TRUE(t.TokenIsChar);
  for (const char* word : {"#00", "#00", "32768", "32768"}) {
    SCOPED_TRACE(word);
    reporter_.ClearErrorFlag();
    Next();
    EXPECT_TRUE(reporter_.ErrorFlag());
  }
}

TEST_F(LexerTest, MissingSourceIsAFileError) {
  // Start stands outside the try: the exception comes with the first read, not with the naming of
  // the file.
  reader_.Start("NOPE.K7R");
  lexer_.Reset();
  try {
    lexer_.GetNextToken();
    FAIL() << "no error";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Code(), platform::kFileNotFound);
  }
  reader_.Start("NODIR/NOPE.K7R");
  try {
    lexer_.GetNextToken();
    FAIL() << "no error";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Code(), platform::kPathNotFound);
  }
}

}  // namespace
}  // namespace stick_compiler::testing
