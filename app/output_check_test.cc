/*
 * Runs CheckOutputs on command lines parsed by ReadSettings, against a scratch directory holding
 * sources, macro files, a configuration file, a record file, links and FIFOs. Each case gives the
 * expected status and a part of the refusal line. Nothing is compiled or sent, so the files must
 * be unchanged after the last case.
 */
#include "app/output_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/tool_options.h"
#include "testing/scratch_dir.h"

namespace app {
namespace {

class OutputCheckTest : public ::testing::Test {
 protected:
  // The sources share the name JET1 so that one argument serves both tools, and each has a macro
  // file with its own tool's extension beside it. The record file is in small letters while the
  // cases name it in capitals, so it is found only when case is ignored.
  void SetUp() override {
    dir_.Write("JET1.K7R", "MDEF FLIGHT\n");
    dir_.Write("FLIGHT.M7R", "FIRE=a\n");
    dir_.Write("JET1.ADV", "MDEF RADIO\n");
    dir_.Write("RADIO.MDF", "CALL=a\n");
    dir_.Write("CV.CFG", "DLBEEP=0\n");
    dir_.Write("k7rload.dat", "JET1.K7R\r\n1\r\n");
    // This directory must exist before the links are made in it, and the "sub/../cv.cfg" case
    // needs it to reach the parent by another spelling.
    std::filesystem::create_directory(dir_ / "sub");
    // Neither link shares a name or a directory with its target, so only the inode can give it
    // away.
    ASSERT_EQ(::link((dir_ / "JET1.K7R").c_str(), (dir_ / "sub/hard.bin").c_str()), 0);
    ASSERT_EQ(::symlink((dir_ / "FLIGHT.M7R").c_str(), (dir_ / "sub/soft.bin").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    // Only the stick tool derives this name from --sim-trace=TRACE. The same argument is therefore
    // refused for the stick and accepted for the throttle.
    ASSERT_EQ(::mkfifo((dir_ / "TRACE.throttle").c_str(), 0644), 0);
  }

  // The refusal for `args` (without the program), or status 0 and no line.
  OutputRefusal Check(platform::Tool tool, std::vector<std::string> args) {
    const auto& description =
        tool == platform::Tool::Stick ? StickDescription() : ThrottleDescription();
    // ReadSettings expects the program's name first, so a placeholder fills that slot. The other
    // pointers refer to strings in args, which lives until Check returns.
    std::vector<const char*> argv{"tool"};
    for (const auto& a : args) argv.push_back(a.c_str());
    const ToolSettings settings =
        ReadSettings(description, static_cast<int>(argv.size()), argv.data());
    // The directory is passed explicitly because the sources are named without one and the test
    // does not change its current directory. The program name is "k7rload" for either tool, which
    // lets one prefix check serve all refusals.
    return CheckOutputs("k7rload", tool, settings, dir_.path()).value_or(OutputRefusal{"", 0});
  }

  test_support::ScratchDir dir_{"output_check_test"};
};

TEST_F(OutputCheckTest, NothingTheRunReadsAndNothingButAFileIsAnOutput) {
  const auto stick = platform::Tool::Stick, throttle = platform::Tool::Throttle;
  const std::string d = dir_.path();
  // Some refused names do not exist: OTHER.M7R is refused because any name with the macro
  // extension beside the source counts, and jet1.k7r because it matches the source once
  // upper-cased. FLIGHT.M7R and the links exist and are caught as they stand.
  struct Case {
    platform::Tool tool;
    std::vector<std::string> args;
    int status;
    std::string says;  // a part of the line
  } cases[] = {
      {stick, {"--compile", "jet1", "--output=" + d + "/JET1.K7R"}, 2, "the source file"},
      {stick, {"--compile", "jet1", "--output=" + d + "/jet1.k7r"}, 2, "the source file"},
      {stick, {"--compile", "jet1", "--output=" + d + "/sub/hard.bin"}, 2, "the source file"},
      {stick, {"--compile", "jet1", "--listing=" + d + "/FLIGHT.M7R"}, 2, "a macro file"},
      {stick, {"--compile", "jet1", "--listing=" + d + "/OTHER.M7R"}, 2, "a macro file"},
      {stick, {"--compile", "jet1", "--output=" + d + "/sub/soft.bin"}, 2, "a macro file"},
      {stick, {"--compile", "jet1", "--output=" + d + "/sub/../cv.cfg"}, 2, "CV.CFG"},
      {stick, {"--compile", "jet1", "--output=" + d + "/K7RLOAD.DAT"}, 2, "record file K7RLOAD"},
      {stick, {"--compile", "jet1", "--output=" + d + "/SVQLOAD.DAT"}, 2, "record file SVQLOAD"},
      {stick, {"--compile", "jet1", "--output=" + d + "/K7RLOAD.DAT.lock"}, 2, "lock of K7RLOAD"},
      {stick, {"--compile", "jet1", "--output=" + d + "/fifo"}, 2, "fifo: is not a regular file"},
      {stick, {"--compile", "jet1", "--listing=" + d}, 2, ": is a directory"},
      {stick, {"--compile", "jet1", "--output=/dev/full"}, 2, "is not a regular file"},
      {stick, {"--compile", "jet1", "--output=/dev/null"}, 0, ""},
      {stick, {"--compile", "jet1", "--output=/dev/stdout"}, 0, ""},
      {stick, {"--compile", "jet1", "--output=" + d + "/OUT.BIN", "--listing"}, 0, ""},
      // A compile tells a missing directory after compiling, as it always has.
      {stick, {"--compile", "jet1", "--output=" + d + "/nodir/OUT.BIN"}, 0, ""},
      {stick, {"--card", "jet1", "--output=" + d + "/JET1.K7R"}, 2, "the source file"},
      {throttle, {"--compile", "jet1", "--output=" + d + "/JET1.ADV"}, 2, "the source file"},
      {throttle, {"--compile", "jet1", "--output=" + d + "/radio.mdf"}, 2, "a macro file"},
      {throttle, {"--compile", "jet1", "--output=" + d + "/FLIGHT.BIN"}, 0, ""},
      // A run's files, refused before its screens; its throttle setup writes FILE.throttle.
      {stick, {"jet1", "--link=sim", "--sim-out=" + d + "/fifo"}, 2, "--sim-out="},
      {stick, {"jet1", "--link=sim", "--sim-trace=" + d + "/jet1.k7r"}, 2, "the source file"},
      {stick, {"jet1", "--link=sim", "--sim-trace=" + d + "/TRACE"}, 2, "TRACE.throttle: is not"},
      {throttle, {"jet1", "--link=sim", "--sim-trace=" + d + "/TRACE"}, 0, ""},
      {stick,
       {"jet1", "--link=sim", "--sim-trace=" + d + "/nodir/t"},
       3,
       "Path Not Found (3): No such directory"},
      // Without the simulated link nothing writes them.
      {stick, {"jet1", "--sim-out=" + d + "/fifo"}, 0, ""},
  };
  for (const auto& c : cases) {
    const OutputRefusal r = Check(c.tool, c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.line;
    // An accepted output has an empty expected part, which is found in any string, so the status
    // alone decides those cases.
    EXPECT_NE(r.line.find(c.says), std::string::npos) << r.line;
    if (c.status != 0) {
      EXPECT_EQ(r.line.rfind("k7rload: ", 0), 0u) << r.line;
    }
  }
  // The refused targets must still be what they were: the FIFO not replaced by a regular file, the
  // source with its first contents.
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir_.Read("JET1.K7R"), "MDEF FLIGHT\n");
}

}  // namespace
}  // namespace app
