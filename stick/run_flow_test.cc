// Whole k7rload runs on virtual time: scripted user keys, the simulated link (whose controllers
// decode only the LED states they saw and type the download answers), an in-memory screen.
#include "stick/run_flow.h"

#include <gtest/gtest.h>

#include <fstream>

#include "console/test_console.h"
#include "link/sim/sim_link.h"
#include "testing/sim_console.h"
#include "platform/dos_files.h"
#include "platform/run_error.h"
#include "formats/record_lock.h"
#include "formats/setup_image.h"
#include "stick/test_support.h"
#include "testing/transfer_interrupter.h"

namespace stick {
namespace {

using ledlink::Controller;
using testing::ScratchDir;

constexpr std::time_t kSaved = 1'100'000'000;

const std::string kStep1 = "1. To enter Download Mode, place the VELK Base Mode Switch in the RUN";
const std::string kStep2 = "2. To begin Download, press Button S1 on the VELK and then IMMEDIATELY";
const std::string kStep3 = "To complete the Download, place the VELK Base";
const std::string kSetupQuestion = "Do You Wish to Download It Now(Y or N)?";
const std::string kThrottleStep1 =
    "1. To enter Download Mode, place the Red ZRK Mode Switch in the ANALOG";
const std::string kPressAnyKey = "Press Any Key to Continue";
const std::string kSetupDone = "VELK Interface Program Successfully Downloaded";

// Where a centred text starts.
int Col(const std::string& text) { return 41 - static_cast<int>(text.size() / 2); }

// A small program for a ZRK; THR makes the throttle digital.
const std::string kZrkProgram = "USE ZRK\r\nBTN S1 a /R b\r\nBTN TG1 /H SPC\r\n";
const std::string kZrkDigitalProgram = kZrkProgram + "THR 1 3 4 a b c d e f\r\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One run: a directory, a console on virtual time, the simulated link and a user who answers
// the prompts when they show.
struct StickRunFixture {
  ScratchDir dir;
  console::TestConsole t;
  ledlink::SimOptions simOptions;
  std::unique_ptr<test_support::SimConsole> bench;
  ledlink::SimLink* sim = nullptr;  // bench's link
  testing::ScreenUser user{t.screen, t.keys, t.clock};
  std::unique_ptr<RunFlow> tool;

  // What the user presses at the stick's first step.
  std::string step1Keys = "\r";

  explicit StickRunFixture(int answer = console::kEnter) {
    simOptions.answer = answer;
    simOptions.traceFile = dir.Path("trace");
  }

  void Source(const std::string& text, const std::string& name = "JET1.K7R") {
    dir.Write(name, text);
    dir.SetMtime(name, kSaved);
  }
  // A K7RLOAD.DAT that says `name` was downloaded unchanged last time.
  void AlreadyDownloaded(const std::string& name = "JET1.K7R") {
    dir.Write("K7RLOAD.DAT",
              name + "\r\n" + std::to_string(platform::PackDosStamp(kSaved)) + "\r\n");
  }

  int Go(const std::vector<std::string>& args) {
    user.When(5, 8, kStep1, step1Keys);
    user.When(Col(kPressAnyKey), 16, kPressAnyKey, "x");
    user.When(Col(kPressAnyKey), 17, kPressAnyKey, "x");
    user.When(5, 8, kThrottleStep1, "\r");
    user.When(Col(kSetupDone), 15, kSetupDone, "x");
    const auto cl = test_support::ToolCommandLine("k7rload", args, {"output", "memory"});
    bench = std::make_unique<test_support::SimConsole>(t, simOptions);
    sim = &bench->sim;
    tool = std::make_unique<RunFlow>(bench->console, *sim, cl.positional, dir.path());
    return tool->Run();
  }

  // The stick image the same source compiles to, built apart from the run.
  std::vector<std::uint8_t> CompiledAlone(const std::string& name = "JET1.K7R") {
    lang::ErrorReporter reporter{lang::ErrorReporter::Keep::First};
    config::ToolConfig cfg;
    stick_compiler::CompileInput in;
    config::ReadStickConfig(cfg, in.hbxThrottle, dir.path());
    in.sourceName = name;
    in.baseDir = dir.path();
    in.config = &cfg;
    const auto r = stick_compiler::Compile(in, reporter);
    EXPECT_FALSE(reporter.ErrorFlag()) << reporter.Text();
    return r.image;
  }

  const ledlink::SimReception Stick() const { return sim->LastReception(Controller::Stick); }
  const ledlink::SimReception Throttle() const { return sim->LastReception(Controller::Throttle); }
  bool Showed(int col, int row, const std::string& text) const {
    return user.Showed(col, row, text);
  }
  std::string Trace(const std::string& suffix = "") const {
    return ReadFile(dir.Path("trace" + suffix));
  }
};

std::vector<std::uint8_t> SetupBytes(std::size_t n) {
  std::vector<std::uint8_t> b(formats::SetupImage.begin(), formats::SetupImage.end());
  b[0] = 0xF5;
  b.resize(n, 0);
  return b;
}

void ExpectEndedCleanly(const StickRunFixture& r) {
  EXPECT_EQ(r.t.screen.WindowDepth(), 0u);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(r.t.screen.RowText(row), std::string(80, ' '));
}

TEST(StickRun, ZrkProgramDownloadsTheStickThenTheSetupProgram) {
  StickRunFixture r;
  r.Source(kZrkProgram);
  r.user.When(22, 17, kSetupQuestion, "y");
  ASSERT_EQ(r.Go({"JET1"}), 0) << r.tool->reporter().Text();

  EXPECT_TRUE(r.Stick().ok()) << r.sim->FaultLine();
  EXPECT_EQ(r.Stick().image, r.CompiledAlone());
  EXPECT_TRUE(r.Throttle().ok()) << r.sim->FaultLine();
  EXPECT_EQ(r.Throttle().image, SetupBytes(125));

  EXPECT_EQ(r.dir.Read("K7RLOAD.DAT"),
            "JET1.K7R\r\n" + std::to_string(platform::PackDosStamp(kSaved)) + "\r\n");
  EXPECT_EQ(r.dir.Read("SVQLOAD.DAT"), "K7RSETUP.ADV\r\n10000\r\nAD\r\n");

  // The road on screen, in order.
  const auto& u = r.user;
  const int title = u.FirstWith(17, 2, "Corvane VELK Compile/Download Utility v3.10");
  const int step1 = u.FirstWith(5, 8, kStep1);
  const int step2 = u.FirstWith(5, 11, kStep2);
  const int transfer = u.FirstWith(15, 15, "             FILE TRANSFER IN PROGRESS");
  const int step3 = u.FirstWith(5, 22, "3. Transfer is complete. " + kStep3);
  const int result = u.FirstWith(33, 14, "DOWNLOAD COMPLETE");
  const int question = u.FirstWith(22, 17, kSetupQuestion);
  const int throttleStep1 = u.FirstWith(5, 8, kThrottleStep1);
  const int setupDone = u.FirstWith(Col(kSetupDone), 15, kSetupDone);
  EXPECT_GE(title, 0);
  EXPECT_LT(title, step1);
  EXPECT_LT(step1, step2);
  EXPECT_LT(step2, transfer);
  EXPECT_LT(transfer, step3);
  EXPECT_LT(step3, result);
  EXPECT_LT(result, question);
  EXPECT_LT(question, throttleStep1);
  EXPECT_LT(throttleStep1, setupDone);

  // Finished steps are dimmed (light grey on blue by default), their text kept.
  const auto& atStep2 = u.frames[step2];
  EXPECT_EQ(atStep2.TextAt(5, 8, static_cast<int>(kStep1.size())), kStep1);
  EXPECT_EQ(atStep2.At(5, 8).attr, 0x17);
  EXPECT_EQ(atStep2.At(75, 9).attr, 0x17);
  EXPECT_EQ(atStep2.At(5, 11).attr, 0x1F);
  EXPECT_EQ(atStep2.TextAt(30, 6, 24), "DOWNLOADING INSTRUCTIONS");
  const std::string step3Line2 = "   Mode Switch in the RUN position and press Button S1.";
  const auto& atStep3 = u.LastWith(5, 23, step3Line2);
  EXPECT_EQ(atStep3.TextAt(5, 22, 70), "3. Transfer is complete. " + kStep3);
  EXPECT_EQ(atStep3.At(29, 19).attr, 0x17);  // the transfer bar, dimmed
  EXPECT_EQ(atStep3.At(8, 20).attr, 0x17);
  EXPECT_EQ(atStep3.TextAt(29, 19, 25), std::string(25, '\xB2'));

  // The result box of a ZRK program: bytes, the switch advice, the key line.
  const std::string advice = "Set the RED SVQ Switch to Analog and the BLACK to Digital";
  const auto& box = u.LastWith(Col(advice), 16, advice);
  EXPECT_NE(box.RowText(15).find("JET1.K7R Used "), std::string::npos);
  EXPECT_NE(box.RowText(15).find(" of 1024 Available Bytes"), std::string::npos);
  EXPECT_EQ(box.TextAt(Col(kPressAnyKey), 17, 25), kPressAnyKey);
  EXPECT_EQ(box.TextAt(33, 14, 17), "DOWNLOAD COMPLETE");

  EXPECT_FALSE(r.tool->StickSupportsHbx());
  ExpectEndedCleanly(r);
}

TEST(StickRun, ThrottleMemorySizeFollowsItsFirstAnswer) {
  struct Case {
    int answer;
    std::size_t bytes;
  } cases[] = {{console::kEnter, 125}, {console::kBackspace, 253}};
  for (const auto& c : cases) {
    StickRunFixture r(c.answer);
    r.Source(kZrkDigitalProgram);
    r.user.When(22, 17, kSetupQuestion, "Y");
    ASSERT_EQ(r.Go({"JET1"}), 0) << r.tool->reporter().Text();
    EXPECT_TRUE(r.Throttle().ok()) << r.sim->FaultLine();
    EXPECT_EQ(r.Throttle().image, SetupBytes(c.bytes)) << c.bytes;
    EXPECT_EQ(r.dir.Read("SVQLOAD.DAT"), "K7RSETUP.ADV\r\n10000\r\nDD\r\n");
    const std::string advice = "Set Both the RED Switch and the BLACK Switch to Digital";
    EXPECT_TRUE(r.Showed(Col(advice), 16, advice));
    EXPECT_EQ(r.tool->StickSupportsHbx(), c.answer == console::kBackspace);
  }
}

TEST(StickRun, SetupAlreadyRecordedIsNotOfferedAgain) {
  StickRunFixture r;
  r.Source(kZrkDigitalProgram);
  r.dir.Write("SVQLOAD.DAT", "K7RSETUP.ADV\r\n10000\r\nAD\r\n");
  ASSERT_EQ(r.Go({"JET1"}), 0);
  EXPECT_FALSE(r.Showed(22, 17, kSetupQuestion));
  EXPECT_TRUE(r.sim->Receptions(Controller::Throttle).empty());
  // Rewritten with the switch code of this program.
  EXPECT_EQ(r.dir.Read("SVQLOAD.DAT"), "K7RSETUP.ADV\r\n10000\r\nDD\r\n");
}

TEST(StickRun, DecliningTheSetupLeavesTheThrottleRecordAlone) {
  const std::string record = "BOMBER.ADV\n2162688\nDA\n";  // as another tool wrote it
  StickRunFixture r;
  r.Source(kZrkProgram);
  r.dir.Write("svqload.dat", record);
  r.user.When(22, 17, kSetupQuestion, "qN");
  ASSERT_EQ(r.Go({"JET1"}), 0);
  EXPECT_TRUE(r.Stick().ok());
  EXPECT_TRUE(r.sim->Receptions(Controller::Throttle).empty());
  EXPECT_EQ(r.dir.Read("svqload.dat"), record);
  EXPECT_FALSE(r.dir.Exists("SVQLOAD.DAT"));
  ExpectEndedCleanly(r);
}

TEST(StickRun, QuietRunOfAnUnchangedFileTouchesNothing) {
  StickRunFixture r;
  r.Source(kZrkProgram);
  r.AlreadyDownloaded();
  ASSERT_EQ(r.Go({"JET1", "q"}), 0);
  EXPECT_FALSE(r.t.screen.Touched());
  EXPECT_TRUE(r.t.tone.events.empty());
  EXPECT_TRUE(r.sim->Receptions(Controller::Stick).empty());
  EXPECT_FALSE(r.dir.Exists("SVQLOAD.DAT"));
}

// A changed file in quiet mode: no question; the title comes after the record check.
TEST(StickRun, QuietRunOfAChangedFileDownloadsIt) {
  StickRunFixture r;
  r.Source("BTN S1 a\r\n");
  r.dir.Write("K7RLOAD.DAT", "JET1.K7R\r\n2162688\r\n");
  ASSERT_EQ(r.Go({"JET1", "1", "Q"}), 0);
  EXPECT_TRUE(r.Stick().ok());
  EXPECT_EQ(r.Stick().image, r.CompiledAlone());
  EXPECT_FALSE(r.Showed(21, 14, "THE SPECIFIED K7R FILE IS ALREADY LOADED"));
  // "1" takes the BIOS path for the stick.
  EXPECT_NE(r.Trace().find(" bios "), std::string::npos);
  EXPECT_EQ(r.Trace().find(" kbc "), std::string::npos);
}

TEST(StickRun, DecliningAnUnchangedFileEndsWithoutResultOrThrottleCheck) {
  StickRunFixture r;
  r.Source(kZrkProgram);
  r.AlreadyDownloaded();
  r.user.When(20, 16, "Do You Wish to Download It Anyway(Y or N)?", "n");
  ASSERT_EQ(r.Go({"JET1"}), 0);
  EXPECT_TRUE(r.tool->AlreadyLoaded());
  EXPECT_FALSE(r.Showed(5, 8, kStep1));
  EXPECT_FALSE(r.Showed(33, 14, "DOWNLOAD COMPLETE"));
  EXPECT_FALSE(r.Showed(22, 17, kSetupQuestion));
  EXPECT_TRUE(r.sim->Receptions(Controller::Stick).empty());
  ExpectEndedCleanly(r);
}

TEST(StickRun, AgreeingToDownloadAnUnchangedFileAgain) {
  StickRunFixture r;
  r.Source("BTN S1 a\r\n");
  r.AlreadyDownloaded();
  r.user.When(20, 16, "Do You Wish to Download It Anyway(Y or N)?", "Y");
  ASSERT_EQ(r.Go({"JET1"}), 0);
  EXPECT_TRUE(r.Stick().ok());
}

// The HBX throttle, named in the source or in CV.CFG, needs a stick that answers BACKSPACE.
TEST(StickRun, HbxProgramOnAStickThatAnsweredEnter) {
  struct Case {
    std::string source, cfg;
  } cases[] = {
      {"USE HBX\r\nBTN S1 a\r\n", ""},
      {"BTN S1 a\r\n", "K7RTHROTTLETYPE=HBX\r\n"},
  };
  for (const auto& c : cases) {
    StickRunFixture r;
    r.Source(c.source);
    if (!c.cfg.empty()) r.dir.Write("CV.CFG", c.cfg);
    ASSERT_EQ(r.Go({"JET1"}), 0);
    EXPECT_TRUE(r.sim->Receptions(Controller::Stick).empty()) << c.source;
    EXPECT_TRUE(r.Showed(34, 15, "COMPILER ERROR"));
    const std::string error = "ERROR: VELK Must Be Updated To Use HBX";
    EXPECT_TRUE(r.Showed(Col(error), 17, error)) << c.source;
    EXPECT_TRUE(r.Showed(5, 22, "3. File Not Transferred. " + kStep3));
    EXPECT_TRUE(r.Showed(32, 14, "COMPILE/LOAD ERROR"));
    const std::string notDownloaded = "JET1.K7R Has Not Been Downloaded to the VELK";
    EXPECT_TRUE(r.Showed(Col(notDownloaded), 15, notDownloaded));
    // One alert: the compiler error box; the result box stays silent after it.
    EXPECT_EQ(r.t.tone.Tones(), (std::vector<int>{1000, 1000, 800, 600, 1000})) << c.source;
  }
}

TEST(StickRun, HbxProgramOnAStickThatAnsweredBackspace) {
  StickRunFixture r(console::kBackspace);
  r.Source("USE HBX\r\nBTN S1 a\r\n");
  ASSERT_EQ(r.Go({"JET1"}), 0);
  EXPECT_TRUE(r.Stick().ok()) << r.sim->FaultLine();
  EXPECT_EQ(r.Stick().image, r.CompiledAlone());
}

TEST(StickRun, CompileErrorInAZrkProgramStillOffersTheSetup) {
  StickRunFixture r;
  r.Source("USE ZRK\r\n\r\nRATE X\r\n");
  r.user.When(22, 17, kSetupQuestion, "n");
  ASSERT_EQ(r.Go({"JET1"}), 0);
  EXPECT_TRUE(r.sim->Receptions(Controller::Stick).empty());
  const std::string error = "ERROR at line 3: Invalid Rate Parameter";
  EXPECT_TRUE(r.Showed(Col(error), 17, error));
  EXPECT_TRUE(r.Showed(22, 17, kSetupQuestion));
}

// A compile error is not a download: the next run asks nothing, and the quiet run that used to
// end silently sends the fixed file.
TEST(StickRun, AfterACompileErrorTheNextRunIsNotAlreadyLoaded) {
  const std::string oldRecord = "OLD.K7R\r\n2162688\r\n";
  std::string afterError;
  {
    StickRunFixture r;
    r.Source("BTN S1 a\r\nRATE X\r\n");
    r.dir.Write("K7RLOAD.DAT", oldRecord);
    ASSERT_EQ(r.Go({"JET1"}), 0);
    EXPECT_TRUE(r.sim->Receptions(Controller::Stick).empty());
    afterError = r.dir.Read("K7RLOAD.DAT");
    EXPECT_EQ(afterError, oldRecord);

    StickRunFixture again;
    again.Source("BTN S1 a\r\nRATE X\r\n");
    again.dir.Write("K7RLOAD.DAT", afterError);
    ASSERT_EQ(again.Go({"JET1"}), 0);
    EXPECT_FALSE(again.tool->AlreadyLoaded());
    EXPECT_FALSE(again.Showed(21, 14, "THE SPECIFIED K7R FILE IS ALREADY LOADED"));
  }
  StickRunFixture quiet;
  quiet.Source("BTN S1 a\r\n");  // fixed, same stamp
  quiet.dir.Write("K7RLOAD.DAT", afterError);
  ASSERT_EQ(quiet.Go({"JET1", "Q"}), 0);
  EXPECT_FALSE(quiet.tool->AlreadyLoaded());
  EXPECT_TRUE(quiet.Stick().ok());
  EXPECT_EQ(quiet.Stick().image, quiet.CompiledAlone());
  EXPECT_EQ(quiet.dir.Read("K7RLOAD.DAT"),
            "JET1.K7R\r\n" + std::to_string(platform::PackDosStamp(kSaved)) + "\r\n");
}

// Ctrl-C while the image goes out: the stick holds part of it, so the record keeps the last
// whole download and the next run sends the file again.
TEST(StickRun, AnInterruptedTransferLeavesTheOldRecord) {
  const std::string oldRecord = "OLD.K7R\r\n2162688\r\n";
  StickRunFixture r;
  r.simOptions.traceFile.clear();
  r.Source("BTN S1 a b c d e f g h\r\n");
  r.dir.Write("K7RLOAD.DAT", oldRecord);
  test_support::TransferInterrupter ctrlC(r.t.screen, r.user);
  EXPECT_THROW(r.Go({"JET1"}), console::Interrupted);
  EXPECT_TRUE(ctrlC.fired);
  EXPECT_FALSE(r.Stick().ok());  // the stick saw the start, not the whole image
  EXPECT_EQ(r.dir.Read("K7RLOAD.DAT"), oldRecord);
}

TEST(StickRun, StepOneWaitsForEnterOnly) {
  StickRunFixture r;
  r.Source("BTN S1 a\r\n");
  r.step1Keys = "\b x";
  r.user.When(5, 8, kStep1, "\r", 5'000'000);
  ASSERT_EQ(r.Go({"JET1"}), 0);
  const auto& u = r.user;
  const std::int64_t shown = u.times[u.FirstWith(5, 8, kStep1)];
  EXPECT_GE(u.times[u.FirstWith(5, 11, kStep2)], shown + 5'000'000);
  EXPECT_TRUE(r.Stick().ok());
}

TEST(StickRun, ErrorsBeforeCompilingGoStraightToTheResultBox) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{}, "ERROR: No .K7R File Specified"},
      {{"jet9"}, "ERROR: Can't Find JET9.K7R"},
      {{"JET9", "Q"}, "ERROR: Can't Find JET9.K7R"},
  };
  for (const auto& c : cases) {
    StickRunFixture r;
    ASSERT_EQ(r.Go(c.args), 0);
    EXPECT_TRUE(r.Showed(Col(c.text), 15, c.text)) << c.text;
    EXPECT_TRUE(r.Showed(17, 2, "Corvane VELK Compile/Download Utility v3.10"));
    EXPECT_FALSE(r.Showed(5, 8, kStep1));
    EXPECT_EQ(r.t.tone.Tones(), (std::vector<int>{800, 600}));
    EXPECT_FALSE(r.dir.Exists("K7RLOAD.DAT"));
    ExpectEndedCleanly(r);
  }
}

// File errors end the run with their DOS code; the text is recorded, the records stay whole.
TEST(StickRun, FileErrorsEndTheRunWithTheirCode) {
  const std::string oldRecord = "OLD.K7R\r\n2162688\r\n";
  struct Case {
    std::string name;
    std::function<void(StickRunFixture&)> setUp;
    int code;
    std::string text;
  } cases[] = {
      {"source is a directory",
       [](StickRunFixture& r) { std::filesystem::create_directory(r.dir.Path("JET1.K7R")); },
       platform::kAccessDenied, "ERROR: Disk/Directory Full or File is Write-Protected"},
      {"source is a dangling link",
       [](StickRunFixture& r) {
         std::filesystem::create_symlink("gone.k7r", r.dir.Path("jet1.k7r"));
       },
       platform::kFileNotFound, "ERROR: File Not Found"},
      {"record line 2 is not a number",
       [](StickRunFixture& r) {
         r.Source("BTN S1 a\r\n");
         r.dir.Write("K7RLOAD.DAT", "JET1.K7R\r\nJUNK\r\n");
       },
       platform::kInvalidNumber, "ERROR: Unknown Disk/System Error"},
      {"macro file is a directory",
       [](StickRunFixture& r) {
         r.Source("BTN S1 a\r\nMDEF PLANE\r\n");
         std::filesystem::create_directory(r.dir.Path("PLANE.M7R"));
       },
       platform::kAccessDenied, "ERROR at line 2: Disk/Directory Full or File is Write-Protected"},
  };
  for (const auto& c : cases) {
    StickRunFixture r;
    c.setUp(r);
    EXPECT_EQ(r.Go({"JET1"}), c.code) << c.name;
    EXPECT_EQ(r.tool->reporter().Text(), c.text) << c.name;
    EXPECT_TRUE(r.sim->Receptions(Controller::Stick).empty()) << c.name;
  }

  StickRunFixture full;
  full.simOptions.traceFile.clear();
  full.Source("BTN S1 a\r\n");
  full.dir.Write("K7RLOAD.DAT", oldRecord);
  {
    testing::FullDisk disk(8);
    EXPECT_EQ(full.Go({"JET1"}), platform::kDiskWrite);
  }
  EXPECT_EQ(full.tool->reporter().Text(), "ERROR: Disk Write Error");
  EXPECT_EQ(full.dir.Read("K7RLOAD.DAT"), oldRecord);
  EXPECT_EQ(full.dir.Entries(),
            (std::vector<std::string>{"JET1.K7R", "K7RLOAD.DAT", "K7RLOAD.DAT.lock"}));
}

// Another run updating a record: this one waits its bounded time, then ends with the lock
// violation and leaves the record as the other run has it.
TEST(StickRun, ARecordAnotherRunHoldsEndsTheRunAsBusy) {
  const std::string oldRecord = "OLD.K7R\r\n2162688\r\n";
  StickRunFixture r;
  r.Source(kZrkProgram);
  r.dir.Write("K7RLOAD.DAT", oldRecord);
  {
    const formats::RecordLock other(r.dir.path(), "K7RLOAD.DAT", [](int) {});
    EXPECT_EQ(r.Go({"JET1"}), platform::kLockViolation);
  }
  EXPECT_EQ(r.tool->reporter().Text(), "ERROR: Record File in Use by Another Run");
  EXPECT_TRUE(r.sim->Receptions(Controller::Stick).empty());
  EXPECT_EQ(r.dir.Read("K7RLOAD.DAT"), oldRecord);
  EXPECT_GE(r.t.clock.NowUs(), formats::kRecordLockWaitMs * 1000);

  // The throttle's record held while the setup record is due: the setup is not recorded.
  StickRunFixture s;
  s.Source(kZrkProgram);
  s.dir.Write("SVQLOAD.DAT", "K7RSETUP.ADV\r\n10000\r\nDD\r\n");
  {
    const formats::RecordLock other(s.dir.path(), "SVQLOAD.DAT", [](int) {});
    EXPECT_EQ(s.Go({"JET1"}), platform::kLockViolation);
  }
  EXPECT_TRUE(s.Stick().ok());
  EXPECT_EQ(s.dir.Read("SVQLOAD.DAT"), "K7RSETUP.ADV\r\n10000\r\nDD\r\n");
}

// CV.CFG is read for the throttle side before the run-error handler is in place: its error
// leaves the run as it is, for main to report the way the run-time system did.
TEST(StickRun, ConfigurationErrorBeforeTheHandlerPassesThrough) {
  StickRunFixture r;
  r.Source("BTN S1 a\r\n");
  std::filesystem::create_directory(r.dir.Path("cv.cfg"));
  try {
    r.Go({"JET1"});
    ADD_FAILURE() << "the run went on without its configuration";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Code(), platform::kAccessDenied);
  }
  EXPECT_FALSE(r.t.screen.Touched());
  EXPECT_FALSE(r.dir.Exists("K7RLOAD.DAT"));
}

TEST(StickRun, FullDiskWhileTheThrottleRecordIsWrittenKeepsTheOldOne) {
  const std::string record = "BOMBER.ADV\r\n2162688\r\nDA\r\n";
  const std::string stickRecord =
      "JET1.K7R\r\n" + std::to_string(platform::PackDosStamp(kSaved)) + "\r\n";
  StickRunFixture r;
  r.simOptions.traceFile.clear();
  r.Source(kZrkProgram);
  r.dir.Write("SVQLOAD.DAT", record);
  r.user.When(22, 17, kSetupQuestion, "y");
  {
    // Room for the new K7RLOAD.DAT, not for the longer SVQLOAD.DAT.
    testing::FullDisk disk(stickRecord.size());
    EXPECT_EQ(r.Go({"JET1"}), platform::kDiskWrite);
  }
  EXPECT_TRUE(r.Throttle().ok());
  EXPECT_EQ(r.tool->reporter().Text(), "ERROR: Disk Write Error");
  EXPECT_EQ(r.dir.Read("SVQLOAD.DAT"), record);
  EXPECT_EQ(r.dir.Read("K7RLOAD.DAT"), stickRecord);
  EXPECT_EQ(r.dir.Entries(),
            (std::vector<std::string>{"JET1.K7R", "K7RLOAD.DAT", "K7RLOAD.DAT.lock", "SVQLOAD.DAT",
                                      "SVQLOAD.DAT.lock"}));
}

TEST(StickRun, QuietOptionSendsTheSetupOverTheBiosPath) {
  StickRunFixture r;
  r.Source(kZrkProgram);
  r.user.When(22, 17, kSetupQuestion, "y");
  ASSERT_EQ(r.Go({"JET1", "Q"}), 0);
  EXPECT_TRUE(r.Stick().ok());
  EXPECT_TRUE(r.Throttle().ok()) << r.sim->FaultLine();
  EXPECT_EQ(r.Throttle().image, SetupBytes(125));
  const std::string stick = r.Trace(), throttle = r.Trace(".throttle");
  EXPECT_NE(stick.find(" kbc "), std::string::npos);
  EXPECT_EQ(stick.find(" bios "), std::string::npos);
  EXPECT_NE(throttle.find(" bios "), std::string::npos);
  EXPECT_EQ(throttle.find(" kbc "), std::string::npos);
}

// The two sides read CV.CFG with their own parsers: a value the plain reader stops at a letter
// the extended reader takes as a name.
TEST(StickRun, EachSideKeepsItsOwnColoursAndBeep) {
  StickRunFixture r;
  r.Source(kZrkProgram);
  r.dir.Write("cv.cfg", "DLMSSGPAPER=2X\r\nDLBEEP=OFF\r\n");
  r.user.When(22, 17, kSetupQuestion, "y");
  ASSERT_EQ(r.Go({"JET1"}), 0);
  const auto& u = r.user;
  // Stick side: paper 0 (the name makes the value 0), no short beeps.
  EXPECT_EQ(u.frames[u.FirstWith(33, 14, "DOWNLOAD COMPLETE")].At(33, 14).attr, 0x0E);
  // Throttle side: paper 2, its short beeps sound.
  EXPECT_EQ(u.frames[u.FirstWith(22, 17, kSetupQuestion)].At(22, 17).attr, 0x2F);
  const int setup = u.FirstWith(Col(kSetupDone), 15, kSetupDone);
  EXPECT_EQ(u.frames[setup].At(33, 14).attr, 0x2E);
  // Stick: result alert; throttle: question alert, then a short beep at each of its 3 prompts.
  EXPECT_EQ(r.t.tone.Tones(), (std::vector<int>{800, 600, 800, 600, 1000, 1000, 1000}));
}

}  // namespace
}  // namespace stick
