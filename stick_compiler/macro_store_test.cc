/*
 * Compiles small sources that load macro files with MDEF, and checks the button bytes or the error
 * that results. The macro files are handed to the fixture as name and content, so a case goes the
 * whole way: finding the file, storing its definitions, expanding a name when the lexer meets it,
 * and building the button's block.
 */
#include <gtest/gtest.h>

#include "stick_compiler/compile_fixture.h"

namespace stick_compiler::testing {
namespace {

// a 1C, b 32, f 2B, x 22, y 35; CTL is the modifier byte 60.
struct MacroCase {
  const char* macros;  // PLANE.M7R, loaded by the first line of the source
  const char* source;
  // The keyword's ID serves as its block number: S1 is 28 and S2 is 31.
  int block;
  // In the cases that end in a key, the last byte is the key's code plus hex 80: "60 AB" is CTL
  // and then f, 2B + 80.
  const char* bytes;
};

class MacroUseTest : public ::testing::TestWithParam<MacroCase> {};

TEST_P(MacroUseTest, Expands) {
  const auto& c = GetParam();
  const auto r =
      Compile(std::string("MDEF PLANE\n") + c.source, WithFiles({{"plane.m7r", c.macros}}));
  ASSERT_EQ(r.error, "");
  ASSERT_TRUE(r.Button(c.block).has_value());
  EXPECT_EQ(*r.Button(c.block), Hex(c.bytes));
}

// ESC=x shows that a macro goes before a key of the same name, and TWO that a macro's text may
// hold whole statements. The last case but one uses its name with 20 characters, of which the
// first 16 count.
INSTANTIATE_TEST_SUITE_P(
    Macros, MacroUseTest,
    ::testing::Values(
        MacroCase{"FIRE = CTL f\r\n", "BTN S1 FIRE", 28, "60 AB"},
        MacroCase{"fire=x\n", "BTN S1 Fire", 28, "A2"},
        MacroCase{"ESC=x\n", "BTN S1 ESC", 28, "A2"},
        MacroCase{"REM comment\n\nNOEQUALS\nEMPTY=\nAB=x\n", "BTN S1 AB", 28, "A2"},
        MacroCase{"AB=x\nAB=y\n", "BTN S1 AB", 28, "A2"},  // the earlier definition wins
        MacroCase{"GUN=(a b)\n", "BTN S1 GUN", 28, "19 1C B2"},
        MacroCase{"TWO=BTN S1 a BTN S2 b\n", "TWO", 31, "B2"},
        MacroCase{"AB=x CD\nCD=y\n", "BTN S1 AB", 28, "22 B5"},
        MacroCase{"AB=x\n", "BTN S1 SHF AB", 28, "A2"},  // the modifier stays with the name
        MacroCase{"ABCDEFGHIJKLMNOP=x\n", "BTN S1 abcdefghijklmnopqrst", 28, "A2"},
        MacroCase{"SLOW=DLY (300)\n", "BTN S1 a SLOW", 28, "1C 17 2C 04 80"}));

TEST(MacroTest, MacroFirstWordThatIsAMacroIsDeliveredAsIs) {
  // AB's text starts with CD: CD is not expanded in its place, "y x" follows it.
  const auto r = Compile("MDEF PLANE\nBTN S1 AB", WithFiles({{"PLANE.M7R", "AB=CD x\nCD=y\n"}}));
  EXPECT_EQ(r.error, "ERROR at line 2: Device ID or Command Function Expected");
  const auto equals = Compile("MDEF PLANE\nBTN S1 XY", WithFiles({{"PLANE.M7R", "XY==a\n"}}));
  EXPECT_EQ(equals.error, "ERROR at line 2: Device ID or Command Function Expected");
}

// The lexer looks for macros only among words of two or more characters. The definition of Q is
// accepted, but q stays key 15, stored as 95.
TEST(MacroTest, SingleCharacterNamesAreNeverExpanded) {
  const auto r = Compile("MDEF PLANE\nBTN S1 q", WithFiles({{"PLANE.M7R", "Q=x\n"}}));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(*r.Button(28), Hex("95"));
}

TEST(MacroTest, FilesComeFromTheSourceDirectory) {
  CompileSetup s = WithFiles({{"Games/Plane.M7r", "AB=x\n"}});
  s.sourceFile = "Games/jet1.k7r";
  s.sourceName = "GAMES\\JET1.K7R";
  const auto r = Compile("MDEF plane\nBTN S1 AB", s);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(*r.Button(28), Hex("A2"));
  s.files = {{"plane.m7r", "AB=x\n"}};  // beside the current directory only
  EXPECT_EQ(Compile("MDEF PLANE\nBTN S1 AB", s).error,
            "ERROR at line 1: Macro Definition File Not Found");
}

TEST(MacroTest, Errors) {
  struct Case {
    const char* macros;
    const char* error;
  } cases[] = {
      {"BTN=x\n", "ERROR at line 3: Macro Name 'BTN' Is Invalid"},
      {"TRUE=x\n", "ERROR at line 3: Macro Name 'TRUE' Is Invalid"},
      {"=x\n", "ERROR at line 3: Macro Name '' Is Invalid"},
      {"OK=a\nbad=\nNOMOUSE=x\n", "ERROR at line 3: Macro Name 'NOMOUSE' Is Invalid"},
  };
  for (const auto& c : cases) {
    const auto r = Compile("REM\n\nMDEF M\nBTN S1 a", WithFiles({{"M.M7R", c.macros}}));
    EXPECT_EQ(r.error, c.error) << c.macros;
  }
  // The extension is added to the word as given, so a word that already has it finds no file.
  EXPECT_EQ(Compile("MDEF M.M7R", WithFiles({{"M.M7R", "A=b\n"}})).error,
            "ERROR at line 1: Macro Definition File Not Found");
  EXPECT_EQ(Compile("\nMDEF NOFILE").error, "ERROR at line 2: Macro Definition File Not Found");
  // MDEF takes whatever word follows, a keyword too.
  EXPECT_EQ(Compile("MDEF BTN\nBTN S1 AB", WithFiles({{"btn.m7r", "AB=x\n"}})).error, "");
}

TEST(MacroTest, TextOf80CharactersFits) {
  // 39 keys with blanks between them take 77 characters, and " F1" makes 80. They give 40 bytes,
  // one for each key; the c added below makes 81.
  const std::string text = Repeat("a", 39) + " F1";
  ASSERT_EQ(text.size(), 80u);
  auto r = Compile("MDEF M\nBTN S1 LONG", WithFiles({{"M.M7R", "LONG=" + text + "\n"}}));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.Button(28)->size(), 40u);
  r = Compile("MDEF M\nBTN S1 LONG", WithFiles({{"M.M7R", "LONG= " + text + "c  \n"}}));
  EXPECT_EQ(r.error, "ERROR at line 1: Macro Definition Exceed 80 Characters");
}

TEST(MacroTest, TableHolds600Definitions) {
  auto defs = [](int from, int count) {
    std::string s;
    for (int i = from; i < from + count; ++i)
      s.append("M").append(std::to_string(i)).append("=a\n");
    return s;
  };
  // The second file counts on from 400, so no name repeats and 600 definitions are stored; finding
  // M599 shows that the last one arrived. The compile below asks for 800, more than the 601 slots.
  const auto full = Compile("MDEF A\nMDEF B\nBTN S1 M599",
                            WithFiles({{"A.M7R", defs(0, 400)}, {"B.M7R", defs(400, 200)}}));
  ASSERT_EQ(full.error, "");
  EXPECT_EQ(*full.Button(28), Hex("9C"));
  const auto over = Compile("MDEF A\nREM\nMDEF B",
                            WithFiles({{"A.M7R", defs(0, 400)}, {"B.M7R", defs(400, 400)}}));
  EXPECT_EQ(over.error, "ERROR at line 3: Macro Definition Table Full");
}

}  // namespace
}  // namespace stick_compiler::testing
