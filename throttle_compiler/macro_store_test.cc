/*
 * Checks the store's rules through its public calls: which names are refused, how names and texts
 * are limited, how many definitions fit and which of two equal names is found. Each definition
 * goes through a rig that pairs a store with its own reporter, so the tests can compare the
 * message, the cursor and the slots.
 */
#include "throttle_compiler/macro_store.h"

#include <gtest/gtest.h>

#include "platform/short_string.h"

namespace throttle_compiler {
namespace {

struct StoreRig {
  lang::ErrorReporter reporter{lang::ErrorReporter::Keep::Last};
  MacroStore store;
  void Define(const std::string& line) { store.DefineMacro(line, reporter); }
};

TEST(ThrottleMacroStore, NamesFoundInTheKeywordTableAreInvalid) {
  // Part of a keyword is enough for a refusal, as GAM is of GAME.
  for (const char* name : {"ME", "GAM", "W1", "HM/", "H", "/T", "game"}) {
    SCOPED_TRACE(name);
    StoreRig rig;
    rig.Define(std::string(name) + "=a b");
    EXPECT_EQ(rig.reporter.Text(),
              "ERROR: Macro Name '" + platform::UpperCase(name) + "' Is Invalid");
    // A refused definition takes no slot: the cursor stays at 0 and slot 0 stays blank.
    EXPECT_EQ(rig.store.MacroCursor(), 0);
    EXPECT_EQ(rig.store.At(0).name, "");
    EXPECT_EQ(rig.store.At(0).text, "");
  }
  for (const char* name : {"FIRE", "GUN2", "/N"}) {
    SCOPED_TRACE(name);
    StoreRig rig;
    rig.Define(std::string(name) + "=a b");
    EXPECT_FALSE(rig.reporter.ErrorFlag());
    ASSERT_NE(rig.store.FindMacro(name), nullptr);
    EXPECT_EQ(*rig.store.FindMacro(name), "a b");
  }
}

TEST(ThrottleMacroStore, LinesWithoutATextAreIgnored) {
  StoreRig rig;
  rig.Define("NOEQUALS");
  rig.Define("NAME=");
  EXPECT_EQ(rig.store.MacroCursor(), 0);
  // Only the text is required; an empty name still takes a slot.
  rig.Define("=TEXT");
  EXPECT_EQ(rig.store.MacroCursor(), 1);
  EXPECT_EQ(rig.store.At(0).text, "TEXT");
  EXPECT_FALSE(rig.reporter.ErrorFlag());
}

TEST(ThrottleMacroStore, NamesAreCutAndTextsLimited) {
  StoreRig rig;
  // The name has 18 characters once trimmed and loses its last two; the text keeps its case.
  rig.Define(" longnamelongname12 = keep Case ");
  EXPECT_EQ(rig.store.At(0).name, "LONGNAMELONGNAME");
  EXPECT_EQ(*rig.store.FindMacro("longnamelongname"), "keep Case");

  rig.Define("EIGHTY=" + std::string(80, 'x'));
  EXPECT_FALSE(rig.reporter.ErrorFlag());
  rig.Define("EIGHTYONE=" + std::string(81, 'x'));
  EXPECT_EQ(rig.reporter.Text(), "ERROR: Macro Definition Exceed 80 Characters");
  EXPECT_EQ(rig.store.MacroCursor(), 2);
  EXPECT_EQ(rig.store.FindMacro("EIGHTYONE"), nullptr);
}

TEST(ThrottleMacroStore, FourHundredFitTheFourHundredAndFirstIsReported) {
  StoreRig rig;
  // M0 to M399 fill slots 0 to 399. The next definition finds the cursor at 400 and is refused,
  // although kLastSlot is 400.
  for (int i = 0; i < 400; ++i) rig.Define("M" + std::to_string(i) + "=t" + std::to_string(i));
  EXPECT_FALSE(rig.reporter.ErrorFlag());
  EXPECT_EQ(rig.store.MacroCursor(), 400);
  EXPECT_EQ(*rig.store.FindMacro("M0"), "t0");
  EXPECT_EQ(*rig.store.FindMacro("M399"), "t399");
  rig.Define("LAST=x");
  EXPECT_EQ(rig.reporter.Text(), "ERROR: Macro Definition Table Full");
  EXPECT_EQ(rig.store.MacroCursor(), 400);
}

TEST(ThrottleMacroStore, TheEarlierOfTwoEqualNamesWins) {
  StoreRig rig;
  rig.Define("FIRE=a");
  EXPECT_NE(rig.store.FindMacro("FIRE"), nullptr);  // lookups do not move the cursor
  rig.Define("OTHER=b");
  // The repeated name does not overwrite slot 0 but takes slot 2, where lookups by name do not
  // reach it.
  rig.Define("fire=c");
  EXPECT_EQ(rig.store.MacroCursor(), 3);
  EXPECT_EQ(*rig.store.FindMacro("Fire"), "a");
  EXPECT_EQ(rig.store.At(2).text, "c");
}

TEST(ThrottleMacroStore, SourceDirectoryKeepsItsSeparator) {
  EXPECT_EQ(SourceDirectory("C:\\GAMES\\MAIN.ADV"), "C:\\GAMES\\");
  EXPECT_EQ(SourceDirectory("GAMES/SUB/MAIN.ADV"), "GAMES/SUB/");
  EXPECT_EQ(SourceDirectory("MAIN.ADV"), "");
}

}  // namespace
}  // namespace throttle_compiler
