// Replacing a record: the file written beside it is the run's own, whatever lies around it,
// and nothing of it is left when the write fails.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dos_files.h"
#include "platform/run_error.h"
#include "testing/scratch_dir.h"

namespace platform {
namespace {

class RecordWrite : public ::testing::Test {
 protected:
  std::string At(const std::string& rel) const { return scratch_.Path(rel); }
  std::string Read(const std::string& rel) const { return scratch_.Read(rel); }
  void Write(const std::string& rel, const std::string& text) const { scratch_.Write(rel, text); }
  std::vector<std::string> Entries() const { return scratch_.Entries(); }
  test_support::ScratchDir scratch_{"record_write_test"};
  const std::string dir_ = scratch_.path();
};

// The links sit under names a writer might pick for its new file. Writing through either would
// change "victim"; the final listing shows that both links are still there and that no further
// file was left.
TEST_F(RecordWrite, APlantedLinkBesideTheRecordIsNeverFollowed) {
  Write("victim", "precious\n");
  Write("K7RLOAD.DAT", "OLD.K7R\r\n10000\r\n");
  ASSERT_EQ(::symlink(At("victim").c_str(), At("K7RLOAD.DAT.new").c_str()), 0);
  ASSERT_EQ(::symlink(At("victim").c_str(), At("K7RLOAD.DAT.tmp").c_str()), 0);
  ReplaceTextFile(At("K7RLOAD.DAT"), {"JET1.K7R", "2162688"});
  EXPECT_EQ(Read("K7RLOAD.DAT"), "JET1.K7R\r\n2162688\r\n");
  EXPECT_EQ(Read("victim"), "precious\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"K7RLOAD.DAT", "K7RLOAD.DAT.new",
                                                 "K7RLOAD.DAT.tmp", "victim"}));
}

TEST_F(RecordWrite, AFailedRenameLeavesNothingOfItsOwn) {
  // A non-empty directory in the record's place: the rename fails after the write succeeded.
  std::filesystem::create_directories(At("SVQLOAD.DAT/inside"));
  try {
    ReplaceTextFile(At("SVQLOAD.DAT"), {"JET1.ADV", "2162688", "DD"});
    FAIL();
  } catch (const RunError& e) {
    // The exact code is left open, but the error must name the record the caller asked for, not
    // the file written beside it.
    EXPECT_NE(e.Code(), 0);
    EXPECT_EQ(e.File(), At("SVQLOAD.DAT"));
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"SVQLOAD.DAT"});
}

// The second write must succeed over the first one's result, and a file left behind by either
// would show up in the listing.
TEST_F(RecordWrite, TwoWritesInARowEachUseAFreshFile) {
  for (const char* name : {"A.ADV", "B.ADV"}) {
    ReplaceTextFile(At("SVQLOAD.DAT"), {name, "1", "DD"});
    EXPECT_EQ(Entries(), std::vector<std::string>{"SVQLOAD.DAT"});
  }
  EXPECT_EQ(Read("SVQLOAD.DAT"), "B.ADV\r\n1\r\nDD\r\n");
}

// The reader ends a line at CR as well as LF. "A\nB.K7R" would come back as "A" and "B.K7R",
// pushing the stamp from the second line to the third.
TEST_F(RecordWrite, ALineThatWouldNotComeBackAsOneLineIsRefusedBeforeWriting) {
  Write("K7RLOAD.DAT", "OLD.K7R\r\n10000\r\n");
  for (const std::string bad : {"A\nB.K7R", "A\rB.K7R", "\n"}) {
    EXPECT_FALSE(FitsOneRecordLine(bad));
    try {
      ReplaceTextFile(At("K7RLOAD.DAT"), {bad, "2162688"});
      ADD_FAILURE() << "written";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Code(), kPathNotFound);
    }
    // Checked after each refusal, since the old record has to survive byte for byte with no new
    // file beside it.
    EXPECT_EQ(Read("K7RLOAD.DAT"), "OLD.K7R\r\n10000\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"K7RLOAD.DAT"});
  }
  // Blanks and backslashes are ordinary characters in a record line; the refusals above all
  // involve a CR or LF.
  EXPECT_TRUE(FitsOneRecordLine("GAMES\\JET 1.K7R"));
}

}  // namespace
}  // namespace platform
