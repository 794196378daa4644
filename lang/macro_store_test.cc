#include "lang/macro_store.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"

namespace lang {
namespace {

std::string Runaway(const std::string& name) { return "runaway " + name; }

// Small limits, so the edges are a few lines away.
MacroRules TestRules(bool refusePast, bool cutFileName) {
  return {.slots = 4,
          .nameMax = 4,
          .textMax = 6,
          .extension = ".MAC",
          .brackets = Brackets::Mark,
          .directorySeparators = "\\/",
          .cutFileName = cutFileName,
          .fileNotFound = "no file",
          .textTooLong = "too long",
          .tableFull = "full",
          .invalidNameBefore = "bad <",
          .invalidNameAfter = ">",
          .expansion = {.perLine = 3, .refusePast = refusePast, .message = Runaway}};
}

struct Rig {
  explicit Rig(bool refusePast = true, bool cut = true) : rules(TestRules(refusePast, cut)) {}
  MacroRules rules;
  ErrorReporter reporter{ErrorReporter::Keep::Last};
  MacroStore store{rules, [](const std::string& n) { return n == "KEY"; }};
  void Define(const std::string& line) { store.DefineMacro(line, reporter); }
  std::string Find(const std::string& w) {
    const std::string* t = store.FindMacro(w);
    return t ? *t : "<none>";
  }
};

TEST(MacroStore, DefinitionsAndTheirChecks) {
  Rig r;
  r.Define("noequals");
  r.Define("ab=");
  EXPECT_EQ(r.store.MacroCursor(), 0);
  r.Define(" abcdef = x y ");  // the name cut to 4
  r.Define("ABCD=later");      // the earlier definition stays the one found
  EXPECT_EQ(r.Find("abcd"), "x y");
  EXPECT_EQ(r.store.MacroCursor(), 2);
  EXPECT_FALSE(r.reporter.ErrorFlag());

  r.Define("key=z");
  EXPECT_EQ(r.reporter.Text(), "ERROR: bad <KEY>");
  EXPECT_EQ(r.store.At(2).name, "");
  EXPECT_EQ(r.Find("KEY"), "<none>");
  r.Define("LONG=1234567");
  EXPECT_EQ(r.reporter.Text(), "ERROR: too long");
  EXPECT_EQ(r.Find("LONG"), "<none>");  // above MacroTop
  EXPECT_EQ(r.store.MacroCursor(), 2);

  r.Define("C=3");
  EXPECT_EQ(r.reporter.Text(), "ERROR: too long");
  r.Define("D=4");  // the fourth slot is the last: stored, and the table is full
  EXPECT_EQ(r.reporter.Text(), "ERROR: full");
  EXPECT_EQ(r.store.MacroCursor(), 3);
  EXPECT_EQ(r.Find("d"), "4");
  r.Define("E=5");  // overwrites the last slot: D is gone, E found there
  EXPECT_EQ(r.Find("D"), "<none>");
  EXPECT_EQ(r.Find("E"), "5");
}

TEST(MacroStore, FilesComeFromTheSourceDirectoryWithTheExtension) {
  test_support::ScratchDir dir("macro_store");
  std::filesystem::create_directory(dir.Path("games"));
  dir.Write("games/Plane.mac", "REM x\nAB=(a\n");
  Rig r;
  r.store.ReadMacroFile(" plane ", "GAMES\\JET.SRC", dir.path(), r.reporter);
  EXPECT_FALSE(r.reporter.ErrorFlag());
  EXPECT_EQ(r.Find("AB"), "@( a");
  r.store.ReadMacroFile("plane", "JET.SRC", dir.path(), r.reporter);
  EXPECT_EQ(r.reporter.Text(), "ERROR: no file");
  EXPECT_EQ(SourceDirectory("C:JET.SRC", "\\/"), "");
  EXPECT_EQ(SourceDirectory("C:JET.SRC", "\\/:"), "C:");
}

TEST(MacroStore, ALongFileNameIsCutAt255OnlyWhereTheRulesSaySo) {
  test_support::ScratchDir dir("macro_store");
  const std::string sub(240, 'D');
  std::filesystem::create_directory(dir.Path(sub));
  // sub + "\\PLANEPLANE12.MAC" is 257 characters: cut, the extension loses its last two.
  dir.Write(sub + "/PLANEPLANE12.M", "AB=cut\n");
  dir.Write(sub + "/PLANEPLANE12.MAC", "AB=whole\n");
  for (const bool cut : {true, false}) {
    Rig r(true, cut);
    r.store.ReadMacroFile("PLANEPLANE12", sub + "\\JET.SRC", dir.path(), r.reporter);
    EXPECT_EQ(r.Find("AB"), cut ? "cut" : "whole");
  }
}

// The name table against a scan of the slots in order, over definitions that fill the table,
// redefine names, overwrite the last slot again and again, refuse names and texts, and clear it.
TEST(MacroStore, EveryLookupFindsWhatAScanOfTheSlotsFinds) {
  std::mt19937 random(20);
  std::vector<std::string> pool;
  for (int i = 0; i < 60; ++i)
    pool.push_back(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i / 26));
  pool.push_back("KEY");  // refused
  for (const int slots : {4, 40, 90}) {
    MacroRules rules = TestRules(true, true);
    rules.slots = slots;
    ErrorReporter reporter{ErrorReporter::Keep::Last};
    MacroStore store{rules, [](const std::string& n) { return n == "KEY"; }};
    for (int round = 0; round < 300; ++round) {
      if (random() % 4 == 0) store.ClearMacroStore();
      const int defines = static_cast<int>(random() % (2 * static_cast<unsigned>(slots)));
      for (int d = 0; d < defines; ++d) {
        const std::string& name = pool[random() % pool.size()];
        const bool tooLong = random() % 8 == 0;
        store.DefineMacro(" " + name + " =" + (tooLong ? "1234567" : "x"), reporter);
        for (const std::string& word : pool) {
          const MacroStore::Slot* found = store.FindMacroSlot(word);
          ASSERT_EQ(found, store.ScanMacroSlotsUpper(word))
              << word << " slots " << slots << " round " << round << " define " << d;
        }
      }
    }
  }
}

TEST(MacroStore, TheExpansionGuardCountsPerLine) {
  struct Case {
    bool refusePast;
    std::vector<bool> allowed;  // expansions 1..5 on one line
    int reportedAt;             // 1-based, 0 for none
  } cases[] = {
      {true, {true, true, true, false, false}, 4},
      {false, {true, true, true, true, true}, 3},
  };
  for (const auto& c : cases) {
    Rig r(c.refusePast);
    ExpansionGuard guard(r.rules.expansion);
    for (int i = 1; i <= 5; ++i) {
      const bool allowed = c.allowed[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(guard.Allow(7, "Loop", r.reporter), allowed) << i;
      EXPECT_EQ(r.reporter.ErrorFlag(), i >= c.reportedAt) << i;
    }
    EXPECT_EQ(r.reporter.Text(), "ERROR: runaway Loop");
    EXPECT_TRUE(guard.Allow(8, "Loop", r.reporter));  // a new line starts the count again
    guard.Reset();
    EXPECT_TRUE(guard.Allow(8, "Loop", r.reporter));
  }
}

}  // namespace
}  // namespace lang
