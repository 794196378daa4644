/*
 * Drives the simulated link on a test clock that jumps forward instead of sleeping, so the
 * expected times are exact to the microsecond. One test follows a prompt to its answer, two send
 * whole images and read back the files the link wrote, and one feeds raw LED states to the
 * decoder. The last opens links from parsed command lines. Each link is built on references to a
 * TestConsole's clock and keys, so the console is declared first and outlives it.
 */
#include "link/sim_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/tool_config.h"
#include "console/test_console.h"
#include "link/link_test_support.h"
#include "link/transfer.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;

TEST(SimKeys, AnswerArrivesHalfASecondAfterThePromptAndTerminalKeysStillCome) {
  for (int answer : {console::kEnter, console::kBackspace}) {
    console::TestConsole tc;
    SimOptions o;
    o.answer = answer;
    SimLink sim(tc.clock, tc.keys, o);
    console::KeySource& keys = sim.keys();
    // Due at 100 ms, before the answer at 500 ms: Read has to return the earlier key and move the
    // clock no further than that.
    tc.keys.TypeAt('x', 100'000);
    keys.ControllerAnswerAwaited();
    EXPECT_EQ(tc.keys.controllerAnswersAwaited, 1);
    EXPECT_FALSE(keys.Pending());
    EXPECT_EQ(keys.Read(), 'x');
    EXPECT_EQ(tc.clock.NowUs(), 100'000);
    // This deadline is 1 ms short of the answer, so the wait fails with the clock left on 499000;
    // the next wait, without a deadline, stops at 500000.
    EXPECT_FALSE(keys.WaitPendingUntil(499'000));
    EXPECT_EQ(tc.clock.NowUs(), 499'000);
    EXPECT_TRUE(keys.WaitPendingUntil(console::kForever));
    EXPECT_EQ(tc.clock.NowUs(), 500'000);
    EXPECT_EQ(keys.Read(), answer);
    EXPECT_FALSE(keys.Pending()) << "one press per prompt";
    EXPECT_FALSE(keys.WaitPendingUntil(console::kForever));
  }
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/link_test_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(SimLinkFiles, OutAndTraceOfBothControllersOfAStickToolRun) {
  TempDir dir;
  console::TestConsole tc;
  config::ToolConfig cfg;
  console::ConsoleHelpers helpers{tc.console, cfg};
  {
    SimOptions o;
    o.outFile = dir / "got.bin";
    o.traceFile = dir / "trace.txt";
    SimLink sim(tc.clock, tc.keys, o);
    auto stick = sim.NewChannel(Controller::Stick);
    auto throttle = sim.NewChannel(Controller::Throttle);
    throttle->UseBiosLeds = true;
    tc.clock.Advance(3'000'000);  // the instruction screens take their time
    TransferStickImage(*stick, helpers, testing::StickImageOf(98));
    TransferThrottleImage(*throttle, helpers, testing::ThrottleImageOf(124), 124);
  }
  EXPECT_EQ(ReadBytes(dir / "got.bin"), testing::StickImageOf(98));
  const auto t = testing::ThrottleImageOf(124);
  EXPECT_EQ(ReadBytes(dir / "got.bin.throttle"), std::vector<std::uint8_t>(t.begin(), t.begin() + 125));
  const auto stickTrace = ReadLines(dir / "trace.txt");
  ASSERT_EQ(stickTrace.size(), 4u * 99);
  EXPECT_EQ(stickTrace[0], "50000 kbc 7");
  EXPECT_EQ(stickTrace[3], "50000 kbc 1");
  const int checkState = FrameByte(testing::StickImageOf(98)[0])[0];
  EXPECT_EQ(stickTrace[4], "50000 kbc " + std::to_string(checkState));
  const auto throttleTrace = ReadLines(dir / "trace.txt.throttle");
  ASSERT_GE(throttleTrace.size(), 3u);
  // The BIOS pulse is traced: on at 0, off at 10 ms, and after the 50 ms wait the start byte
  // begins at 60000. Times count from the transfer, as the clock already stood past 3 s.
  EXPECT_EQ(throttleTrace[0], "0 bios 7");
  EXPECT_EQ(throttleTrace[1], "10000 bios 0");
  EXPECT_EQ(throttleTrace[2], "60000 bios 7");
}

TEST(SimLinkFiles, AFaultyImageIsNotWrittenAndTheTraceSaysWhy) {
  TempDir dir;
  console::TestConsole tc;
  config::ToolConfig cfg;
  console::ConsoleHelpers helpers{tc.console, cfg};
  SimOptions o;
  o.outFile = dir / "got.bin";
  o.traceFile = dir / "trace.txt";
  SimLink sim(tc.clock, tc.keys, o);
  auto throttle = sim.NewChannel(Controller::Throttle);
  auto image = testing::ThrottleImageOf(124);
  // One flipped bit leaves the LED phases intact, so only the check over the image's contents can
  // catch it.
  image[7] ^= 0x40;
  TransferThrottleImage(*throttle, helpers, image, 124);
  EXPECT_FALSE(fs::exists(dir / "got.bin"));
  EXPECT_EQ(ReadLines(dir / "trace.txt").back().rfind("# fault: check byte", 0), 0u);
}

TEST(SimDecoder, ABrokenPhaseIsReported) {
  console::TestConsole tc;
  SimLink sim(tc.clock, tc.keys);
  auto channel = sim.NewChannel(Controller::Throttle);
  for (std::uint8_t s : FrameByte(kStartByte)) channel->WriteLeds(s);
  channel->WriteLeds(4);
  channel->WriteLeds(5);  // Caps Lock on twice running: a state was lost
  const SimReception r = sim.LastReception(Controller::Throttle);
  EXPECT_FALSE(r.ok());
  // ok() would be false for a merely unfinished reception too, so the fault text is what proves
  // the decoder noticed. The byte index counts from after the start byte.
  EXPECT_EQ(r.fault.rfind("broken phase in image byte 0", 0), 0u) << r.fault;
}

platform::CommandLine Args(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"tool"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The empty braces select the overload without an option table, which rejects nothing, so bad
  // values get as far as Link::Open.
  return platform::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), {});
}

TEST(LinkOpen, ChoosesTheSimAndRejectsWhatItDoesNotKnow) {
  console::TestConsole tc;
  auto sim = Link::Open(Args({"JET1", "--link=sim", "--sim-answer=backspace", "Q"}), tc.clock, tc.keys);
  EXPECT_EQ(sim->Describe(), "sim");
  sim->keys().ControllerAnswerAwaited();
  EXPECT_EQ(sim->keys().Read(), console::kBackspace);

  for (auto bad : {"--link=serial", "--link=sim:/dev/null", "--link=", "--sim-answer=maybe"}) {
    const auto cl = Args({"--link=sim", bad});
    EXPECT_THROW(Link::Open(cl, tc.clock, tc.keys), LinkError) << bad;
  }
  try {
    Link::Open(Args({"--link=evdev:/nonexistent/event9"}), tc.clock, tc.keys);
    FAIL() << "a missing device must not be taken";
  } catch (const LinkError& e) {
    EXPECT_EQ(std::string(e.what()),
              "evdev /nonexistent/event9: not found; use --link=sim to try without a controller.");
  }
}

}  // namespace
}  // namespace ledlink
