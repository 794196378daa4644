/*
 * Tests the record check and the record write on files in a scratch directory, with a test console
 * in place of screen, keys, clock and tone. RecordFixture sets up a source with a known time; a
 * test then usually plants a K7RLOAD.DAT, runs CheckDownloadRecord or RecordDownload, and looks at
 * the verdict, the screen or the bytes left on disk. An untouched screen stands for no question
 * asked. Failures are compared by run error code.
 */
#include <gtest/gtest.h>

#include "app/tool_ui.h"
#include "console/test_console.h"
#include "formats/k7rload_record.h"
#include "platform/dos_files.h"
#include "platform/run_error.h"
#include "stick/records.h"
#include "stick/test_support.h"
#include "testing/run_error_code.h"

namespace stick {
namespace {

using testing::FullDisk;
using testing::ScratchDir;

constexpr std::time_t kSaved = 1'000'000'000;  // 9 September 2001

// Each test gets its own directory holding JET1.K7R, dated kSaved so that its stamp is known
// beforehand.
struct RecordFixture : ::testing::Test {
  ScratchDir dir;
  console::TestConsole t;
  config::ToolConfig cfg;
  // Declared after the console and the config, which must exist when it is built.
  app::ToolUi ui{t.console, cfg};

  RecordFixture() {
    dir.Write("JET1.K7R", "USE ZRK\r\n");
    dir.SetMtime("JET1.K7R", kSaved);
  }
  // Taken from kSaved, not from the file, so it stays put when a test changes the file's time.
  std::string Stamp() const { return std::to_string(platform::PackDosStamp(kSaved)); }
  // Writes the record by hand, so tests of the check do not lean on RecordDownload.
  void RecordLastDownload(const std::string& name) {
    dir.Write("K7RLOAD.DAT", name + "\r\n" + Stamp() + "\r\n");
  }
  int ExitCodeOf(const std::function<void()>& f) { return test_support::RunErrorCode(f); }
};

// The placeholder only: the record names the file once it has been sent.
TEST_F(RecordFixture, FirstRunCreatesTheRecordAndAsksNothing) {
  const CheckedSource checked = CheckDownloadRecord(ui, dir.path(), "JET1.K7R", false);
  EXPECT_FALSE(checked.alreadyLoaded);
  // The stamp comes back even for a new file, since RecordDownload needs it after the transfer.
  EXPECT_EQ(std::to_string(checked.stamp), Stamp());
  EXPECT_EQ(dir.Read("K7RLOAD.DAT"), "NONE\r\n10000\r\n");
  EXPECT_FALSE(t.screen.Touched());
}

// A different name or stamp is a new download: no question, and the record follows the file.
TEST_F(RecordFixture, ChangedFileOrOtherNameIsDownloadedWithoutAsking) {
  struct Case {
    std::string recordName;
    std::time_t mtime;
  } cases[] = {
      {"JET1.K7R", kSaved + 60},        // saved again
      {"C:\\GAMES\\JET1.K7R", kSaved},  // the same file under another name
      {"jet1.k7r", kSaved},             // names compare exactly
  };
  // Rows share the directory, so each sets both the record and the file's time anew.
  for (const auto& c : cases) {
    RecordLastDownload(c.recordName);
    // 60 seconds is far above the two-second step of a DOS time, so the first row's stamp must
    // differ.
    dir.SetMtime("JET1.K7R", c.mtime);
    EXPECT_FALSE(CheckDownloadRecord(ui, dir.path(), "JET1.K7R", false).alreadyLoaded)
        << c.recordName;
    // Still the last download's: nothing has been sent yet.
    EXPECT_EQ(dir.Read("K7RLOAD.DAT"), c.recordName + "\r\n" + Stamp() + "\r\n");
  }
  EXPECT_FALSE(t.screen.Touched());
}

TEST_F(RecordFixture, UnchangedFileAsksAndOnlyYesOrNoAnswer) {
  struct Case {
    std::string keys;
    bool alreadyLoaded;
    std::size_t left;
  } cases[] = {
      {"N", true, 0},  {"n", true, 0},          {"Y", false, 0},
      {"y", false, 0}, {"\r\bq1 yN", false, 1},  // everything before the y is dropped, the N is not
                                                 // read
  };
  for (const auto& c : cases) {
    console::TestConsole tc;
    app::ToolUi side{tc.console, cfg};
    RecordLastDownload("JET1.K7R");
    tc.keys.TypeText(c.keys);
    EXPECT_EQ(CheckDownloadRecord(side, dir.path(), "JET1.K7R", false).alreadyLoaded,
              c.alreadyLoaded)
        << c.keys;
    // In the last row five keys are refused, y answers as the sixth, and N is left: 1.
    EXPECT_EQ(tc.keys.Remaining(), c.left) << c.keys;
    // One pair of tones per question: refused keys add none.
    EXPECT_EQ(tc.tone.Tones(), (std::vector<int>{800, 600})) << c.keys;
  }
}

TEST_F(RecordFixture, QuietRunSkipsTheQuestion) {
  RecordLastDownload("JET1.K7R");
  // No key is queued, so the verdict comes from the quiet flag alone.
  EXPECT_TRUE(CheckDownloadRecord(ui, dir.path(), "JET1.K7R", true).alreadyLoaded);
  EXPECT_FALSE(t.screen.Touched());
}

// The box is read while it is up: the user's answer comes when the question shows.
TEST_F(RecordFixture, QuestionBoxWithAndWithoutTheThrottleReminder) {
  struct Case {
    const char* svq;  // nullptr: no SVQLOAD.DAT
    // The top border is at row 13. The reminder takes row 16 and pushes the question from 16 to 17
    // and the bottom from 17 to 18.
    int questionRow, left, right, bottom;
    std::string reminder;
  } cases[] = {
      {nullptr, 16, 11, 70, 17, ""},
      {"X.ADV\r\n2162688\r\nDA\r\n", 17, 10, 71, 18,
       "SVQ Switch Settings Were RED to Digital, BLACK to Analog"},
      {"X.ADV\r\n2162688\r\nAD\r\n", 17, 10, 71, 18,
       "SVQ Switch Settings Were RED to Analog, BLACK to Digital"},
      {"K7RSETUP.ADV\r\n10000\r\nDD\r\n", 17, 10, 71, 18,
       "SVQ Switch Setting Were RED to Digital, BLACK to Digital"},
      {"X.ADV\r\nJUNK\r\nAD\r\n", 17, 10, 71, 18,  // a stamp k7rload never reads
       "SVQ Switch Settings Were RED to Analog, BLACK to Digital"},
      {"X.ADV\r\n2162688\r\n", 17, 10, 71, 18,  // no line 3
       "SVQ Switch Setting Were RED to Digital, BLACK to Digital"},
  };
  for (const auto& c : cases) {
    console::TestConsole tc;
    app::ToolUi side{tc.console, cfg};
    testing::ScreenUser user(tc.screen, tc.keys, tc.clock);
    user.When(20, c.questionRow, "Do You Wish to Download It Anyway(Y or N)?", "N");
    // Clears the file of the row before; remove does not mind when there is none.
    std::filesystem::remove(dir.Path("SVQLOAD.DAT"));
    if (c.svq) dir.Write("SVQLOAD.DAT", c.svq);
    RecordLastDownload("JET1.K7R");
    EXPECT_TRUE(CheckDownloadRecord(side, dir.path(), "JET1.K7R", false).alreadyLoaded);
    // The window is closed by now, so the checks read the screen as it was with the question up.
    const auto& box = user.LastWith(20, c.questionRow, "Do You");
    EXPECT_EQ(box.TextAt(21, 14, 40), "THE SPECIFIED K7R FILE IS ALREADY LOADED");
    // Base name JET1 (4 characters): 19 - 2.
    EXPECT_EQ(box.TextAt(17, 15, 48), "JET1.K7R Was the Last File Downloaded by K7RLOAD");
    if (!c.reminder.empty()) {
      // Centred on column 41: 56 characters give 41 - 28 = 13.
      EXPECT_EQ(box.TextAt(41 - static_cast<int>(c.reminder.size() / 2), 16,
                           static_cast<int>(c.reminder.size())),
                c.reminder);
    }
    EXPECT_EQ(box.At(c.left, 13).ch, console::cp437::kTopLeft);
    EXPECT_EQ(box.At(c.right, c.bottom).ch, console::cp437::kBottomRight);
    EXPECT_EQ(box.At(c.left - 1, 13).ch, ' ');
    // Message colours: white on red, the title in yellow.
    EXPECT_EQ(box.At(21, 14).attr, 0x4E);
    EXPECT_EQ(box.At(20, c.questionRow).attr, 0x4F);
    // Closing the window gives back what was underneath.
    EXPECT_EQ(tc.screen.RowText(14), std::string(80, ' '));
    EXPECT_EQ(tc.screen.WindowDepth(), 0u);
  }
}

TEST_F(RecordFixture, NameLineUsesTheBaseNameWithoutDirectory) {
  std::filesystem::create_directory(dir.Path("games"));
  // Lower case on disk, upper case with a backslash in the call: the DOS name lookup has to bridge
  // both.
  dir.Write("games/Cockpit7.k7r", "");
  dir.SetMtime("games/Cockpit7.k7r", kSaved);
  RecordLastDownload("GAMES\\COCKPIT7.K7R");
  testing::ScreenUser user(t.screen, t.keys, t.clock);
  user.When(20, 16, "Do You", "y");
  EXPECT_FALSE(CheckDownloadRecord(ui, dir.path(), "GAMES\\COCKPIT7.K7R", false).alreadyLoaded);
  // COCKPIT7 has 8 characters: 19 - 4 = 15.
  EXPECT_EQ(user.LastWith(20, 16, "Do You").TextAt(15, 15, 12), "COCKPIT7.K7R");
}

TEST_F(RecordFixture, RecordInAnotherCaseIsTheOneReadAndReplaced) {
  dir.Write("k7rload.dat", "JET1.K7R\n" + Stamp() + "\n");  // LF only
  EXPECT_TRUE(CheckDownloadRecord(ui, dir.path(), "JET1.K7R", true).alreadyLoaded);
  // The lock file takes its name from the constant, not from the record found, and stays after the
  // lock is let go.
  EXPECT_EQ(dir.Entries(),
            (std::vector<std::string>{"JET1.K7R", "K7RLOAD.DAT.lock", "k7rload.dat"}));
  // JET2.K7R does not exist here: RecordDownload writes what it is told and does not look for the
  // source.
  RecordDownload(ui, dir.path(), "JET2.K7R", 2162690);
  EXPECT_EQ(dir.Entries(),
            (std::vector<std::string>{"JET1.K7R", "K7RLOAD.DAT.lock", "k7rload.dat"}));
  EXPECT_EQ(dir.Read("k7rload.dat"), "JET2.K7R\r\n2162690\r\n");
}

// Failures end the run with their DOS code and leave the old record whole.
TEST_F(RecordFixture, FileErrorsKeepTheOldRecord) {
  struct Case {
    std::string name, record;
    int code;
  } cases[] = {
      {"not a number", "JET1.K7R\r\n12x\r\n", platform::kInvalidNumber},
      {"line 2 missing", "JET1.K7R\r\n", platform::kInvalidNumber},
      {"empty record", "", platform::kInvalidNumber},
  };
  for (const auto& c : cases) {
    dir.Write("K7RLOAD.DAT", c.record);
    EXPECT_EQ(ExitCodeOf([&] { CheckDownloadRecord(ui, dir.path(), "JET1.K7R", false); }), c.code)
        << c.name;
    EXPECT_EQ(dir.Read("K7RLOAD.DAT"), c.record) << c.name;
  }

  std::filesystem::remove(dir.Path("K7RLOAD.DAT"));
  {
    // The braces end the full disk before the next record is written.
    FullDisk full(4);  // no room for the placeholder
    EXPECT_EQ(ExitCodeOf([&] { CheckDownloadRecord(ui, dir.path(), "JET1.K7R", false); }),
              platform::kDiskWrite);
  }
  // A failed write leaves no half-made record for the next run to read.
  EXPECT_FALSE(dir.Exists("K7RLOAD.DAT"));
  const std::string old = "OLD.K7R\r\n2162688\r\n";
  dir.Write("K7RLOAD.DAT", old);
  {
    FullDisk full(4);
    EXPECT_EQ(ExitCodeOf([&] { RecordDownload(ui, dir.path(), "JET1.K7R", 2162690); }),
              platform::kDiskWrite);
  }
  EXPECT_EQ(dir.Read("K7RLOAD.DAT"), old);
  EXPECT_EQ(dir.Entries(),
            (std::vector<std::string>{"JET1.K7R", "K7RLOAD.DAT", "K7RLOAD.DAT.lock"}));
}

TEST_F(RecordFixture, SourceThatIsADirectoryIsAccessDenied) {
  std::filesystem::create_directory(dir.Path("PLANE.K7R"));
  // The name is found, but a directory cannot be opened for its stamp.
  EXPECT_EQ(ExitCodeOf([&] { CheckDownloadRecord(ui, dir.path(), "PLANE.K7R", false); }),
            platform::kAccessDenied);
}

TEST_F(RecordFixture, ARecordWithCrAloneLineEndsIsReadAsWritten) {
  dir.Write("K7RLOAD.DAT", "JET1.K7R\r" + Stamp() + "\r");
  // True needs both lines read right, since a wrong name or stamp would give false.
  EXPECT_TRUE(CheckDownloadRecord(ui, dir.path(), "JET1.K7R", true).alreadyLoaded);
}

// A name a record cannot hold as one line would break every later run of both tools.
TEST_F(RecordFixture, ANameWithALineEndIsRefusedBeforeAnythingIsRecorded) {
  for (const std::string name : {"JET\n1.K7R", "JET\r1.K7R"}) {
    // The file exists, so the refusal is for the name and not for a missing source.
    dir.Write(name, "USE ZRK\r\n");
    EXPECT_EQ(ExitCodeOf([&] { CheckDownloadRecord(ui, dir.path(), name, false); }),
              platform::kPathNotFound);
    EXPECT_FALSE(formats::StickRecordExists(dir.path())) << "not even the first-run record";
    RecordLastDownload("JET1.K7R");
    EXPECT_EQ(ExitCodeOf([&] { CheckDownloadRecord(ui, dir.path(), name, true); }),
              platform::kPathNotFound);
    EXPECT_EQ(dir.Read("K7RLOAD.DAT"), "JET1.K7R\r\n" + Stamp() + "\r\n");
    // The next name must again start without a record, for the first-run check above.
    std::filesystem::remove(dir.Path("K7RLOAD.DAT"));
  }
}

// The stick tool reads only the name of the throttle's record: a stamp it cannot read does
// not end its run.
TEST(ThrottleRecord, ProgramLineWithoutReadingTheStamp) {
  ScratchDir dir;
  EXPECT_EQ(ThrottleRecordProgram(dir.path()), "NONE");
  // A lower-case file name is found as well, and the bad second line is passed over.
  dir.Write("svqload.dat", "K7RSETUP.ADV\r\nNOT A STAMP\r\nDD\r\n");
  EXPECT_EQ(ThrottleRecordProgram(dir.path()), "K7RSETUP.ADV");
}

}  // namespace
}  // namespace stick
