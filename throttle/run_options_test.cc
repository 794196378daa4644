/*
 * Runs parameter lists through platform::ParseCommandLine and then ParseRunOptions, so the
 * expectations cover both steps together. Each row gives the parameters without the program name
 * and the three option fields they must produce.
 */
#include "throttle/run_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/command_line.h"

namespace throttle {
namespace {

std::vector<std::string> Line(std::vector<const char*> args) {
  // Fills argv[0], so the rows list parameters alone.
  args.insert(args.begin(), "svqload");
  return platform::ParseCommandLine(static_cast<int>(args.size()), args.data(), {}).positional;
}

TEST(RunOptions, NameAndOptions) {
  struct Case {
    std::vector<const char*> args;
    std::string source;
    bool noSource, bios;
  } cases[] = {
      {{"JET1"}, "JET1.ADV", false, false},
      {{"JET1."}, "JET1.", false, false},
      {{"jet1.adv"}, "JET1.ADV", false, false},
      {{"games\\f16\\jet1"}, "GAMES\\F16\\JET1.ADV", false, false},
      {{"jet1.txt"}, "JET1.TXT", false, false},
      {{"../jet1"}, "../JET1.ADV", false, false},  // a dot in a directory is no extension
      {{"JET1", "X"}, "JET1.ADV", false, true},
      {{"JET1", "1"}, "JET1.ADV", false, true},
      {{"JET1", ""}, "JET1.ADV", false, false},  // an empty parameter 2 is none
      {{"JET1", "", "X"}, "JET1.ADV", false, false},
      {{}, ".ADV", true, false},
      {{"", "X"}, ".ADV", true, true},
  };
  for (const auto& c : cases) {
    const RunOptions o = ParseRunOptions(Line(c.args));
    // A row without parameters has no args[0] to read.
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(o.SourceName, c.source) << what;
    // The count helps tell apart rows with the same first parameter: JET1 alone prints 1, JET1
    // with X prints 2.
    EXPECT_EQ(o.NoSourceGiven, c.noSource) << what << " " << c.args.size();
    EXPECT_EQ(o.UseBiosLeds, c.bios) << what << " " << c.args.size();
  }
}

}  // namespace
}  // namespace throttle
