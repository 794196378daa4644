// The two record files as both tools read and write them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "formats/k7rload_record.h"
#include "formats/svqload_record.h"
#include "platform/run_error.h"
#include "testing/full_disk.h"
#include "testing/scratch_dir.h"
#include "testing/run_error_code.h"

namespace formats {
namespace {

using test_support::FullDisk;

struct ScratchDir : test_support::ScratchDir {
  ScratchDir() : test_support::ScratchDir("records_test") {}
};

int CodeOf(const std::function<void()>& f) { return test_support::RunErrorCode(f); }

// Covers the stick record from no file at all, through a lower-case file that a write must reuse,
// to contents whose second line cannot be parsed.
TEST(StickRecordFile, RoundTripInTheExistingFileAndLineTwoMustBeANumber) {
  ScratchDir d;
  EXPECT_FALSE(StickRecordExists(d.path()));
  // A default record carries the placeholders, hence NONE and 10000 on disk.
  WriteStickRecord(d.path(), StickRecord{});
  EXPECT_EQ(d.Read("K7RLOAD.DAT"), "NONE\r\n10000\r\n");
  d.Write("k7rload.dat", "JET1.K7R\n2162688\n");
  // Leaves the lower-case entry alone in the directory, so the read below succeeds only if the
  // lookup ignores case.
  std::filesystem::remove(d.Path("K7RLOAD.DAT"));
  const StickRecord r = ReadStickRecord(d.path());
  EXPECT_EQ(r.name, "JET1.K7R");
  EXPECT_EQ(r.stamp, 2162688);
  WriteStickRecord(d.path(), {"C:\\GAMES\\JET2.K7R", 2162690});
  // A write that created the upper-case name would show up here as a second entry.
  EXPECT_EQ(d.Entries(), std::vector<std::string>{"k7rload.dat"});
  EXPECT_EQ(d.Read("k7rload.dat"), "C:\\GAMES\\JET2.K7R\r\n2162690\r\n");

  for (const char* bad : {"JET1.K7R\r\n12x\r\n", "JET1.K7R\r\n", ""}) {
    d.Write("k7rload.dat", bad);
    EXPECT_EQ(CodeOf([&] { ReadStickRecord(d.path()); }), platform::kInvalidNumber) << bad;
  }
}

TEST(SvqRecordFile, ReadsCrLfOrLfAndWritesCrLfInTheExistingFile) {
  ScratchDir d;
  d.Write("svqload.dat", "JET1.ADV\n2162688\nDA\n");
  auto r = ReadSvqRecord(d.path());
  EXPECT_EQ(r.name, "JET1.ADV");
  EXPECT_EQ(r.stamp, 2162688);
  EXPECT_EQ(r.switchCode, "DA");
  // Changes one field only, so the name and stamp must survive the round trip unchanged.
  r.switchCode = "AD";
  WriteSvqRecord(d.path(), r);
  EXPECT_EQ(d.Entries(), std::vector<std::string>{"svqload.dat"});  // replaced, not doubled
  EXPECT_EQ(d.Read("svqload.dat"), "JET1.ADV\r\n2162688\r\nAD\r\n");
  d.Write("svqload.dat", "K7RSETUP.ADV\r\n10000\r\nDD\r\n");
  EXPECT_EQ(ReadSvqRecord(d.path()).name, "K7RSETUP.ADV");
}

// The strict reading ends the run on a bad line 2; the line reading k7rload uses never does.
TEST(SvqRecordFile, BadOrMissingFilesEndTheRunWithTheirCodes) {
  // `code` is what the strict reading must end with, 0 meaning success; `stampLine` and
  // `switchCode` are the raw text the line reading must return for the same file.
  struct Case {
    const char* text;  // nullptr: no file
    int code;
    const char* stampLine;
    const char* switchCode;
  } cases[] = {
      {nullptr, platform::kFileNotFound, "", ""},
      {"JET1.ADV\r\nTODAY\r\nDD\r\n", platform::kInvalidNumber, "TODAY", "DD"},
      {"JET1.ADV\r\n", platform::kInvalidNumber, "", ""},
      {"JET1.ADV\r\n12 34\r\nDA\r\n", platform::kInvalidNumber, "12 34", "DA"},
      // Blanks around the number are fine; line 3 empty.
      {"JET1.ADV\r\n  2162688 \r\n", 0, "  2162688 ", ""},
  };
  // Each case gets its own directory, so the first one really has no file and none sees a
  // predecessor's record.
  for (const auto& c : cases) {
    ScratchDir d;
    if (c.text) d.Write("SVQLOAD.DAT", c.text);
    const std::string what = c.text ? c.text : "none";
    EXPECT_EQ(CodeOf([&] { ReadSvqRecord(d.path()); }), c.code) << what;
    // With no file there are no lines to compare, and here the line reading must fail as well.
    if (!c.text) {
      EXPECT_EQ(CodeOf([&] { ReadSvqRecordLines(d.path()); }), platform::kFileNotFound);
      continue;
    }
    const SvqRecordLines lines = ReadSvqRecordLines(d.path());
    EXPECT_EQ(lines.name, "JET1.ADV") << what;
    // The stamp is still text at this point, so "  2162688 " keeps its blanks although the strict
    // reading accepts it as a number.
    EXPECT_EQ(lines.stamp, c.stampLine) << what;
    EXPECT_EQ(lines.switchCode, c.switchCode) << what;
  }
}

TEST(SvqRecordFile, SetupProgramRecordFollowsTheThrottleSwitches) {
  ScratchDir d;
  EXPECT_FALSE(SvqRecordExists(d.path()));
  WriteSvqRecord(d.path(), SetupProgramRecord(true));
  EXPECT_EQ(d.Read("SVQLOAD.DAT"), "K7RSETUP.ADV\r\n10000\r\nDD\r\n");
  EXPECT_EQ(ReadSvqRecordLines(d.path()).name, "K7RSETUP.ADV");
  // Renamed between the writes, so the second one must land in the lower-case entry rather than
  // add SVQLOAD.DAT again.
  std::filesystem::rename(d.Path("SVQLOAD.DAT"), d.Path("svqload.dat"));
  WriteSvqRecord(d.path(), SetupProgramRecord(false));
  EXPECT_EQ(d.Entries(), std::vector<std::string>{"svqload.dat"});
  EXPECT_EQ(d.Read("svqload.dat"), "K7RSETUP.ADV\r\n10000\r\nAD\r\n");
  WriteSvqRecord(d.path(), SvqRecord{});
  EXPECT_EQ(d.Read("svqload.dat"), "NONE\r\n10000\r\nDD\r\n");  // the first-run placeholder
}

TEST(RecordFiles, AFullDiskLeavesTheOldRecordWhole) {
  ScratchDir d;
  const std::string oldSvq = "JET1.ADV\r\n2162688\r\nDA\r\n";
  const std::string oldStick = "OLD.K7R\r\n2162688\r\n";
  d.Write("SVQLOAD.DAT", oldSvq);
  d.Write("K7RLOAD.DAT", oldStick);
  // Declared outside the block so that the codes outlive `full`; the expectations and the reads of
  // the old files then run after its scope has ended.
  int svqCode, stickCode;
  {
    FullDisk full(8);
    svqCode = CodeOf([&] { WriteSvqRecord(d.path(), {"JET2.ADV", 2162690, "AD"}); });
    stickCode = CodeOf([&] { WriteStickRecord(d.path(), {"JET1.K7R", 2162690}); });
  }
  EXPECT_EQ(svqCode, platform::kDiskWrite);
  EXPECT_EQ(stickCode, platform::kDiskWrite);
  // The old bytes must still be there in full, which holds only if a failed write never touches
  // the existing record.
  EXPECT_EQ(d.Read("SVQLOAD.DAT"), oldSvq);
  EXPECT_EQ(d.Read("K7RLOAD.DAT"), oldStick);
  // No half-written file left.
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"K7RLOAD.DAT", "SVQLOAD.DAT"}));
}

}  // namespace
}  // namespace formats
