// Whole svqload runs on virtual time: a user who answers the prompts when they show, the
// simulated link (whose throttle decodes only the LED states it saw and types the download
// answers), an in-memory screen.
#include "throttle/run_flow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "console/interrupt.h"
#include "console/test_console.h"
#include "link/sim/sim_link.h"
#include "testing/sim_console.h"
#include "formats/record_lock.h"
#include "platform/dos_files.h"
#include "platform/run_error.h"
#include "testing/transfer_interrupter.h"
#include "app/tool_screens.h"
#include "throttle/test_support.h"

namespace throttle {
namespace {

using console::CentreColumn;
using testing::FullDisk;
using testing::ScratchDir;
using testing::ScreenUser;
using testing::ShowsAt;

constexpr std::time_t kSaved = 1700000000;
const std::string kSavedStamp = std::to_string(platform::PackDosStamp(kSaved));
constexpr std::int64_t kSecond = 1'000'000;

const std::string kStep1 = "1. To enter Download Mode, place the Red ZRK Mode Switch in the ANALOG";
const std::string kQuestion = "Do You Wish to Download It Anyway(Y or N)?";

// Game type 1 with a hat: "DD".
const char* const kJet1 =
    "GAME 1 40\r\n"
    "REM weapons on the wheels\r\n"
    "BTN W1 a\r\n"
    "BTN W2 /T g /T SHF g\r\n"
    "BTN HU u\r\n"
    "THR 2 3 1 2 3 4 5 6\r\n"
    "EOF\r\n";

// Too big for the 128-byte throttle, well within the 256-byte one.
std::string BigProgram() {
  std::string s = "GAME 1 20\r\nTHR 2 3 a b c d e f\r\n";
  const std::string run = "a b c d e f a b c d e f a b c d e f a b c d e f a b c d e f a b c d e f";
  for (const char* w : {"W1", "W2", "W3", "W4"}) s += std::string("BTN ") + w + " " + run + "\r\n";
  return s + "EOF\r\n";
}

// Eleven good lines, then a THR with two keys where game type 1 needs six. It is the last
// line: the lexer reads the line after a key string to see where the string ends.
std::string ErrorOnLine12() {
  std::string s = "GAME 1 20\r\n";
  for (int i = 2; i <= 11; ++i) s += "REM line " + std::to_string(i) + "\r\n";
  return s + "THR 2 3 a b\r\n";
}

struct Compiled {
  std::vector<std::uint8_t> image;
  int fillIndex;
};

// The image as a separate compile of the same file builds it: what the throttle must receive.
Compiled CompileAlone(const ScratchDir& dir, const std::string& name, int throttleImageLast) {
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
  throttle_compiler::CompileInput in;
  in.sourceName = name;
  in.baseDir = dir.path();
  in.throttleImageLast = throttleImageLast;
  const throttle_compiler::CompileResult r = throttle_compiler::Compile(in, reporter);
  EXPECT_FALSE(reporter.ErrorFlag()) << reporter.Text();
  const auto sent = r.Sent();
  return {{sent.begin(), sent.end()}, r.fillIndex};
}

class SvqRun : public ::testing::Test {
 protected:
  void Source(const std::string& name, const std::string& text) {
    dir.Write(name, text);
    dir.SetMtime(name, kSaved);
  }
  // One run. The user answers as each prompt shows: ENTER at step 1 (unless the test answers
  // it itself), a key for the result box, and whatever the test added; the kept screens are
  // this run's.
  int Run(std::vector<std::string> args, ledlink::SimOptions options = {}) {
    if (!answering_) {
      answering_ = true;
      if (answerStepOne) user.When(5, 8, kStep1, "\r");
      const std::string anyKey = app::kPressAnyKey;
      user.When(CentreColumn(anyKey), 16, anyKey, " ");  // the error boxes
      user.When(CentreColumn(anyKey), 17, anyKey, " ");  // the download box
    }
    user.Clear();
    bench = std::make_unique<test_support::SimConsole>(t, options);
    sim = &bench->sim;
    flow = std::make_unique<RunFlow>(bench->console, *sim,
                                     test_support::ToolCommandLine("svqload", args, {}).positional,
                                     dir.path());
    return flow->Run();
  }
  ledlink::SimReception Received() const {
    return sim->LastReception(ledlink::Controller::Throttle);
  }
  const console::Screen& FrameWith(int col, int row, const std::string& text) {
    if (!user.Showed(col, row, text))
      ADD_FAILURE() << "never shown: " << text << "\n" << t.screen.Dump();
    return user.LastWith(col, row, text);
  }
  std::string Record() const { return dir.Read("SVQLOAD.DAT"); }
  // A run of JET1 that is not taken for already loaded: it is sent whole and recorded.
  void ExpectJet1SentAsNew() {
    EXPECT_EQ(Run({"JET1"}), 0);
    EXPECT_EQ(user.FirstWith(21, 14, "THE SPECIFIED ADV FILE IS ALREADY LOADED"), -1);
    EXPECT_TRUE(Received().ok());
    EXPECT_EQ(Record(), "JET1.ADV\r\n" + kSavedStamp + "\r\nDD\r\n");
  }

  ScratchDir dir;
  console::TestConsole t;
  ScreenUser user{t.screen, t.keys, t.clock};
  bool answerStepOne = true;
  std::unique_ptr<test_support::SimConsole> bench;
  ledlink::SimLink* sim = nullptr;  // bench's link
  std::unique_ptr<RunFlow> flow;

 private:
  bool answering_ = false;  // the user's standing answers are in place
};

TEST_F(SvqRun, FirstRunDownloadsAndCreatesTheRecord) {
  Source("jet1.adv", kJet1);
  EXPECT_EQ(Run({"jet1"}), 0);
  EXPECT_EQ(flow->SourceName(), "JET1.ADV");
  EXPECT_FALSE(flow->UseBiosLeds());

  const auto r = Received();
  EXPECT_TRUE(r.ok()) << r.fault;
  EXPECT_EQ(r.image.size(), 125u);
  EXPECT_EQ(r.image, CompileAlone(dir, "JET1.ADV", 124).image);
  EXPECT_EQ(Record(), "JET1.ADV\r\n" + kSavedStamp + "\r\nDD\r\n");

  const auto& title = FrameWith(15, 2, "Corvane Sarvek ZRK Compile/Download Utility v6.00");
  EXPECT_EQ(title.At(15, 2).attr, console::Screen::MakeAttr(0, 7));
  EXPECT_TRUE(ShowsAt(title, 30, 6, "DOWNLOADING INSTRUCTIONS"));
  EXPECT_EQ(title.At(30, 6).attr, console::Screen::MakeAttr(11, 1));
  const int step1Shown = user.FirstWith(
      5, 9, "   position, then switch it to the CALIBRATE position and press ENTER.");
  ASSERT_GE(step1Shown, 0);
  const auto& step1 = user.frames[static_cast<std::size_t>(step1Shown)];
  EXPECT_TRUE(ShowsAt(step1, 5, 8,
                      "1. To enter Download Mode, place the Red ZRK Mode Switch in the ANALOG"));
  EXPECT_EQ(step1.At(5, 8).attr, console::Screen::MakeAttr(15, 1));

  const auto& result = FrameWith(33, 14, "DOWNLOAD COMPLETE");
  EXPECT_TRUE(ShowsAt(result, 5, 11,
                      "2. To begin Download, press Button #1 on the ZRK and then IMMEDIATELY"));
  EXPECT_TRUE(ShowsAt(result, 5, 22,
                      "3. Transfer is complete. Pull the throttle all the way back, place the"));
  EXPECT_TRUE(
      ShowsAt(result, 5, 23, "   Red Mode Switch in the DIGITAL position and press Button #1."));
  const auto dimmed = console::Screen::MakeAttr(7, 1);
  for (int row : {8, 9, 11, 12, 22, 23}) EXPECT_EQ(result.At(5, row).attr, dimmed) << row;
  EXPECT_EQ(result.At(15, 19).attr, dimmed);  // the transfer box below the result box
  EXPECT_EQ(result.TextAt(29, 19, 25), std::string(25, static_cast<char>(0xB2)));
  EXPECT_EQ(result.At(33, 14).attr, console::Screen::MakeAttr(14, 4));
  EXPECT_EQ(t.tone.Tones(), (std::vector<int>{1000, 1000, 1000}));  // the three answers

  // The end: one window closed and a cleared screen.
  EXPECT_EQ(t.screen.WindowDepth(), 0u);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.screen.RowText(row), std::string(80, ' '));
  EXPECT_EQ(t.keys.Remaining(), 0u);
}

TEST_F(SvqRun, ResultNamesTheBytesUsedOfTheThrottlesMemory) {
  Source("JET1.ADV", "GAME 0 20\r\nEOF\r\n");  // 27 bytes: the smallest image there is
  EXPECT_EQ(Run({"JET1"}), 0);
  const std::string used = "JET1.ADV Used 30 of 128 Available Bytes";
  EXPECT_TRUE(user.Showed(41 - static_cast<int>(used.size() / 2), 15, used));
  const std::string advice = "Set the RED Switch to Analog and the BLACK Switch to Digital";
  EXPECT_TRUE(user.Showed(41 - static_cast<int>(advice.size() / 2), 16, advice));
  EXPECT_EQ(Record(), "JET1.ADV\r\n" + kSavedStamp + "\r\nAD\r\n");
}

TEST_F(SvqRun, BackspaceFitsTheBigProgramIntoTheLargerThrottle) {
  Source("JET1.ADV", BigProgram());
  ledlink::SimOptions backspace;
  backspace.answer = console::kBackspace;
  EXPECT_EQ(Run({"JET1"}, backspace), 0);
  const auto r = Received();
  EXPECT_TRUE(r.ok()) << r.fault;
  EXPECT_EQ(r.image.size(), 253u);
  const auto alone = CompileAlone(dir, "JET1.ADV", 252);
  EXPECT_EQ(r.image, alone.image);
  EXPECT_GT(alone.fillIndex, 125);  // would not fit the small throttle
  const std::string used =
      "JET1.ADV Used " + std::to_string(alone.fillIndex + 3) + " of 256 Available Bytes";
  EXPECT_TRUE(user.Showed(41 - static_cast<int>(used.size() / 2), 15, used)) << used;
}

TEST_F(SvqRun, TheSameProgramIsOutOfMemoryOnTheSmallThrottle) {
  Source("JET1.ADV", BigProgram());
  dir.Write("SVQLOAD.DAT", "OLD.ADV\r\n2162688\r\nDA\r\n");
  EXPECT_EQ(Run({"JET1"}), 0);
  EXPECT_TRUE(sim->Receptions(ledlink::Controller::Throttle).empty());  // nothing sent
  const auto& box = FrameWith(34, 15, "COMPILER ERROR");
  EXPECT_NE(box.RowText(17).find("ERROR: Out of Memory at Line "), std::string::npos);
  EXPECT_TRUE(ShowsAt(FrameWith(32, 14, "COMPILE/LOAD ERROR"), 5, 22,
                      "3. File Not Transferred. Pull the throttle all the way back, place the"));
  const std::string notDownloaded = "JET1.ADV Has Not Been Downloaded to the Sarvek";
  EXPECT_TRUE(user.Showed(41 - static_cast<int>(notDownloaded.size() / 2), 15, notDownloaded));
  // Nothing was sent, so the record still names the earlier download.
  EXPECT_EQ(Record(), "OLD.ADV\r\n2162688\r\nDA\r\n");
}

// A compile error is not a download: the next run of the same file (now fixed) asks nothing,
// sends it and records it.
TEST_F(SvqRun, AfterACompileErrorTheNextRunIsNotAlreadyLoaded) {
  Source("JET1.ADV", ErrorOnLine12());
  ASSERT_EQ(Run({"JET1"}), 0);
  EXPECT_FALSE(dir.Exists("SVQLOAD.DAT") && Record() != "NONE\r\n10000\r\nDD\r\n");

  EXPECT_EQ(Run({"JET1"}), 0);
  EXPECT_FALSE(flow->AlreadyLoaded());
  EXPECT_EQ(user.FirstWith(21, 14, "THE SPECIFIED ADV FILE IS ALREADY LOADED"), -1);
  EXPECT_TRUE(sim->Receptions(ledlink::Controller::Throttle).empty());  // still the error

  Source("JET1.ADV", kJet1);  // fixed, same stamp
  ExpectJet1SentAsNew();
}

TEST_F(SvqRun, CompileErrorOnLine12ShowsInBothBoxes) {
  Source("JET1.ADV", ErrorOnLine12());
  EXPECT_EQ(Run({"JET1"}), 0);
  const std::string error = "ERROR at line 12: Error In Throttle Control Characters";
  const std::string cannot = "The File JET1.ADV Can Not Be Transferred to the Sarvek";
  const auto& box = FrameWith(41 - static_cast<int>(error.size() / 2), 17, error);
  EXPECT_TRUE(ShowsAt(box, 34, 15, "COMPILER ERROR"));
  EXPECT_TRUE(ShowsAt(box, 13, 16, "The following has been reported by the Sarvek Compiler:"));
  EXPECT_TRUE(user.Showed(41 - static_cast<int>(cannot.size() / 2), 19, cannot));
  const auto& result = FrameWith(32, 14, "COMPILE/LOAD ERROR");
  const std::string notDownloaded = "JET1.ADV Has Not Been Downloaded to the Sarvek";
  EXPECT_TRUE(ShowsAt(result, 41 - static_cast<int>(notDownloaded.size() / 2), 15, notDownloaded));
  EXPECT_TRUE(ShowsAt(result, 29, 16, "Press Any Key to Continue"));
  EXPECT_TRUE(sim->Receptions(ledlink::Controller::Throttle).empty());
  // Step 1, step 2, the alert of the compiler box, then the answer at step 3: no second alert.
  EXPECT_EQ(t.tone.Tones(), (std::vector<int>{1000, 1000, 800, 600, 1000}));
}

TEST_F(SvqRun, ErrorsBeforeCompilingGoStraightToTheResult) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{}, "ERROR: No .ADV File Specified"},
      {{"JET9"}, "ERROR: Can't Find JET9.ADV"},
      {{"JET1.ADV.BAK"}, "ERROR: Can't Find JET1.ADV.BAK"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), 0) << c.shown;
    EXPECT_TRUE(user.Showed(41 - static_cast<int>(c.shown.size() / 2), 15, c.shown)) << c.shown;
    EXPECT_TRUE(user.Showed(30, 6, "DOWNLOADING INSTRUCTIONS"));
    EXPECT_EQ(user.FirstWith(5, 8, "1. To enter"), -1);  // no instruction steps
    EXPECT_TRUE(t.tone.events.empty());                  // and no beep
    EXPECT_FALSE(dir.Exists("SVQLOAD.DAT"));
  }
}

TEST_F(SvqRun, UnchangedFileAnsweredNoEndsWithAClearedScreen) {
  Source("JET1.ADV", kJet1);
  ASSERT_EQ(Run({"JET1"}), 0);
  const std::string afterFirst = Record();
  t.tone.events.clear();

  user.When(20, 17, kQuestion, "xn");
  EXPECT_EQ(Run({"JET1"}), 0);
  EXPECT_TRUE(flow->AlreadyLoaded());
  const auto& box = FrameWith(21, 14, "THE SPECIFIED ADV FILE IS ALREADY LOADED");
  EXPECT_TRUE(ShowsAt(box, 13, 16, "Both the RED and BLACK Switches should be set to Digital"));
  EXPECT_EQ(user.FirstWith(5, 8, "1. To enter"), -1);
  EXPECT_EQ(user.FirstWith(32, 14, "COMPILE/LOAD ERROR"), -1);
  EXPECT_EQ(user.FirstWith(33, 14, "DOWNLOAD COMPLETE"), -1);
  EXPECT_TRUE(sim->Receptions(ledlink::Controller::Throttle).empty());
  EXPECT_EQ(Record(), afterFirst);
  EXPECT_EQ(t.screen.RowText(14), std::string(80, ' '));
  EXPECT_EQ(t.screen.WindowDepth(), 0u);
  EXPECT_EQ(t.tone.Tones(), (std::vector<int>{800, 600}));
}

TEST_F(SvqRun, UnchangedFileAnsweredYesOrATouchedFileDownloadsAgain) {
  Source("JET1.ADV", kJet1);
  dir.Write("SVQLOAD.DAT", "JET1.ADV\r\n" + kSavedStamp + "\r\nDD\r\n");
  user.When(20, 17, kQuestion, "Y");
  EXPECT_EQ(Run({"JET1"}), 0);
  EXPECT_TRUE(user.Showed(21, 14, "THE SPECIFIED ADV FILE IS ALREADY LOADED"));
  EXPECT_TRUE(Received().ok());

  dir.SetMtime("JET1.ADV", kSaved + 60);
  EXPECT_EQ(Run({"JET1"}), 0);
  EXPECT_EQ(user.FirstWith(21, 14, "THE SPECIFIED ADV FILE IS ALREADY LOADED"), -1);
  EXPECT_TRUE(Received().ok());
  EXPECT_EQ(Record(),
            "JET1.ADV\r\n" + std::to_string(platform::PackDosStamp(kSaved + 60)) + "\r\nDD\r\n");
}

TEST_F(SvqRun, StepOneWaitsForEnterOnly) {
  Source("JET1.ADV", kJet1);
  answerStepOne = false;
  user.When(5, 8, kStep1, "\b", 1 * kSecond);
  user.When(5, 8, kStep1, "x", 2 * kSecond);
  user.When(5, 8, kStep1, "\r", 3 * kSecond);
  EXPECT_EQ(Run({"JET1"}), 0);
  const int step1 = user.FirstWith(5, 8, kStep1);
  const int step2 = user.FirstWith(5, 11, "2. To begin Download");
  ASSERT_GE(step1, 0);
  ASSERT_GE(step2, 0);
  // Shown just after the ENTER three seconds into step 1, not at the keys before it.
  const std::int64_t enterAt = user.times[static_cast<std::size_t>(step1)] + 3 * kSecond;
  EXPECT_GE(user.times[static_cast<std::size_t>(step2)], enterAt);
  EXPECT_LT(user.times[static_cast<std::size_t>(step2)], enterAt + 100'000);
  EXPECT_TRUE(Received().ok());
  EXPECT_EQ(t.tone.Tones().front(), 1000);
}

TEST_F(SvqRun, SecondParameterSelectsTheBiosPath) {
  Source("JET1.ADV", kJet1);
  struct Case {
    std::vector<std::string> args;
    const char* path;
  } cases[] = {{{"JET1", "X"}, " bios "}, {{"JET1"}, " kbc "}};
  for (const auto& c : cases) {
    dir.Write("SVQLOAD.DAT", "NONE\r\n10000\r\nDD\r\n");
    ledlink::SimOptions traced;
    traced.traceFile = dir.Path("trace.txt");
    EXPECT_EQ(Run(c.args, traced), 0);
    EXPECT_TRUE(Received().ok());
    bench.reset();
    std::ifstream trace(dir.Path("trace.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u * 126);
    for (const auto& line : lines) EXPECT_NE(line.find(c.path), std::string::npos) << line;
    if (std::string(c.path) == " bios ") {
      // After the user's last key the run pulses all three LEDs once more, then clears them.
      EXPECT_EQ(lines[lines.size() - 2].back(), '7');
      EXPECT_EQ(lines.back().back(), '0');
    }
  }
}

TEST_F(SvqRun, SettingsComeFromCvCfg) {
  Source("JET1.ADV", kJet1);
  dir.Write("cv.cfg", "DLMSSGPAPER=2\r\nDLDELAY=15\r\nDLBEEP=0\r\n");
  ledlink::SimOptions traced;
  traced.traceFile = dir.Path("trace.txt");
  EXPECT_EQ(Run({"JET1"}, traced), 0);
  EXPECT_EQ(FrameWith(33, 14, "DOWNLOAD COMPLETE").At(33, 14).attr,
            console::Screen::MakeAttr(14, 2));
  EXPECT_TRUE(t.tone.events.empty());
  bench.reset();
  std::ifstream trace(dir.Path("trace.txt"));
  std::int64_t last = -1, shortest = INT64_MAX;
  for (std::string line; std::getline(trace, line);) {
    const std::int64_t at = std::stoll(line);
    if (last >= 0) shortest = std::min(shortest, at - last);
    last = at;
  }
  EXPECT_GE(shortest, 15'000);
}

TEST_F(SvqRun, FileErrorsEndTheRunWithTheirCode) {
  Source("JET1.ADV", kJet1);
  dir.Write("SVQLOAD.DAT", "JET1.ADV\r\nYESTERDAY\r\nDD\r\n");
  EXPECT_EQ(Run({"JET1"}), platform::kInvalidNumber);
  EXPECT_EQ(flow->reporter().Text(), "ERROR: Unknown Disk/System Error");
  EXPECT_EQ(Record(), "JET1.ADV\r\nYESTERDAY\r\nDD\r\n");
  EXPECT_TRUE(ShowsAt(t.screen, 30, 6, "DOWNLOADING INSTRUCTIONS"));  // left as it was

  // The disk fills up by the time the download is recorded.
  const std::string old = "OLD.ADV\r\n2162688\r\nDA\r\n";
  dir.Write("SVQLOAD.DAT", old);
  int status;
  {
    FullDisk full(8);
    status = Run({"JET1"});
  }
  EXPECT_EQ(status, platform::kDiskWrite);
  EXPECT_TRUE(Received().ok());
  EXPECT_EQ(flow->reporter().Text(), "ERROR: Disk Write Error");
  EXPECT_EQ(Record(), old);

  std::filesystem::create_directory(dir.Path("FOLDER.ADV"));
  EXPECT_EQ(Run({"FOLDER.ADV"}), platform::kAccessDenied);

  // CV.CFG is read before the run-error handler is in place: its error leaves the run.
  std::filesystem::create_directory(dir.Path("CV.CFG"));
  try {
    Run({"JET1"});
    ADD_FAILURE() << "an unreadable CV.CFG went unnoticed";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Code(), platform::kAccessDenied);
  }
}

// k7rload's throttle setup (or another svqload) updating SVQLOAD.DAT: this run waits its
// bounded time, then ends as busy without touching the record.
TEST_F(SvqRun, ARecordAnotherRunHoldsEndsTheRunAsBusy) {
  Source("JET1.ADV", kJet1);
  const std::string old = "OLD.ADV\r\n2162688\r\nDA\r\n";
  dir.Write("SVQLOAD.DAT", old);
  int status;
  {
    const formats::RecordLock other(dir.path(), "SVQLOAD.DAT", [](int) {});
    status = Run({"JET1"});
  }
  EXPECT_EQ(status, platform::kLockViolation);
  EXPECT_EQ(flow->reporter().Text(), "ERROR: Record File in Use by Another Run");
  EXPECT_EQ(Record(), old);
  EXPECT_TRUE(sim->Receptions(ledlink::Controller::Throttle).empty());
  EXPECT_GE(t.clock.NowUs(), formats::kRecordLockWaitMs * 1000);
}

TEST_F(SvqRun, AFileErrorWhileCompilingCarriesTheLineNumber) {
  Source("JET1.ADV", "GAME 1 20\r\nREM macros next\r\nMDEF KEYS\r\nEOF\r\n");
  std::filesystem::create_directory(dir.Path("KEYS.MDF"));
  EXPECT_EQ(Run({"JET1"}), platform::kAccessDenied);
  EXPECT_EQ(flow->reporter().Text(),
            "ERROR at line 3: Disk/Directory Full or File is Write-Protected");
}

TEST_F(SvqRun, MacrosComeFromTheSourcesDirectory) {
  std::filesystem::create_directory(dir.Path("games"));
  Source("games/jet1.adv", "MDEF FLIGHT\r\nGAME 1 20\r\nBTN W1 FIRE\r\nTHR 2 3 a b c d e f\r\n");
  dir.Write("games/flight.mdf", "FIRE=SHF a b\r\n");
  EXPECT_EQ(Run({"games/jet1"}), 0);
  EXPECT_FALSE(flow->reporter().ErrorFlag()) << flow->reporter().Text();
  EXPECT_EQ(Received().image, CompileAlone(dir, "GAMES/JET1.ADV", 124).image);
  EXPECT_EQ(Record(), "GAMES/JET1.ADV\r\n" + kSavedStamp + "\r\nDA\r\n");
}

// Ctrl-C at a prompt: the wait throws, and the run lets it through to main untouched.
class InterruptedKeys : public console::KeySource {
 public:
  bool Pending() override { return false; }
  bool WaitPendingUntil(std::int64_t) override { throw console::Interrupted(SIGINT); }
  int Read() override { throw console::Interrupted(SIGINT); }
};

TEST_F(SvqRun, AnInterruptPassesThroughAndLeavesAWholeRecord) {
  Source("JET1.ADV", kJet1);
  dir.Write("SVQLOAD.DAT", "OLD.ADV\r\n2162688\r\nDA\r\n");
  InterruptedKeys keys;
  ledlink::SimLink link(t.clock, keys);
  console::Console c{t.screen, link.keys(), t.clock, t.tone};
  RunFlow interrupted(c, link, {"JET1"}, dir.path());
  EXPECT_THROW(interrupted.Run(), console::Interrupted);
  // Nothing was sent: the record still names the earlier download.
  EXPECT_EQ(Record(), "OLD.ADV\r\n2162688\r\nDA\r\n");
}

// Ctrl-C while the image goes out: the throttle holds part of it, so the record keeps the last
// whole download, and the next run does not call the file already loaded.
TEST_F(SvqRun, AnInterruptedTransferLeavesTheOldRecord) {
  Source("JET1.ADV", kJet1);
  const std::string old = "OLD.ADV\r\n2162688\r\nDA\r\n";
  dir.Write("SVQLOAD.DAT", old);
  {
    test_support::TransferInterrupter ctrlC(t.screen, user);
    EXPECT_THROW(Run({"JET1"}), console::Interrupted);
    EXPECT_TRUE(ctrlC.fired);
  }
  t.screen.SetObserver(&user);
  EXPECT_FALSE(Received().ok());
  EXPECT_EQ(Record(), old);

  ExpectJet1SentAsNew();
}

}  // namespace
}  // namespace throttle
