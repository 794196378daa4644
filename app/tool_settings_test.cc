/*
 * Checks how command-line arguments become the settings of a tool: the mode, the parameters, the
 * link options and the compile options. Each test passes a tool description and an argument list
 * through Read, which builds an argc/argv pair and calls ReadSettings. Accepted lines are judged
 * by the fields of the result, refused ones by the exact text of the platform::UsageError. Because
 * those messages are compared whole, rewording one in the reader means changing it here too.
 */
#include "app/tool_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_dir.h"

namespace app {
namespace {

// Puts a program name in argv[0], so the arguments under test start at index 1. The pointers
// borrow from the strings in args, which therefore have to outlive the call.
ToolSettings Read(const ToolDescription& tool, const std::vector<std::string>& args) {
  std::vector<const char*> argv{"tool"};
  for (const auto& a : args) argv.push_back(a.c_str());
  return ReadSettings(tool, static_cast<int>(argv.size()), argv.data());
}

TEST(ToolSettings, EachOptionIsReadOnceIntoItsTypedSetting) {
  // Parameters and options are mixed on purpose: "X" stands between two options and must still end
  // up in params after "JET1". "--sim-answer" takes its value from the next argument, the others
  // take theirs after "=".
  const auto run =
      Read(ThrottleDescription(), {"JET1", "--link=evdev:/dev/input/event3", "X", "--sim-answer",
                                   "none", "--sim-leds=5", "--sim-out=R.BIN", "--sim-trace=T.TXT"});
  EXPECT_EQ(run.mode, kRunMode);
  EXPECT_EQ(run.params, (std::vector<std::string>{"JET1", "X"}));
  EXPECT_EQ(run.link.backend, "evdev");
  EXPECT_EQ(run.link.device, "/dev/input/event3");
  EXPECT_EQ(run.link.simAnswer, ledlink::LinkOptions::SimAnswer::None);
  EXPECT_EQ(run.link.simUserLeds, 5);
  EXPECT_EQ(run.link.simOut, "R.BIN");
  EXPECT_EQ(run.link.simTrace, "T.TXT");

  // With no options the backend is empty, and the simulator fields keep defaults that differ from
  // the values given above.
  const auto plain = Read(StickDescription(), {"JET1"});
  EXPECT_EQ(plain.link.backend, "");
  EXPECT_EQ(plain.link.simAnswer, ledlink::LinkOptions::SimAnswer::Enter);
  EXPECT_EQ(plain.link.simUserLeds, ledlink::kNumLock);
  EXPECT_FALSE(plain.compile.memory);

  // "--memory" takes "256" as its value, but "--listing" must not swallow the option after it. Its
  // setting becomes present with an empty text, while an output that was not given tests false.
  const auto compile = Read(ThrottleDescription(), {"--compile", "JET1", "--memory", "256",
                                                    "--listing", "--diagnostics=original"});
  EXPECT_EQ(compile.mode, kCompileMode);
  EXPECT_EQ(compile.compile.memory, 256);
  EXPECT_EQ(compile.compile.listing, "") << "--listing alone: to stdout";
  EXPECT_FALSE(compile.compile.output);
  EXPECT_EQ(compile.compile.diagnostics, DiagnosticStyle::Original);
  EXPECT_EQ(compile.params, std::vector<std::string>{"JET1"});

  // In dump mode the image name is the value of "--dump" itself, and "--memory" is also accepted
  // here.
  const auto dump = Read(ThrottleDescription(), {"--dump", "J.BIN", "--memory=128"});
  EXPECT_EQ(dump.mode, kDumpMode);
  EXPECT_EQ(dump.dumpImage, "J.BIN");
  EXPECT_EQ(dump.compile.memory, 128);
  EXPECT_EQ(Read(StickDescription(), {"--check", "JET1", "--diagnostics=original"}).mode,
            kCheckMode);
}

// One refused command line and the complete message expected for it.
struct Refused {
  std::vector<std::string> args;
  std::string line;
};

TEST(ToolSettings, ConflictsAndOptionsThatWouldDoNothingAreRefused) {
  // The file x really exists, so the two spellings of its path further down name one file on disk.
  const test_support::ScratchDir dir("settings");
  dir.Write("x", "");
  // Messages name the two options in the order given. When two outputs collide, the path is shown
  // as the later option spells it, hence the "/./x" in the expected text.
  const Refused cases[] = {
      // Two modes.
      {{"--compile", "JET1", "--dump", "j.bin"}, "--compile and --dump are two modes; give one"},
      {{"--check", "--dump=j.bin"}, "--check and --dump are two modes; give one"},
      // One option, two values.
      {{"--compile", "JET1", "--output=a", "--output=b"},
       "--output=a and --output=b both given; give --output once"},
      {{"JET1", "--link=evdev:X", "--link=sim"},
       "--link=evdev:X and --link=sim both given; give --link once"},
      {{"--compile", "JET1", "--listing", "--listing=L"},
       "--listing and --listing=L both given; give --listing once"},
      // Two outputs on one file, also under two spellings of its name.
      {{"--compile", "JET1", "--output=x", "--listing=x"},
       "--output and --listing both write x; give each its own file"},
      {{"--compile", "JET1", "--listing=" + dir.Path("x"), "--output=" + dir.Path(".") + "/./x"},
       "--listing and --output both write " + dir.Path(".") + "/./x; give each its own file"},
      {{"JET1", "--link=sim", "--sim-out=t", "--sim-trace=t"},
       "--sim-out and --sim-trace both write t; give each its own file"},
      // Options that do nothing in the mode given.
      {{"JET1", "--listing"}, "--listing does nothing in a download run; it goes with --compile"},
      {{"JET1", "--output=J.BIN"},
       "--output does nothing in a download run; it goes with --compile or --card"},
      {{"--dump", "J.BIN", "--output=K.BIN"},
       "--output does nothing with --dump; it goes with --compile or --card"},
      {{"--dump", "J.BIN", "--listing=L"},
       "--listing does nothing with --dump; it goes with --compile"},
      {{"--compile", "JET1", "--sim-out=R.BIN"},
       "--sim-out does nothing with --compile; it goes with a download run"},
      {{"--compile", "JET1", "--link=sim"},
       "--link does nothing with --compile; it goes with a download run"},
      {{"--check", "--sim-answer=none"},
       "--sim-answer does nothing with --check; it goes with a download run"},
      {{"--dump", "J.BIN", "--diagnostics=original"},
       "--diagnostics does nothing with --dump; it goes with --compile, --check or --card"},
  };
  for (const auto& c : cases) {
    try {
      Read(StickDescription(), c.args);
      // Reached when nothing was thrown. ADD_FAILURE does not leave the test, so the remaining
      // cases still run.
      ADD_FAILURE() << c.line << ": accepted";
    } catch (const platform::UsageError& e) {
      EXPECT_EQ(e.what(), c.line);
    }
  }
  // Kept apart from the table because the table runs with the stick description and this case uses
  // the throttle's.
  try {
    Read(ThrottleDescription(), {"JET1", "--memory=256"});
    ADD_FAILURE() << "--memory in a run accepted";
  } catch (const platform::UsageError& e) {
    EXPECT_STREQ(e.what(),
                 "--memory does nothing in a download run; it goes with --compile, --dump, --check "
                 "or --card");
  }
}

// The counterpart of the refusals: the same option twice with the same value is no conflict, nor
// is one mode named twice.
TEST(ToolSettings, RepeatsThatAgreeAndHelpWithAnythingAreTaken) {
  EXPECT_NO_THROW(Read(StickDescription(), {"--compile", "JET1", "--output=a", "--output=a"}));
  EXPECT_NO_THROW(Read(StickDescription(), {"--compile", "--compile", "JET1"}));
  EXPECT_NO_THROW(Read(StickDescription(), {"--compile", "JET1", "--output=a", "--listing=b"}));
  // --help and --version answer whatever else stands beside them.
  EXPECT_TRUE(Read(StickDescription(), {"--compile", "J", "--dump", "X", "--help"}).help);
  // "--listing" in a download run is refused on its own, as the table above shows; "--version"
  // beside it lifts that.
  EXPECT_TRUE(Read(StickDescription(), {"JET1", "--listing", "--version"}).version);
}

}  // namespace
}  // namespace app
