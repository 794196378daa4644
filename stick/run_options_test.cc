/*
 * Checks the parameter rules and the DOS name split against tables of cases. The RunOptions cases
 * go through the command-line parser first, so their results depend on parser and ParseRunOptions
 * together, while the second test calls SplitDosName directly.
 */
#include "stick/run_options.h"

#include "platform/command_line.h"
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace stick {
namespace {

// The program name goes in front because the parser takes an argv. Only the positional parameters
// come back, so in the `--link=sim` case Q moves up to parameter 2.
std::vector<std::string> Line(std::vector<const char*> args) {
  args.insert(args.begin(), "k7rload");
  return platform::ParseCommandLine(static_cast<int>(args.size()), args.data(), {}).positional;
}

// The two BIOS flags part ways in both directions: "X" then "1" sets both, "Q" alone sets only the
// throttle's, and an empty parameter 2 before "1" sets only the stick's.
TEST(RunOptions, NameAndOptions) {
  struct Case {
    std::vector<const char*> args;
    std::string source;
    bool quiet, bios, throttleBios;
  } cases[] = {
      {{"JET1"}, "JET1.K7R", false, false, false},
      {{"JET1."}, "JET1.", false, false, false},
      {{"jet1.k7r"}, "JET1.K7R", false, false, false},
      {{"games\\jet1"}, "GAMES\\JET1.K7R", false, false, false},
      // A dot in a directory is no extension.
      {{"../jet1"}, "../JET1.K7R", false, false, false},
      {{"/tmp/v1.2/jet1"}, "/TMP/V1.2/JET1.K7R", false, false, false},
      {{"c:games.old\\jet1.k"}, "C:GAMES.OLD\\JET1.K", false, false, false},
      {{"JET1", "q"}, "JET1.K7R", true, false, true},
      {{"JET1", "Q", "1"}, "JET1.K7R", true, true, true},
      {{"JET1", "1", "Q"}, "JET1.K7R", true, true, true},
      {{"JET1", "Q1"}, "JET1.K7R", false, false, true},
      {{"JET1", "/Q"}, "JET1.K7R", false, false, true},
      {{"JET1", "X", "1"}, "JET1.K7R", false, true, true},
      {{"JET1", "", "1"}, "JET1.K7R", false, true, false},  // an empty parameter 2 is none
      {{"JET1", "--link=sim", "Q"}, "JET1.K7R", true, false, true},
      {{}, "", false, false, false},
  };
  for (const auto& c : cases) {
    const RunOptions o = ParseRunOptions(Line(c.args));
    // The case without arguments has no args[0] to name it by.
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(o.SourceName, c.source) << what;
    EXPECT_EQ(o.QuietRun, c.quiet) << what << " " << c.args.size();
    EXPECT_EQ(o.UseBiosLeds, c.bios) << what << " " << c.args.size();
    EXPECT_EQ(o.ThrottleUsesBiosLeds, c.throttleBios) << what << " " << c.args.size();
  }
}

// The last dot starts the extension and the directory keeps its separator. Name and extension are
// cut to 8 and 3 characters, so LONGFLIGHT.K7RX gives LONGFLIG and .K7R.
TEST(RunOptions, SplitNameCutsAsDosDid) {
  struct Case {
    std::string source, dir, name, ext;
  } cases[] = {
      {"JET1.K7R", "", "JET1", ".K7R"},
      {"C:\\GAMES\\JET1.K7R", "C:\\GAMES\\", "JET1", ".K7R"},
      {"GAMES/LONGFLIGHT.K7RX", "GAMES/", "LONGFLIG", ".K7R"},
      {"JET1.", "", "JET1", "."},
      {"A.B.C", "", "A.B", ".C"},
  };
  for (const auto& c : cases) {
    const platform::DosNameParts s = platform::SplitDosName(c.source);
    EXPECT_EQ(s.dir, c.dir) << c.source;
    EXPECT_EQ(s.base, c.name) << c.source;
    EXPECT_EQ(s.ext, c.ext) << c.source;
  }
}

}  // namespace
}  // namespace stick
