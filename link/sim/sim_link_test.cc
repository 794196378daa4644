/*
 * Runs the simulated link end to end on virtual time: a test builds a SimLink on a scripted
 * console, sends images through its channels, then checks the keys, the receptions and the files
 * left behind. Trace files are put in place when a transfer ends and again when the link is
 * destroyed, so where a test reads a trace decides what it sees. The helpers rely on the trace's
 * two line forms, "time path state" for an LED write and "# ..." for a note. The later tests add a
 * clock that throws in mid-sleep, to check that the user's LEDs return while the stack unwinds.
 */
#include "link/sim/sim_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "console/interrupt.h"
#include "console/test_console.h"
#include "platform/run_error.h"
#include "testing/link_test_support.h"
#include "testing/scratch_dir.h"
#include "link/transfer.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;

// Time starts at 0 and the answer is due at 500000 us, so the user's key at 100000 must be read
// first without using up the answer.
TEST(SimKeys, AnswerArrivesHalfASecondAfterThePromptAndTerminalKeysStillCome) {
  for (int answer : {console::kEnter, console::kBackspace}) {
    console::TestConsole tc;
    SimOptions o;
    o.answer = answer;
    SimLink sim(tc.clock, tc.keys, o);
    console::KeySource& keys = sim.keys();
    tc.keys.TypeAt('x', 100'000);
    keys.ControllerAnswerAwaited();
    EXPECT_EQ(tc.keys.controllerAnswersAwaited, 1);
    EXPECT_FALSE(keys.Pending());
    EXPECT_EQ(keys.Read(), 'x');
    EXPECT_EQ(tc.clock.NowUs(), 100'000);
    // The deadline is 1 ms short of the answer, so the wait must stop at its own limit and leave
    // the answer scheduled for the next wait.
    EXPECT_FALSE(keys.WaitPendingUntil(499'000));
    EXPECT_EQ(tc.clock.NowUs(), 499'000);
    EXPECT_TRUE(keys.WaitPendingUntil(console::kForever));
    EXPECT_EQ(tc.clock.NowUs(), 500'000);
    EXPECT_EQ(keys.Read(), answer);
    EXPECT_FALSE(keys.Pending()) << "one press per prompt";
    // The answer is spent and no key is scripted, so even an endless wait has to return false
    // instead of hanging.
    EXPECT_FALSE(keys.WaitPendingUntil(console::kForever));
  }
}

TEST(SimKeys, WithNoAnswerOnlyTheUsersKeyEndsThePrompt) {
  console::TestConsole tc;
  SimOptions o;
  o.answer = kNoAnswer;
  SimLink sim(tc.clock, tc.keys, o);
  console::KeySource& keys = sim.keys();
  tc.keys.TypeAt(console::kEnter, 60'000'000);
  keys.ControllerAnswerAwaited();
  EXPECT_EQ(tc.keys.controllerAnswersAwaited, 1);
  // With no answer scheduled the deadline goes to the terminal unshortened, and it ends one second
  // before the user's key.
  EXPECT_FALSE(keys.WaitPendingUntil(59'000'000));
  EXPECT_EQ(keys.Read(), console::kEnter);
  EXPECT_EQ(tc.clock.NowUs(), 60'000'000);
  EXPECT_EQ(tc.keys.Remaining(), 0u);
}

struct TempDir : test_support::ScratchDir {
  TempDir() : ScratchDir("link_test") {}
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty vector, so a
// comparison with an image fails without an exception.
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
  {
    SimOptions o;
    o.outFile = dir / "got.bin";
    o.traceFile = dir / "trace.txt";
    SimLink sim(tc.clock, tc.keys, o);
    auto stick = sim.NewChannel(Controller::Stick);
    auto throttle = sim.NewChannel(Controller::Throttle);
    throttle->UseBiosLeds = true;
    // Moves the clock off zero, so the small times expected below prove that a trace counts from
    // the start of its transfer and not from the creation of the link.
    tc.clock.Advance(3'000'000);  // the instruction screens take their time
    TransferStickImage(*stick, ledlink::NoProgress(), test_support::StickImageOf(98));
    TransferThrottleImage(*throttle, ledlink::NoProgress(), test_support::ThrottleImageOf(124),
                          124);
  }
  EXPECT_EQ(ReadBytes(dir / "got.bin"), test_support::StickImageOf(98));
  const auto t = test_support::ThrottleImageOf(124);
  // The throttle's file holds 125 bytes for the length of 124 passed above, so only that much of
  // the test image is compared.
  EXPECT_EQ(ReadBytes(dir / "got.bin.throttle"),
            std::vector<std::uint8_t>(t.begin(), t.begin() + 125));
  const auto stickTrace = ReadLines(dir / "trace.txt");
  // Each byte takes four LED states, and the start byte comes before the 98 image bytes: 4 x 99 =
  // 396 lines. No user LEDs are set, so no restore lines are added.
  ASSERT_EQ(stickTrace.size(), 4u * 99);
  // Without an LED delay the virtual clock stands still between these states: entries 0 and 3 of
  // the start byte and entry 4, the first state of the image, all carry 50000.
  EXPECT_EQ(stickTrace[0], "50000 kbc 7");
  EXPECT_EQ(stickTrace[3], "50000 kbc 1");
  const int checkState = FrameByte(test_support::StickImageOf(98)[0])[0];
  EXPECT_EQ(stickTrace[4], "50000 kbc " + std::to_string(checkState));
  const auto throttleTrace = ReadLines(dir / "trace.txt.throttle");
  ASSERT_GE(throttleTrace.size(), 3u);
  // The BIOS path opens with a pulse, 7 and then 0 after 10 ms. The start byte follows 50 ms
  // later, at 60000, the same wait as on the other path.
  EXPECT_EQ(throttleTrace[0], "0 bios 7");
  EXPECT_EQ(throttleTrace[1], "10000 bios 0");
  EXPECT_EQ(throttleTrace[2], "60000 bios 7");
}

TEST(SimLinkFiles, AFaultyImageIsNotWrittenAndTheTraceSaysWhy) {
  TempDir dir;
  console::TestConsole tc;
  SimOptions o;
  o.outFile = dir / "got.bin";
  o.traceFile = dir / "trace.txt";
  // Planted so that its absence at the end proves the old file is removed when the transfer
  // begins, not merely left unreplaced.
  std::ofstream(dir / "got.bin") << "an earlier run's image";
  SimLink sim(tc.clock, tc.keys, o);
  auto throttle = sim.NewChannel(Controller::Throttle);
  auto image = test_support::ThrottleImageOf(124);
  // The altered byte is still framed correctly, so phase and length hold and only the check byte
  // can expose the change.
  image[7] ^= 0x40;
  TransferThrottleImage(*throttle, ledlink::NoProgress(), image, 124);
  EXPECT_FALSE(fs::exists(dir / "got.bin")) << "an old file is not this transfer's image";
  // The fault line is last only because no user LEDs are set; a restore would add its own write
  // and note after it.
  EXPECT_EQ(ReadLines(dir / "trace.txt").back().rfind("# fault: check byte", 0), 0u);
}

// The stick tool opens a throttle channel for its setup download at start; a run that never
// sends the setup program must not leave an empty throttle trace or image behind.
TEST(SimLinkFiles, AControllerNothingWasSentToGetsNoFiles) {
  TempDir dir;
  console::TestConsole tc;
  {
    SimOptions o;
    o.outFile = dir / "got.bin";
    o.traceFile = dir / "trace.txt";
    SimLink sim(tc.clock, tc.keys, o);
    auto stick = sim.NewChannel(Controller::Stick);
    auto throttle = sim.NewChannel(Controller::Throttle);
    TransferStickImage(*stick, ledlink::NoProgress(), test_support::StickImageOf(98));
  }
  // NewChannel has already set up the throttle's side, but its trace file is created only when a
  // transfer begins. The exact list also shows that no half-written file stays beside the two
  // names.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"got.bin", "trace.txt"}));
}

// A trace or image that cannot be written is a file error of the run, with its DOS code: the
// trace's before anything is sent, the image's once the LEDs are back after the transfer.
TEST(SimLinkFiles, FilesThatCannotBeWrittenEndTheTransferWithTheirFileError) {
  TempDir dir;
  console::TestConsole tc;
  SimOptions traced;
  traced.traceFile = dir / "nodir/trace.txt";
  {
    SimLink sim(tc.clock, tc.keys, traced);
    auto stick = sim.NewChannel(Controller::Stick);
    try {
      TransferStickImage(*stick, ledlink::NoProgress(), test_support::StickImageOf(98));
      ADD_FAILURE() << "the transfer went on without its trace";
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.Code(), platform::kPathNotFound);
      EXPECT_EQ(e.File(), traced.traceFile);
    }
    // The trace is opened before the transfer is counted or any state is sent, so its failure
    // leaves the controller with no reception at all.
    EXPECT_TRUE(sim.Receptions(Controller::Stick).empty()) << "nothing may be sent";
  }

  SimOptions out;
  out.outFile = dir / "nodir/got.bin";
  out.traceFile = dir / "trace.txt";
  // Makes the restore visible in the trace, which is how the test sees that the LEDs came back
  // before the error was thrown.
  out.userLeds = 2;
  SimLink sim(tc.clock, tc.keys, out);
  auto stick = sim.NewChannel(Controller::Stick);
  try {
    TransferStickImage(*stick, ledlink::NoProgress(), test_support::StickImageOf(98));
    ADD_FAILURE() << "the image was not written, yet the transfer ended as if it had been";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Code(), platform::kPathNotFound);
    EXPECT_EQ(e.File(), out.outFile);
  }
  // The failed write is held back while the controller finishes and is thrown only at the
  // transfer's end, so the reception itself still counts as good.
  EXPECT_TRUE(sim.LastReception(Controller::Stick).ok());
  EXPECT_EQ(ReadLines(dir / "trace.txt").back(), "# restored leds 2");
}

TEST(SimLinkFiles, DevNullTakesTheImageAndStaysWhatItIs) {
  console::TestConsole tc;
  SimOptions o;
  o.outFile = "/dev/null";
  SimLink sim(tc.clock, tc.keys, o);
  auto stick = sim.NewChannel(Controller::Stick);
  TransferStickImage(*stick, ledlink::NoProgress(), test_support::StickImageOf(98));
  EXPECT_TRUE(sim.LastReception(Controller::Stick).ok());
  // A regular file created under this name would let the transfer succeed just as well, so the
  // check has to be on the file type.
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(SimDecoder, ABrokenPhaseIsReported) {
  console::TestConsole tc;
  SimLink sim(tc.clock, tc.keys);
  auto channel = sim.NewChannel(Controller::Throttle);
  // No transfer surrounds these writes: the decoder opens a reception on the start byte's four
  // states alone.
  for (std::uint8_t s : FrameByte(kStartByte)) channel->WriteLeds(s);
  // Bit 2 is Caps Lock, the phase: 4 is binary 100 and the 5 that follows is 101, so the phase
  // does not change between them.
  channel->WriteLeds(4);
  channel->WriteLeds(5);  // Caps Lock on twice running: a state was lost
  const SimReception r = sim.LastReception(Controller::Throttle);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.fault.rfind("broken phase in image byte 0", 0), 0u) << r.fault;
}

// A clock whose sleep is interrupted once time passes a given moment, as a signal does.
class InterruptingClock : public console::VirtualClock {
 public:
  // Throws before moving the clock, so time stays at the last completed sleep; a deadline equal to
  // interruptAtUs still completes. Later sleeps past that moment throw as well, including those
  // made while unwinding.
  void SleepUntilUs(std::int64_t deadlineUs) override {
    if (deadlineUs > interruptAtUs) throw console::Interrupted(2);
    VirtualClock::SleepUntilUs(deadlineUs);
  }
  std::int64_t interruptAtUs = console::kForever;
};

// Members are built in the order declared: the clock comes first because the keys and the tone
// recorder take it, and the console last because it takes the other four.
struct InterruptibleConsole {
  InterruptingClock clock;
  console::ScriptedKeys keys{clock};
  console::Screen screen;
  console::ToneRecorder tone{clock};
  console::Console console{screen, keys, clock, tone};
};

// Counts every note line, and a fault note starts with "# " too, so the result is the number of
// restores only for a trace without faults.
int RestoreLines(const std::vector<std::string>& trace) {
  return static_cast<int>(std::count_if(
      trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("# ", 0) == 0; }));
}

// The last LED write and the line after it.
std::pair<std::string, std::string> TraceEnd(const std::vector<std::string>& trace) {
  // Too short a trace gives two empty strings, which then fail the caller's comparison.
  if (trace.size() < 2) return {};
  const std::string& write = trace[trace.size() - 2];
  // Cuts the time off the write, so "50000 kbc 2" becomes "kbc 2" and callers need not know when
  // the restore happened.
  return {write.substr(write.find(' ') + 1), trace.back()};
}

TEST(SimLinkRestore, AnInterruptedTransferIsCutAndTheUsersLedsComeBack) {
  TempDir dir;
  InterruptibleConsole ic;
  SimOptions o;
  o.outFile = dir / "got.bin";
  o.traceFile = dir / "trace.txt";
  o.userLeds = 2;
  const auto image = test_support::StickImageOf(98);
  std::ofstream(dir / "got.bin") << "an earlier run's image";
  {
    SimLink sim(ic.clock, ic.keys, o);
    auto channel = sim.NewChannel(Controller::Stick);
    // Set after the link and channel exist, at a moment that falls inside the image; the bounds on
    // the received size below confirm that.
    ic.clock.interruptAtUs = 400'000;
    EXPECT_THROW(TransferStickImage(*channel, ledlink::NoProgress(), image), console::Interrupted);
    // The link is still alive here: the transfer's end has already put the trace in place, even
    // though it ended by an exception.
    const auto trace = ReadLines(dir / "trace.txt");
    EXPECT_EQ(TraceEnd(trace),
              std::make_pair(std::string("kbc 2"), std::string("# restored leds 2")));
    // The state put back is not taken for part of the image.
    const SimReception r = sim.LastReception(Controller::Stick);
    ASSERT_GT(r.image.size(), 10u);
    ASSERT_LT(r.image.size(), image.size());
    EXPECT_EQ(r.image, std::vector<std::uint8_t>(
                           image.begin(), image.begin() + static_cast<long>(r.image.size())));
    // A cut reception carries no fault text of its own, so the line is made from its size and the
    // 98 bytes expected, a length already known from the image header.
    EXPECT_EQ(sim.FaultLine(),
              "stick: received " + std::to_string(r.image.size()) + " of 98 bytes");
  }
  const auto trace = ReadLines(dir / "trace.txt");
  // The link's destructor tries a restore too, but the one at the transfer's end cleared the
  // changed mark, so it writes nothing.
  EXPECT_EQ(RestoreLines(trace), 1) << "nothing changed after the transfer";
  EXPECT_EQ(trace.back(), "# restored leds 2");
  EXPECT_FALSE(fs::exists(dir / "got.bin"));
}

// The BIOS path's closing pulse comes after the transfer: the link puts the LEDs back once more
// when it goes, also while a signal unwinds the stack from a prompt nobody answers.
TEST(SimLinkRestore, TheLinkGoingDuringUnwindingPutsBackWhatChangedSinceTheTransfer) {
  TempDir dir;
  InterruptibleConsole ic;
  SimOptions o;
  o.answer = kNoAnswer;
  o.traceFile = dir / "trace.txt";
  o.userLeds = 6;
  // With no key to come, a wait on the scripted keys just returns false. A key far beyond the
  // interruption gives Read something to sleep for.
  ic.keys.TypeAt(console::kEnter, 100'000'000);
  try {
    SimLink sim(ic.clock, ic.keys, o);
    auto channel = sim.NewChannel(Controller::Throttle);
    channel->UseBiosLeds = true;
    TransferThrottleImage(*channel, ledlink::NoProgress(), test_support::ThrottleImageOf(124), 124);
    EXPECT_TRUE(sim.LastReception(Controller::Throttle).ok());
    EXPECT_EQ(RestoreLines(ReadLines(dir / "trace.txt")), 1);
    // The pulse reaches the keyboard after the restore at the transfer's end and sets the changed
    // mark again, which makes the destructor restore a second time.
    channel->PulseLeds();
    ic.clock.interruptAtUs = ic.clock.NowUs() + 5'000'000;
    sim.keys().ControllerAnswerAwaited();
    // Sleeps towards the key at 100 s and is interrupted on the way; the link is then destroyed by
    // the unwinding, before the catch block runs.
    sim.keys().Read();
    FAIL() << "the prompt must still be waiting when the signal comes";
  } catch (const console::Interrupted&) {
  }
  const auto trace = ReadLines(dir / "trace.txt");
  EXPECT_EQ(RestoreLines(trace), 2);
  ASSERT_GE(trace.size(), 4u);
  // The last four lines are the closing pulse's 7 and 0, the write that restores 6, and its note.
  EXPECT_EQ(trace[trace.size() - 4].substr(trace[trace.size() - 4].find(' ') + 1), "bios 7");
  EXPECT_EQ(trace[trace.size() - 3].substr(trace[trace.size() - 3].find(' ') + 1), "bios 0");
  EXPECT_EQ(TraceEnd(trace),
            std::make_pair(std::string("bios 6"), std::string("# restored leds 6")));
}

LinkOptions On(const std::string& backend, const std::string& device = "") {
  LinkOptions o;
  o.backend = backend;
  o.device = device;
  return o;
}

TEST(LinkOpen, ChoosesTheSimAndRejectsWhatItDoesNotKnow) {
  console::TestConsole tc;
  auto backspace = On("sim");
  backspace.simAnswer = LinkOptions::SimAnswer::Backspace;
  auto sim = Link::Open(backspace, tc.clock, tc.keys);
  EXPECT_EQ(sim->Describe(), "sim");
  sim->keys().ControllerAnswerAwaited();
  EXPECT_EQ(sim->keys().Read(), console::kBackspace);

  auto none = On("sim");
  none.simAnswer = LinkOptions::SimAnswer::None;
  auto silent = Link::Open(none, tc.clock, tc.keys);
  // The key comes at 30 s, so a controller answer after the usual half second would have been read
  // first.
  tc.keys.TypeAt('y', 30'000'000);
  silent->keys().ControllerAnswerAwaited();
  EXPECT_EQ(silent->keys().Read(), 'y') << "no answer from the controller, the user's key";

  // The option table refuses these on the command line; other callers meet the same refusal.
  for (const auto& bad : {On("serial"), On("sim", "/dev/null"), On("", "/dev/input/event0")})
    EXPECT_THROW(Link::Open(bad, tc.clock, tc.keys), LinkError) << bad.backend << bad.device;
  try {
    Link::Open(On("evdev", "/nonexistent/event9"), tc.clock, tc.keys);
    FAIL() << "a missing device must not be taken";
  } catch (const LinkError& e) {
    EXPECT_EQ(std::string(e.what()),
              "evdev /nonexistent/event9: not found; use --link=sim to try without a controller.");
  }
}

// The least gap between two LED states as they reach the keyboard, over a trace's writes.
std::int64_t SmallestTraceGapUs(const std::vector<std::string>& trace) {
  // Stays at this value when there are fewer than two writes, which would pass a minimum check, so
  // callers must also check the number of writes. Times restart with each transfer, so the trace
  // should hold only one.
  std::int64_t smallest = INT64_MAX;
  std::optional<std::int64_t> previous;
  for (const std::string& line : trace) {
    if (line.rfind("# ", 0) == 0) continue;
    // Parsing stops at the first space, so only the time is read from a line such as "50000 kbc
    // 7".
    const std::int64_t at = std::stoll(line);
    if (previous) smallest = std::min(smallest, at - *previous);
    previous = at;
  }
  return smallest;
}

// The user's LEDs from the command line (Num Lock alone when not given) are put back by the
// path the channel used, after the transfer and, when they changed since, when the link goes;
// with DLDELAY, each restore comes that long after the state before it, as every state does.
TEST(LinkOpen, SimPutsTheUsersLedsBackAfterTheTransferAndWhenItGoes) {
  struct Case {
    int leds;  // -1: not given
    bool bios;
    std::int16_t ledDelay;
    const char* afterTransfer;  // the last LED write, then the restore line
    const char* atTheEnd;
    int restores;
    int ledWrites;  // 4 x 99 for the start byte and the image, 2 per BIOS pulse, the restores
  };
  // Off the BIOS path PulseLeds sends nothing, so the link finds no change when it goes: one
  // restore, 397 writes. On it, the opening pulse, image, restore, closing pulse and second
  // restore make 2 + 396 + 1 + 2 + 1 = 402.
  const Case cases[] = {
      {-1, false, 0, "kbc 2", "kbc 2", 1, 396 + 1},
      {5, true, 0, "bios 5", "bios 5", 2, 2 + 396 + 1 + 2 + 1},
      // The image's last state and the closing pulse already leave the flag byte at 0: the
      // BIOS has nothing to send either time.
      {0, true, 0, "bios 0", "bios 0", 2, 2 + 396 + 2},
      {7, false, 0, "kbc 7", "kbc 7", 1, 396 + 1},
      {-1, false, 20, "kbc 2", "kbc 2", 1, 396 + 1},
      {5, true, 20, "bios 5", "bios 5", 2, 2 + 396 + 1 + 2 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("leds " + std::to_string(c.leds) + (c.bios ? ", bios" : "") + ", DLDELAY " +
                 std::to_string(c.ledDelay));
    TempDir dir;
    console::TestConsole tc;
    const std::string trace = dir / "trace.txt";
    // Steps past the space to the state itself: in "bios 5" the space is at index 4, so the text
    // from index 5 on is "5".
    const std::string n = c.afterTransfer + std::string(c.afterTransfer).find(' ') + 1;
    const std::string restored = "# restored leds " + n;
    auto options = On("sim");
    options.simTrace = trace;
    if (c.leds >= 0) options.simUserLeds = static_cast<std::uint8_t>(c.leds);
    auto link = Link::Open(options, tc.clock, tc.keys);
    auto channel = link->NewChannel(Controller::Stick);
    channel->UseBiosLeds = c.bios;
    channel->LedDelay = c.ledDelay;
    TransferStickImage(*channel, ledlink::NoProgress(), test_support::StickImageOf(98));
    EXPECT_TRUE(dynamic_cast<SimLink&>(*link).LastReception(Controller::Stick).ok());
    EXPECT_EQ(TraceEnd(ReadLines(trace)), std::make_pair(std::string(c.afterTransfer), restored));
    channel->PulseLeds();
    // The channel works on a keyboard model the link owns, so it must go first. Destroying the
    // link then makes the final restore and puts the trace in place for reading.
    channel.reset();
    link.reset();
    const auto lines = ReadLines(trace);
    EXPECT_EQ(TraceEnd(lines), std::make_pair(std::string(c.atTheEnd), restored));
    EXPECT_EQ(RestoreLines(lines), c.restores);
    // A good reception adds no notes of its own, so every line that is not a restore note is an
    // LED write.
    EXPECT_EQ(static_cast<int>(lines.size()) - c.restores, c.ledWrites);
    if (c.ledDelay > 0) {
      // The delay is in milliseconds and the trace in microseconds: 20 asks for gaps of at least
      // 20000, the restoring writes included.
      EXPECT_GE(SmallestTraceGapUs(lines), c.ledDelay * 1000);
    }
  }
}

}  // namespace
}  // namespace ledlink
