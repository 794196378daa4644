#include "throttle_compiler/lexer.h"

#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "throttle_compiler/compiler_test_support.h"
#include "throttle_compiler/keywords.h"

namespace throttle_compiler {
namespace {

using testing::ScratchDir;

struct LexerRig {
  explicit LexerRig(const std::string& source, const std::string& macroLines = "") {
    dir.Write("t.adv", source);
    std::string line;
    for (char c : macroLines + "\n") {
      if (c != '\n') {
        line += c;
        continue;
      }
      macros.DefineMacro(line, reporter);
      line.clear();
    }
    reporter.BeginCompile(lexer);
    lexer.SetSource("T.ADV");
  }
  const ThrottleToken& Next() {
    lexer.GetNextToken();
    return lexer.Current();
  }

  ScratchDir dir;
  // The keyboard as the compiler sees it: it may only ask whether a key is waiting.
  bool keyWaiting = false;
  int keyChecks = 0;
  lang::ErrorReporter reporter{lang::ErrorReporter::Keep::Last};
  MacroStore macros;
  ThrottleLexer lexer{reporter, [this] { return ++keyChecks, keyWaiting; }, macros, dir.path()};
};

struct TokenCase {
  const char* source;
  int id;
  bool isChar;
  int code;
  bool isNum;
  int value;
  int modifiers;  // 1 SHF, 2 CTL, 4 ALT
  const char* group;
};

TEST(ThrottleLexer, ClassifiesEachKindOfWord) {
  const TokenCase cases[] = {
      {"game", kw::kGAME, false, 0, false, 0, 0, "game"},
      {"Game", kw::kGAME, false, 0, false, 0, 0, "Game"},
      {"/t", kw::kToggle, false, 0, false, 0, 0, "/t"},
      {"rkr", kw::kRKR, false, 0, false, 0, 0, "rkr"},
      {"/a", kw::kAuto, false, 0, false, 0, 0, "/a"},
      {"F7", 0, true, 0x83, false, 0, 0, "F7"},
      {"f7", 0, true, 0x83, false, 0, 0, "f7"},
      {"#1C", 0, false, 0, false, 0, 0, "#1C"},
      {"10", 0, false, 0, true, 10, 0, "10"},
      {"1", 0, true, 0x16, true, 1, 0, "1"},
      {"Q", 0, true, 0x15, false, 0, 1, "q"},
      {"q", 0, true, 0x15, false, 0, 0, "q"},
      {"esc", 0, true, 0x76, false, 0, 0, "esc"},
      {"Esc", 0, true, 0x76, false, 0, 0, "Esc"},
      {"!", 0, true, 0x16, false, 0, 1, "1"},
      {"|", 0, true, 0x5D, false, 0, 1, "\\"},
      {"\"", 0, true, 0x52, false, 0, 1, "'"},
      {":", 0, true, 0x4C, false, 0, 1, ";"},
      {"?", 0, true, 0x4A, false, 0, 1, "/"},
      {"kp/", 0, true, 0x4A, false, 0, 0, "kp/"},
      {"/n", 0, true, 0x00, false, 0, 0, "/n"},
      {"SHF CTL a", 0, true, 0x1C, false, 0, 3, "a"},
      {"SHF SHF a", 0, true, 0x1C, false, 0, 1, "a"},
      {"alt ctl DEL", 0, true, 0x71, false, 0, 6, "DEL"},
      {"SHF BTN", kw::kBTN, false, 0, false, 0, 1, "BTN"},
      // Pieces of the keyword table are no keywords, and also never macros.
      {"ME", 0, false, 0, false, 0, 0, "ME"},
      {"HM/", 0, false, 0, false, 0, 0, "HM/"},
      {"ABCDEFGHIJKLMNOPQRST", 0, false, 0, false, 0, 0, "ABCDEFGHIJKLMNOP"},
      {"0032767", 0, false, 0, true, 32767, 0, "0032767"},
  };
  for (const auto& c : cases) {
    // Twice: the second time the words are ones the lexer has seen.
    LexerRig rig(std::string(c.source) + "\n" + c.source);
    for (const char* round : {"first", "again"}) {
      SCOPED_TRACE(std::string(c.source) + " " + round);
      const ThrottleToken& t = rig.Next();
      EXPECT_EQ(t.TokenID, c.id);
      EXPECT_EQ(t.TokenIsChar, c.isChar);
      EXPECT_EQ(t.TokenCharCode, c.code);
      EXPECT_EQ(t.TokenIsNum, c.isNum);
      EXPECT_EQ(t.TokenNumVal, c.value);
      EXPECT_EQ(t.ModifierGroup(), c.modifiers);
      EXPECT_EQ(t.TokenGroup, c.group);
      EXPECT_FALSE(rig.reporter.ErrorFlag());
    }
    EXPECT_EQ(rig.Next().TokenID, kw::kEOF) << "two tokens expected";
  }
}

TEST(ThrottleLexer, EndOfFileComesBackForeverAndBlankLinesCount) {
  LexerRig rig("\r\n  REM a comment\r\n\t GAME\t\r\n\r\n");
  EXPECT_EQ(rig.Next().TokenID, kw::kGAME);
  EXPECT_EQ(rig.lexer.LineCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.Next().TokenID, kw::kEOF);
  EXPECT_EQ(rig.lexer.LineCount(), 4);

  LexerRig empty("");
  EXPECT_EQ(empty.Next().TokenID, kw::kEOF);
  EXPECT_EQ(empty.lexer.LineCount(), 0);
}

TEST(ThrottleLexer, PutBackDeliversTheSameTokenOnce) {
  LexerRig rig("SHF a b");
  EXPECT_EQ(rig.Next().TokenGroup, "a");
  rig.lexer.PutTokenBack();
  rig.lexer.PutTokenBack();
  const ThrottleToken& again = rig.Next();
  EXPECT_EQ(again.TokenGroup, "a");
  EXPECT_TRUE(again.TokenShift);
  EXPECT_EQ(rig.Next().TokenGroup, "b");
  EXPECT_FALSE(rig.lexer.Current().TokenShift);
}

TEST(ThrottleLexer, MacrosAreReplacedByTheirText) {
  struct Case {
    const char* source;
    const char* macros;
    std::vector<std::string> words;  // TokenGroup of each token up to EOF
    std::vector<int> modifiers;
  };
  const Case cases[] = {
      {"BTN W1 FIRE", "FIRE=SHF a b", {"BTN", "W1", "a", "b"}, {0, 0, 1, 0}},
      {"fire x", "FIRE=a", {"a", "x"}, {0, 0}},
      // A modifier before a macro name does not reach the macro's first word.
      {"SHF FIRE", "FIRE=a b", {"a", "b"}, {0, 0}},
      // The first word of a text is not expanded in turn; later ones are.
      {"OUTER x",
       "INNER=y z\nOUTER=INNER w INNER",
       {"INNER", "y", "z", "w", "y", "z", "x"},
       {0, 0, 0, 0, 0, 0, 0}},
      // One-character words are never looked up as macros.
      {"Q", "Q=w", {"q"}, {1}},
      // A keyword cannot be a macro, whatever the store holds.
      {"GAME", "GAME=a", {"GAME"}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    LexerRig rig(c.source, c.macros);
    rig.reporter.ClearErrorFlag();
    std::vector<std::string> words;
    std::vector<int> modifiers;
    for (int i = 0; i < 20 && rig.Next().TokenID != kw::kEOF; ++i) {
      words.push_back(rig.lexer.Current().TokenGroup.Str());
      modifiers.push_back(rig.lexer.Current().ModifierGroup());
    }
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(modifiers, c.modifiers);
  }
}

TEST(ThrottleLexer, AWaitingKeyStopsModifierFolding) {
  LexerRig rig("SHF a");
  rig.keyWaiting = true;
  EXPECT_EQ(rig.Next().TokenID, kw::kSHF);
  const ThrottleToken& a = rig.Next();
  EXPECT_TRUE(a.TokenIsChar);
  EXPECT_FALSE(a.TokenShift);
  EXPECT_GT(rig.keyChecks, 0) << "the lexer asked, and can only ask: the key stays for the tool";
}

TEST(ThrottleLexer, NumbersAbove32767AreReportedWithTheirLine) {
  LexerRig rig("GAME\n40000");
  rig.Next();
  const ThrottleToken& t = rig.Next();
  EXPECT_TRUE(t.TokenIsNum);
  EXPECT_EQ(t.TokenNumVal, 32767);
  EXPECT_EQ(rig.reporter.Text(), "ERROR at line 2: Number 40000 Is Larger Than 32767");

  // Reported again each time the word comes, with the line it is on.
  LexerRig twice("40000\n40000");
  twice.Next();
  twice.Next();  // the last report is kept: line 1's would say line 1
  EXPECT_EQ(twice.reporter.Text(), "ERROR at line 2: Number 40000 Is Larger Than 32767");

  LexerRig sixteen("99999999999999999999");
  sixteen.Next();
  EXPECT_EQ(sixteen.reporter.Text(),
            "ERROR at line 1: Number 9999999999999999 Is Larger Than 32767");
}

TEST(ThrottleLexer, AMacroDefinedAfterItsNameWasReadExpandsFromThenOn) {
  LexerRig rig("zz GAME zz GAME zz GAME");
  EXPECT_EQ(rig.Next().TokenGroup, "zz");
  EXPECT_EQ(rig.Next().TokenID, kw::kGAME);
  rig.macros.DefineMacro("ZZ=GAME", rig.reporter);
  EXPECT_EQ(rig.Next().TokenID, kw::kGAME);
  EXPECT_EQ(rig.Next().TokenID, kw::kGAME);
  // Nor does a word that expanded go on expanding once the store is emptied; a keyword reads
  // the same whatever the store holds.
  rig.macros.ClearMacroStore();
  const ThrottleToken& zz = rig.Next();
  EXPECT_EQ(zz.TokenGroup, "zz");
  EXPECT_EQ(zz.TokenID, 0);
  EXPECT_EQ(rig.Next().TokenID, kw::kGAME);
  EXPECT_EQ(rig.Next().TokenID, kw::kEOF);
}

// A macro text's words keep where their answers are; the word cache is emptied when half full,
// which must not leave them pointing at emptied places.
TEST(ThrottleLexer, AMacroTextReadsTheSameAfterTheWordCacheIsEmptied) {
  std::string source = "MM\n";
  for (int i = 0; i < 1500; ++i) source += "w" + std::to_string(i) + (i % 20 == 19 ? "\n" : " ");
  source += "\nMM\n";
  LexerRig rig(source, "MM=GAME 5 x");
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    EXPECT_EQ(rig.Next().TokenID, kw::kGAME);
    const ThrottleToken& n = rig.Next();
    EXPECT_TRUE(n.TokenIsNum);
    EXPECT_EQ(n.TokenNumVal, 5);
    EXPECT_EQ(rig.Next().TokenGroup, "x");
    if (use == 1) break;
    for (int i = 0; i < 1500; ++i) EXPECT_EQ(rig.Next().TokenGroup, "w" + std::to_string(i));
  }
  EXPECT_EQ(rig.Next().TokenID, kw::kEOF);
}

TEST(ThrottleLexer, AMissingSourceIsAFileError) {
  LexerRig rig("x");
  rig.lexer.SetSource("NOTHERE.ADV");
  try {
    rig.Next();
    FAIL() << "no error";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Code(), platform::kFileNotFound);
  }
}

}  // namespace
}  // namespace throttle_compiler
