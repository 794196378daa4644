/*
 * Tests name splitting, switch codes and, through a fixture, the download check against a real
 * SVQLOAD.DAT in a scratch directory. The fixture's tests prepare a source and usually a record,
 * queue key presses where a question is expected, and then compare the result with the record's
 * bytes, the drawn frames and the tones. The rule behind most of them is that a check leaves an
 * existing record as it was, and only RecordDownload replaces it.
 */
#include "throttle/records.h"

#include <gtest/gtest.h>

#include "platform/dos_names.h"

#include "console/test_console.h"
#include "platform/dos_files.h"
#include "platform/run_error.h"
#include "throttle/test_support.h"
#include "testing/run_error_code.h"

namespace throttle {
namespace {

using testing::FullDisk;
using testing::ScratchDir;
using testing::ScreenUser;
using testing::ShowsAt;

constexpr std::time_t kSaved = 1700000000;  // a Tuesday in November 2023
// Decimal text, the form in which the record's second line holds a stamp.
const std::string kSavedStamp = std::to_string(platform::PackDosStamp(kSaved));

int CodeOf(const std::function<void()>& f) { return test_support::RunErrorCode(f); }

// The last dot starts the extension, so OLD.V1.ADV keeps OLD.V1 as its base. The base is cut to
// eight characters and the extension to a dot and three more: LONGERNAME.ADVX gives LONGERNA and
// .ADV.
TEST(SplitSourceName, DirectoryBaseAndExtensionAsDosCutsThem) {
  struct Case {
    std::string name, dir, base, ext;
  } cases[] = {
      {"JET1.ADV", "", "JET1", ".ADV"},
      {"C:\\GAMES\\JET1.ADV", "C:\\GAMES\\", "JET1", ".ADV"},
      {"games/f16/JET1.ADV", "games/f16/", "JET1", ".ADV"},
      {"JET1.", "", "JET1", "."},
      {"LONGERNAME.ADVX", "", "LONGERNA", ".ADV"},
      {"A:NOEXT", "A:", "NOEXT", ""},
      {"OLD.V1.ADV", "", "OLD.V1", ".ADV"},
  };
  for (const auto& c : cases) {
    const auto p = platform::SplitDosName(c.name);
    EXPECT_EQ(p.dir, c.dir) << c.name;
    EXPECT_EQ(p.base, c.base) << c.name;
    EXPECT_EQ(p.ext, c.ext) << c.name;
  }
  // The directory is 71 characters with its backslash; the cut to 67 loses the backslash and three
  // of the Ds.
  EXPECT_EQ(platform::SplitDosName(std::string(70, 'D') + "\\JET1.ADV").dir, std::string(67, 'D'));
}

TEST(SwitchCodeFor, HatMattersOnlyForGameTypesOneAndTwo) {
  struct Case {
    int gameType;
    bool hat;
    const char* code;
  } cases[] = {{0, false, "AD"}, {0, true, "AD"},  {1, true, "DD"},
               {2, true, "DD"},  {1, false, "DA"}, {2, false, "DA"}};
  for (const auto& c : cases) EXPECT_EQ(SwitchCodeFor(c.gameType, c.hat), c.code) << c.gameType;
}

// Each test starts with a new directory that holds JET1.ADV with a fixed time and no record, so a
// test that needs an earlier download must call Record first.
class RecordCheck : public ::testing::Test {
 protected:
  RecordCheck() {
    dir.Write("JET1.ADV", "GAME 1\r\n");
    dir.SetMtime("JET1.ADV", kSaved);
  }
  // True means the run should stop: the file is unchanged and the user did not ask for it again.
  // After a Y the result is false, although the record still matches.
  bool Check(const std::string& name = "JET1.ADV") {
    return CheckDownloadRecord(ui, dir.path(), name).alreadyLoaded;
  }
  // Writes the three lines directly rather than through RecordDownload, so a test can also plant a
  // stamp or code that is malformed.
  void Record(const std::string& name, const std::string& stamp, const std::string& code) {
    dir.Write("SVQLOAD.DAT", name + "\r\n" + stamp + "\r\n" + code + "\r\n");
  }

  ScratchDir dir;
  console::TestConsole t;
  config::ToolConfig cfg;
  // Must stay below `t` and `cfg`: members are built in order of declaration, and this one is
  // built from both.
  app::ToolUi ui{t.console, cfg};
  ScreenUser user{t.screen, t.keys, t.clock};
};

// The placeholder only: the record names the file once it has been sent.
TEST_F(RecordCheck, FirstRunCreatesTheRecordAndAsksNothing) {
  const CheckedSource checked = CheckDownloadRecord(ui, dir.path(), "JET1.ADV");
  EXPECT_FALSE(checked.alreadyLoaded);
  EXPECT_EQ(checked.stamp, platform::PackDosStamp(kSaved));
  EXPECT_EQ(dir.Read("SVQLOAD.DAT"), "NONE\r\n10000\r\nDD\r\n");
  EXPECT_TRUE(t.tone.events.empty());
  EXPECT_TRUE(user.frames.empty());  // nothing drawn
}

// DOS times count in steps of two seconds, so a file time moved by two is sure to give another
// stamp. The second case shows that names are compared as text: .\JET1.ADV and JET1.ADV count as
// different files.
TEST_F(RecordCheck, ANewNameOrANewStampIsANewFile) {
  struct Case {
    std::string recordName, recordStamp, sourceName;
  } cases[] = {
      {"JET1.ADV", std::to_string(platform::PackDosStamp(kSaved - 2)), "JET1.ADV"},  // touched
      {".\\JET1.ADV", kSavedStamp, "JET1.ADV"},  // the same file by another name
      {"K7RSETUP.ADV", "10000", "JET1.ADV"},
  };
  for (const auto& c : cases) {
    Record(c.recordName, c.recordStamp, "AD");
    EXPECT_FALSE(Check(c.sourceName)) << c.recordName;
    // Still the last download's: nothing has been sent yet.
    EXPECT_EQ(dir.Read("SVQLOAD.DAT"), c.recordName + "\r\n" + c.recordStamp + "\r\nAD\r\n");
  }
  EXPECT_TRUE(t.tone.events.empty());
}

TEST_F(RecordCheck, UnchangedFileAsksAndRemindsOfTheSwitches) {
  struct Case {
    std::string code;
    int col;
    std::string advice;
  } cases[] = {
      {"AD", 8, "The RED Switch should be in Analog and the BLACK Switch in Digital"},
      {"DD", 13, "Both the RED and BLACK Switches should be set to Digital"},
      {"DA", 8, "The RED Switch should be in Digital and the BLACK Switch in Analog"},
      {"", 8, "The RED Switch should be in Digital and the BLACK Switch in Analog"},
  };
  for (const auto& c : cases) {
    // Without this, a frame from the case before could satisfy the search for the advice.
    user.Clear();
    Record("JET1.ADV", kSavedStamp, c.code);
    // Neither x nor Enter may settle the question; the empty queue afterwards shows that the N was
    // read too.
    t.keys.TypeText("x\rN");
    EXPECT_TRUE(Check()) << c.code;
    EXPECT_EQ(t.keys.Remaining(), 0u);
    EXPECT_TRUE(user.Showed(c.col, 16, c.advice)) << c.code;
    // Answered N, the record holds what it held.
    EXPECT_EQ(dir.Read("SVQLOAD.DAT"), "JET1.ADV\r\n" + kSavedStamp + "\r\n" + c.code + "\r\n");
  }
  // The frames searched here are those of the last case, since each pass of the loop clears the
  // earlier ones.
  const int shown = user.FirstWith(20, 17, "Do You Wish to Download It Anyway(Y or N)?");
  ASSERT_GE(shown, 0);
  const auto& box = user.frames[static_cast<std::size_t>(shown)];
  EXPECT_TRUE(ShowsAt(box, 21, 14, "THE SPECIFIED ADV FILE IS ALREADY LOADED"));
  EXPECT_EQ(box.At(21, 14).attr, console::Screen::MakeAttr(14, 4));
  EXPECT_TRUE(ShowsAt(box, 17, 15, "JET1.ADV Was the Last File Downloaded by SVQLOAD"));
  EXPECT_EQ(box.At(17, 15).attr, console::Screen::MakeAttr(15, 4));
  EXPECT_EQ(box.At(6, 13).ch, console::cp437::kTopLeft);
  EXPECT_EQ(box.At(75, 18).ch, console::cp437::kBottomRight);
  // The window is closed again: the screen is as it was before the question.
  EXPECT_EQ(t.screen.RowText(14), std::string(80, ' '));
  EXPECT_EQ(t.screen.WindowDepth(), 0u);
  // Tones add up over the whole test: four cases, each sounding 800 and then 600.
  EXPECT_EQ(t.tone.Tones(), (std::vector<int>{800, 600, 800, 600, 800, 600, 800, 600}));
}

// The line is centred: F16FALCN is four letters longer than JET1, so it starts two columns further
// left, at 15 instead of 17.
TEST_F(RecordCheck, YesDownloadsAgainAndTheNameLineMovesWithTheBaseName) {
  dir.Write("F16FALCN.ADV", "GAME 1\r\n");
  dir.SetMtime("F16FALCN.ADV", kSaved);
  Record("F16FALCN.ADV", kSavedStamp, "DD");
  t.keys.Type('y');
  EXPECT_FALSE(Check("F16FALCN.ADV"));
  EXPECT_TRUE(user.Showed(15, 15, "F16FALCN.ADV Was the Last File Downloaded by SVQLOAD"));
}

TEST_F(RecordCheck, FileErrorsEndTheRun) {
  Record("JET1.ADV", "NOT A STAMP", "DD");
  EXPECT_EQ(CodeOf([&] { Check(); }), platform::kInvalidNumber);
  std::filesystem::create_directory(dir.Path("FOLDER.ADV"));
  // The record still holds the bad stamp here, so this code also shows that the source file's
  // error is met before the record's.
  EXPECT_EQ(CodeOf([&] { Check("FOLDER.ADV"); }), platform::kAccessDenied);
  // With the record gone, the next check has to write the placeholder, which is the write that
  // must fail.
  std::filesystem::remove(dir.Path("SVQLOAD.DAT"));
  int code;
  {
    FullDisk full(8);  // no room for the placeholder
    code = CodeOf([&] { Check(); });
  }
  EXPECT_EQ(code, platform::kDiskWrite);
  // A failed first write must leave no partial record behind for the next run to read.
  EXPECT_FALSE(dir.Exists("SVQLOAD.DAT"));

  Record("JET1.ADV", kSavedStamp, "DA");
  {
    FullDisk full(8);
    code = CodeOf([&] { RecordDownload(ui, dir.path(), "JET2.ADV", 2162690, "AD"); });
  }
  EXPECT_EQ(code, platform::kDiskWrite);
  // The failed replacement left the old entry whole; the same call succeeds below once the disk
  // has room.
  EXPECT_EQ(dir.Read("SVQLOAD.DAT"), "JET1.ADV\r\n" + kSavedStamp + "\r\nDA\r\n");
  RecordDownload(ui, dir.path(), "JET2.ADV", 2162690, "AD");
  EXPECT_EQ(dir.Read("SVQLOAD.DAT"), "JET2.ADV\r\n2162690\r\nAD\r\n");
}

// A name a record cannot hold as one line would break every later run of both tools.
TEST_F(RecordCheck, ANameWithALineEndIsRefusedBeforeAnythingIsRecorded) {
  const std::string name = "JET\n1.ADV";
  // The file really exists under this name, so the error comes from the line end and not from a
  // missing file.
  dir.Write(name, "GAME 1\r\n");
  EXPECT_EQ(CodeOf([&] { Check(name); }), platform::kPathNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("SVQLOAD.DAT"))) << "not even the first-run record";
  Record("JET1.ADV", kSavedStamp, "DA");
  EXPECT_EQ(CodeOf([&] { Check("JET\r1.ADV"); }), platform::kPathNotFound);
  EXPECT_EQ(dir.Read("SVQLOAD.DAT"), "JET1.ADV\r\n" + kSavedStamp + "\r\nDA\r\n");
}

}  // namespace
}  // namespace throttle
