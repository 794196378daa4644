/*
 * Checks the throttle statements from the outside: small sources go through the whole compile, and
 * the tests compare the error text or the rows, key groups and settings read back from the
 * finished image. Most tests are tables of cases run in one loop, with a trace naming the case
 * that failed. Where an image is expected, its layout is asserted before it is used, because a
 * failed compile may leave none to read. Macro files are handed over with the options as pairs of
 * name and content.
 */
#include "throttle_compiler/statements.h"

#include <gtest/gtest.h>

#include "throttle_compiler/compiler_test_support.h"

namespace throttle_compiler {
namespace {

using testing::Compile;
using testing::CompileOptions;

// Adds no separator of its own. The callers pass text ending in a line break, so each key has its
// own line and the reported line tells which item was one too many.
std::string Repeat(const std::string& text, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text;
  return s;
}

// 57 different keys: 26 letters, their 26 shifted forms and five function keys.
std::string FiftySevenKeys() {
  std::string s;
  // In ASCII a capital lies 32 below its small letter. Each round adds four characters, "a A ", so
  // the first 40 characters of the result hold 20 keys, a to j in both forms.
  for (char c = 'a'; c <= 'z'; ++c) s += std::string(1, c) + " " + std::string(1, c - 32) + " ";
  return s + "F1 F2 F3 F4 F5";
}

// The files member has a default so that cases without macros can leave it out.
struct ErrorCase {
  const char* what;
  std::string source;
  std::string text;
  std::vector<std::pair<std::string, std::string>> files = {};
};

TEST(ThrottleStatements, EveryErrorCarriesItsLine) {
  const ErrorCase cases[] = {
      {"statement word", "GAME 0 20\nHELLO",
       "ERROR at line 2: GAME, MDEF, RKR, BTN, or THR Expected"},
      {"game type 3", "GAME 3 40", "ERROR at line 1: Invalid Game Type"},
      {"game type word", "\nGAME X 40", "ERROR at line 2: Invalid Game Type"},
      {"rate", "GAME 1 X", "ERROR at line 1: Invalid Rate Parameter"},
      {"/A on W1", "BTN W1 /A a", "ERROR at line 1: /A Only Works With UB, LB, and MB"},
      {"button 7", "BTN 7 a", "ERROR at line 1: Invalid Button ID"},
      {"button 0", "BTN 0 a", "ERROR at line 1: Invalid Button ID"},
      {"button ESC", "BTN ESC a", "ERROR at line 1: Invalid Button ID"},
      {"button keyword", "RKR GAME a", "ERROR at line 1: Invalid Button ID"},
      {"button at end", "BTN", "ERROR at line 1: Invalid Button ID"},
      {"MT in game 0", "BTN MT a", "ERROR at line 1: BTN MT Codes Cannot Be Used for Game Type 0"},
      {"no /M", "BTN W1 /U a /D b", "ERROR at line 1: Missing /M Strings"},
      {"no /D", "BTN W1 /U a /M b\nEOF", "ERROR at line 2: Missing /D Strings"},
      {"second toggle", "BTN W1 /T a b\nBTN W2 c",
       "ERROR at line 2: Second PR Strings in Toggle Definition are Missing"},
      {"THR in game 0", "THR 2 3 a b c d e f",
       "ERROR at line 1: Throttle Declared For Game Type 0"},
      {"THR steps", "GAME 1 20\nTHR x", "ERROR at line 2: Invalid Throttle Step Count"},
      {"THR AB steps", "GAME 1 20\nTHR 2 x", "ERROR at line 2: Invalid AB Step Count"},
      {"THR too few keys", "GAME 1 20\nTHR 2 3 a b c\nEOF",
       "ERROR at line 3: Error In Throttle Control Characters"},
      {"THR too many keys", "GAME 1 20\nTHR 2 3 a b c d e f g",
       "ERROR at line 2: Error In Throttle Control Characters"},
      {"THR game 2 count", "GAME 2 20\nTHR 3 2 a b c d\nEOF",
       "ERROR at line 3: Error In Throttle Control Characters"},
      {"release first", "BTN W1 /R a",
       "ERROR at line 1: Release Codes (/R) Must Have Press Codes (/P)"},
      {"/P /R", "BTN W1 /P /R a", "ERROR at line 1: Release Codes (/R) Must Have Press Codes (/P)"},
      {"press keyword", "BTN W1 GAME", "ERROR at line 1: Invalid Press Code"},
      {"HM release", "BTN HM a /R b", "ERROR at line 1: Release Codes Cannot Be Used With BTN HM"},
      {"empty release", "BTN W1 a /R\nBTN W2 b", "ERROR at line 2: Null Release Code Encountered"},
      {"/N alone", "BTN W1 /N BTN", "ERROR at line 1: A Character Must Follow a /N Command"},
      {"/N at end", "BTN W1 a /n", "ERROR at line 1: A Character Must Follow a /N Command"},
      {"macro file missing", "GAME 0 20\nMDEF NOPE",
       "ERROR at line 2: Macro Definition File Not Found"},
      {"macro file with extension",
       "MDEF JET1.MDF",
       "ERROR at line 1: Macro Definition File Not Found",
       {{"jet1.mdf", "FIRE=a"}}},
      // Macro file lines do not count: the MDEF statement's line is reported.
      {"macro text too long",
       "\n\nMDEF LONG",
       "ERROR at line 3: Macro Definition Exceed 80 Characters",
       {{"LONG.MDF", "A1=a\n\nBB=" + std::string(81, 'x')}}},
      {"macro name",
       "GAME 0 20\nMDEF BAD\nBTN W1 a",
       "ERROR at line 2: Macro Name 'GAM' Is Invalid",
       {{"bad.mdf", "FIRE=a\r\nGAM=b\r\n"}}},
      {"macro table",
       "MDEF FULL",
       "ERROR at line 1: Macro Definition Table Full",
       {{"full.mdf",
         [] {
           // Makes 401 definitions, M0 to M400, each with a new name so that none is a repeat of
           // an earlier one.
           std::string s;
           for (int i = 0; i <= 400; ++i) s += "M" + std::to_string(i) + "=a\n";
           return s;
         }()}}},
      // Our own limits.
      {"number", "GAME 1 40000", "ERROR at line 1: Number 40000 Is Larger Than 32767"},
      {"step count", "GAME 2 20\nTHR 256 1 a", "ERROR at line 2: Throttle Step Count Above 255"},
      {"AB count", "GAME 2 20\nTHR 1 300 a", "ERROR at line 2: AB Step Count Above 255"},
      {"control twice", "BTN W1 a\nBTN 1 b", "ERROR at line 2: Control Is Already Defined"},
      {"alias twice", "RKR SD a\n\nBTN UB /A b", "ERROR at line 3: Control Is Already Defined"},
      {"MT twice", "GAME 1 20\nBTN MT a\nBTN MT b", "ERROR at line 3: Control Is Already Defined"},
      {"THR twice", "GAME 1 20\nTHR 2 3 a b c d e f\nTHR 2 3 a b c d e f",
       "ERROR at line 3: THR Is Already Defined"},
      {"row full", "BTN W1\n" + Repeat("a\n", 130),
       "ERROR at line 131: More Than 129 Items in One Definition"},
      {"row full by /N", "BTN UP a /R\n" + Repeat("b\n", 128),
       "ERROR at line 129: More Than 129 Items in One Definition"},
      {"too many keys", "BTN W1 " + FiftySevenKeys(),
       "ERROR at line 1: More Than 56 Different Keys Used"},
      {"keys over rows",
       "BTN W1 " + FiftySevenKeys().substr(0, 40) + "\nBTN W2 " + FiftySevenKeys(),
       "ERROR at line 2: More Than 56 Different Keys Used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompileOptions o;
    o.files = c.files;
    const auto r = Compile(c.source, o);
    // The flag and the text are checked apart, as a report could be kept without the compile
    // counting as failed.
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(ThrottleStatements, MacrosThatNameThemselvesEndInAnError) {
  // Each loop meets a different limit. AGAIN yields a valid GAME statement every round, so no
  // statement error would end it and the expansion limit must. KEYS yields one more key every
  // round and fills the row first. SELF yields nothing at all, and the press string is refused. In
  // the ring, the report names the macro at which the limit was reached.
  const ErrorCase cases[] = {
      {"statements without end",
       "MDEF LOOP\nAGAIN",
       "ERROR at line 2: Macro 'AGAIN' Expands Without End",
       {{"loop.mdf", "AGAIN=GAME 0 20 AGAIN"}}},
      {"keys without end",
       "MDEF LOOP\nBTN W1 KEYS",
       "ERROR at line 2: More Than 129 Items in One Definition",
       {{"loop.mdf", "KEYS=a KEYS"}}},
      {"only itself",
       "MDEF LOOP\nBTN W1 SELF",
       "ERROR at line 2: Invalid Press Code",
       {{"loop.mdf", "SELF=SELF"}}},
      {"two in a ring",
       "MDEF LOOP\nPING",
       "ERROR at line 2: Macro 'PONG' Expands Without End",
       {{"loop.mdf", "PING=GAME 1 30 PONG\nPONG=GAME 2 40 PING"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompileOptions o;
    o.files = c.files;
    const auto r = Compile(c.source, o);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.text, c.text);
  }
}

// 56 different keys, the most the image can address, and none of them "U".
std::string FiftySixKeys() {
  // Made of 26 small letters, 25 capitals and five CTL keys. Small u is among them, but "U" is its
  // shifted form and counts as another key, so using it asks for a 57th.
  std::string keys;
  for (char c = 'a'; c <= 'z'; ++c) keys += std::string(1, c) + " ";
  for (char c = 'A'; c <= 'Z'; ++c)
    if (c != 'U') keys += std::string(1, c) + " ";
  // With CTL these are keys apart from the plain a to e, because the modifiers are part of what
  // makes a key different.
  for (char c = 'a'; c <= 'e'; ++c) keys += std::string("CTL ") + c + " ";
  return keys;
}

// An error inside a key string does not end the string: the rest of it is read as the
// statement expects, so no later report stands in for the real one.
TEST(ThrottleStatements, AKeyStringGoesOnAfterAnErrorInsideIt) {
  const std::string keys = FiftySixKeys();
  // Were the string dropped at the error, "10 a" would stand where the second /T or the /M is
  // expected, and that report would replace the first. In the THR case the refused U still takes
  // its item, so the row ends at index 3, as 0 + 1 + 2 demands, and the count raises no second
  // error.
  const ErrorCase cases[] = {
      {"/N before a number, toggle", "BTN W1 /T /N 10 a /T b",
       "ERROR at line 1: A Character Must Follow a /N Command"},
      {"/N before a number, three parts", "BTN W1 /U /N 10 a /M b /D c",
       "ERROR at line 1: A Character Must Follow a /N Command"},
      {"a 57th key in THR", "GAME 2 20\nBTN W1 " + keys + "\nTHR 0 1 U\nEOF",
       "ERROR at line 3: More Than 56 Different Keys Used"},
      {"a 57th key in a toggle", "BTN W1 " + keys + "\nBTN W2 /T U\na /T b",
       "ERROR at line 2: More Than 56 Different Keys Used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = Compile(c.source);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.text, c.text);
  }
}

// Without an early stop the row is what ends a string fed without end: every key takes its
// item, a refused one and /N included.
TEST(ThrottleStatements, MacrosThatNameThemselvesAfterFiftySixKeysEndWithTheRow) {
  const std::string full = "ERROR at line 3: More Than 129 Items in One Definition";
  // The source member stays empty here: the cases share the text compiled in the loop and differ
  // in their macro file alone. The first row uses up all 56 keys, so U is refused while a is still
  // accepted.
  const ErrorCase cases[] = {
      {"a known key", "", full, {{"loop.mdf", "XX=a XX"}}},
      {"a refused key", "", full, {{"loop.mdf", "XX=U XX"}}},
      {"/N before itself", "", full, {{"loop.mdf", "XX=/N XX"}}},
      {"/N before a number", "", full, {{"loop.mdf", "XX=/N 10 XX"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompileOptions o;
    o.files = c.files;
    const auto r = Compile("BTN W1 " + FiftySixKeys() + "\nMDEF LOOP\nBTN W2 XX", o);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(ThrottleStatements, OnlyTheLastReportOfAStatementIsKept) {
  // The THR string is not a key, and then the count is wrong too.
  const auto r = Compile("GAME 1 20\nTHR 2 3 GAME 0 20");
  // Game type 1 wants six keys after the two counts and none was given, so the count check reports
  // last and its message stays.
  EXPECT_EQ(r.text, "ERROR at line 2: Error In Throttle Control Characters");
  // A bad game type does not stop the rate from being read.
  EXPECT_EQ(Compile("GAME 7 X").text, "ERROR at line 1: Invalid Rate Parameter");
}

// The control is the number of the row in the image, and the bytes are the whole row, headers and
// flags included.
struct RowCase {
  std::string source;
  int control;
  std::vector<std::uint8_t> row;
};

TEST(ThrottleStatements, DefinitionsGiveTheirRows) {
  // Key offsets count from 8 in order of first use: a 8, b 9, c 10 (0x0A).
  const RowCase cases[] = {
      {"BTN W1 a", 11, {0x08}},
      {"BTN 1 a", 11, {0x08}},
      {"BTN 2 a", 12, {0x08}},
      {"BTN 3 a", 13, {0x08}},
      {"BTN 4 a", 7, {0x08}},
      {"BTN 5 a", 9, {0x08}},
      {"BTN 6 a", 8, {0x08}},
      {"RKR REV a", 14, {0x08}},
      {"RKR BRK a", 15, {0x08}},
      {"RKR SD a", 16, {0x08}},
      {"RKR SU a", 17, {0x08}},
      {"BTN W1 a b c", 11, {0x48, 0x49, 0x0A}},
      {"BTN W1 a /R a", 11, {0xC8, 0x08}},
      {"BTN W1 /P a b /R c", 11, {0x48, 0xC9, 0x0A}},
      {"BTN W1 /N a", 11, {0x47, 0x08}},
      {"BTN W1 /T a /T b", 11, {0x03, 0x88, 0x09}},
      {"BTN W1 /T a /R b /T c", 11, {0x03, 0xC8, 0x89, 0x0A}},
      {"BTN W1 /U a /M b /D c", 11, {0x02, 0x88, 0x89, 0x0A}},
      {"BTN W1 /U /T a /T b /M c /D /T a /T b",
       11,
       {0x02, 0x03, 0x88, 0x89, 0x8A, 0x03, 0x88, 0x09}},
      {"BTN UP a", 6, {0x47, 0x08}},
      {"BTN UP a b", 6, {0x48, 0x09}},
      {"BTN DN a /R b", 10, {0x47, 0xC8, 0x09}},
      {"BTN DN /N a", 10, {0x47, 0x08}},
      {"BTN HM a b", 1, {0x06, 0x48, 0x09}},
      {"BTN HU a", 2, {0x08}},
      {"BTN HL /T a /T b", 5, {0x03, 0x88, 0x09}},
      {"BTN TG\n  a\n  b", 17, {0x48, 0x09}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto r = Compile(c.source);
    ASSERT_FALSE(r.error) << r.text;
    ASSERT_TRUE(r.read.layout) << r.read.error;
    const formats::ImageRow* row = r.layout().Row(c.control);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bytes, c.row);
    // A definition that also reached another control's row would pass the check above, so the
    // other rows must be empty.
    for (const auto& other : r.layout().controlRows) {
      if (other.control == c.control) continue;
      EXPECT_FALSE(other.Programmed()) << other.control;
    }
  }
}

TEST(ThrottleStatements, AFullUpRowKeepsEveryItemWhenTheSlashNGoesInFront) {
  CompileOptions o;
  o.throttleImageLast = 252;
  // The a and 127 times b make 128 items, and the inserted /N brings the row to exactly 129, the
  // most it may hold.
  const auto r = Compile("BTN UP a /R\n" + Repeat("b\n", 127), o);
  ASSERT_TRUE(r.read.layout) << r.text << r.read.error;
  std::vector<std::uint8_t> row = {0x47, 0xC8};
  // With the two bytes above and the last one below, which has no flag, this makes 129.
  for (int i = 0; i < 126; ++i) row.push_back(0x49);
  row.push_back(0x09);
  EXPECT_EQ(r.layout().Row(6)->bytes, row);
}

TEST(ThrottleStatements, ModifiersChooseTheKeyGroup) {
  struct Case {
    const char* source;
    std::array<int, 8> ends;
    std::vector<std::uint8_t> row;
  };
  // The group number adds 1 for SHF, 2 for CTL and 4 for ALT, and ends holds the offset just past
  // each group, counting from 8. An empty group repeats the end before it. Offsets follow the
  // groups, not the order of use: in "SHF a a" the plain a gets 8 and the shifted one 9, so the
  // row starts with 0x49. CTL ALT DEL falls into group 6, where the end first rises to 9.
  const Case cases[] = {
      // "A" is SHF with A: the same scan code, stored again in group 1.
      {"BTN W1 a A", {9, 10, 10, 10, 10, 10, 10, 10}, {0x48, 0x09}},
      {"BTN W1 SHF a a", {9, 10, 10, 10, 10, 10, 10, 10}, {0x49, 0x08}},
      {"BTN W1 CTL ALT DEL", {8, 8, 8, 8, 8, 8, 9, 9}, {0x08}},
      {"BTN W1 ALT a CTL a SHF CTL ALT a", {8, 8, 9, 9, 10, 10, 10, 11}, {0x49, 0x48, 0x0A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto r = Compile(c.source);
    ASSERT_TRUE(r.read.layout) << r.text << r.read.error;
    EXPECT_EQ(r.layout().groupEnds, c.ends);
    EXPECT_EQ(r.layout().Row(11)->bytes, c.row);
    // The cases press no keys but a and DEL, so a third code would mean that a modifier had been
    // stored as a key.
    for (const auto& codes : r.layout().groupCodes) {
      for (auto code : codes) EXPECT_TRUE(code == 0x1C || code == 0x71);
    }
  }
}

TEST(ThrottleStatements, GameRateAndRockersMakeTheModeByte) {
  // The upper six bits come from the rate and the lower two from the rockers. Rate 100 gives 120,
  // or 0x78; 189 gives 253, which loses its low bits and becomes 0xFC. Rates that would leave
  // these bits empty give 0x04. UB without /A adds 2, and LB or MB without /A adds 1, unless the
  // other of the two has /A. A later GAME replaces the rate of an earlier one.
  const std::pair<const char*, int> cases[] = {
      {"GAME 0 20", 0x04},
      {"GAME 0 19", 0x04},
      {"GAME 0 0", 0x04},
      {"GAME 0 22", 0x04},
      {"GAME 0 24", 0x04},
      {"GAME 0 100", 0x78},
      {"GAME 0 189", 0xFC},
      {"GAME 0 190", 0xFC},
      {"GAME 0 10943", 0xFC},
      {"GAME 0 32767", 0xFC},
      {"GAME 0 30\nGAME 0 100", 0x78},
      {"RKR SD a", 0x06},
      {"BTN SD /A a", 0x04},
      {"BTN LB a", 0x05},
      {"BTN MB a", 0x05},
      {"BTN LB a\nBTN MB /A b", 0x04},
      {"BTN UB a\nBTN LB b", 0x07},
      {"GAME 0 100\nBTN UB a\nBTN LB b", 0x7B},
  };
  for (const auto& [source, mode] : cases) {
    SCOPED_TRACE(source);
    const auto r = Compile(source);
    ASSERT_FALSE(r.error) << r.text;
    EXPECT_EQ(r.image[1], mode);
  }
}

TEST(ThrottleStatements, AStepCountOfExactly255IsLegal) {
  // Game type 1 takes six keys whatever the counts are; type 2 would want 510 here, far more than
  // a row holds.
  const auto r = Compile("GAME 1 20\nTHR 255 255 a b c d e f\nEOF");
  ASSERT_FALSE(r.error) << r.text;
  ASSERT_TRUE(r.read.layout) << r.read.error;
  EXPECT_EQ(r.layout().throttleSteps, 255);
  // Must be fatal, since the next lines index the row.
  ASSERT_GE(r.layout().thrRow.bytes.size(), 3u);
  EXPECT_EQ(r.layout().thrRow.bytes[1], 255);
  EXPECT_EQ(r.layout().thrRow.bytes[2], 255);
}

TEST(ThrottleStatements, HatUseAndGameType) {
  // Both the middle position and a direction count as hat use, while UP is a control of its own.
  EXPECT_TRUE(Compile("BTN HM a").hatUsed);
  EXPECT_TRUE(Compile("BTN HD a").hatUsed);
  EXPECT_FALSE(Compile("BTN UP a").hatUsed);
  EXPECT_EQ(Compile("GAME 2 20\nTHR 1 1 a b").gameType, 2);
}

TEST(ThrottleStatements, ThrRowsHoldCountsAndOffsetsWithoutFlags) {
  struct Case {
    std::string source;
    std::vector<std::uint8_t> thr;
  };
  // An empty row marks the case that must fail: with counts 0 and 0 even the single key x is too
  // many.
  const Case cases[] = {
      {"GAME 1 20\nTHR 2 3 a b c d e f", {0x04, 2, 3, 8, 9, 10, 11, 12, 13}},
      {"GAME 2 20\nTHR 3 2 a b c d e", {0x05, 3, 2, 8, 9, 10, 11, 12}},
      // A release part and a /N count like the other keys.
      {"GAME 2 20\nTHR 2 2 a b /R /N c", {0x05, 2, 2, 8, 9, 7, 10}},
      {"GAME 2 20\nTHR 0 0 x", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto r = Compile(c.source);
    // Has to be handled before the layout is asserted, as this case gives an error instead of an
    // image.
    if (c.thr.empty()) {
      EXPECT_EQ(r.text, "ERROR at line 2: Error In Throttle Control Characters");
      continue;
    }
    ASSERT_TRUE(r.read.layout) << r.text << r.read.error;
    EXPECT_EQ(r.layout().thrRow.bytes, c.thr);
  }
}

TEST(ThrottleStatements, MacroFilesComeFromTheSourceDirectory) {
  CompileOptions o;
  o.sourceName = "GAMES/MAIN.ADV";
  // The letter case of the names differs between statements, options and files on purpose: each
  // must still be found. The MDEF names carry no directory, so they have to be looked up beside
  // the source.
  o.files = {{"games/main.adv", "MDEF jet1\nBTN W1 FIRE\nMDEF JET2\nBTN W2 FIRE SECOND"},
             {"games/Jet1.mdf", "REM the gun\nFIRE = SHF a  b\n"},
             {"games/JET2.MDF", "FIRE=c\nSECOND=d"}};
  const auto r = Compile("", o);
  ASSERT_TRUE(r.read.layout) << r.text << r.read.error;
  // FIRE keeps its first meaning; SECOND, defined later, is found.
  // Group 0 holds b (8) and d (9), group 1 the shifted a (10).
  EXPECT_EQ(r.layout().Row(11)->bytes, (std::vector<std::uint8_t>{0x4A, 0x08}));
  EXPECT_EQ(r.layout().Row(12)->bytes, (std::vector<std::uint8_t>{0x4A, 0x48, 0x09}));
  // Just the codes of b and d are in group 0: the c that the second file gives to FIRE was never
  // used as a key.
  EXPECT_EQ(r.layout().groupCodes[0], (std::vector<std::uint8_t>{0x32, 0x23}));
  EXPECT_EQ(r.layout().groupCodes[1], (std::vector<std::uint8_t>{0x1C}));
}

TEST(ThrottleStatements, AKeyPressedWhileCompilingEndsAfterTheStatement) {
  CompileOptions o;
  // The key is waiting from the start, but the loop asks for it after a statement, so the first
  // one is still compiled and the image stays readable.
  o.keyWaiting = true;
  const auto r = Compile("BTN W1 a\nBTN W2 b\nBTN W3 c", o);
  ASSERT_TRUE(r.read.layout) << r.text << r.read.error;
  EXPECT_TRUE(r.layout().Row(11)->Programmed());
  EXPECT_FALSE(r.layout().Row(12)->Programmed());
  EXPECT_FALSE(r.layout().Row(13)->Programmed());
}

TEST(ThrottleStatements, StatementsEndAtTheEofStatement) {
  // Had the third line been read, its first word would have raised the error for an unknown
  // statement.
  const auto r = Compile("BTN W1 a\nEOF\nTHIS IS NOT READ");
  EXPECT_FALSE(r.error) << r.text;
}

}  // namespace
}  // namespace throttle_compiler
