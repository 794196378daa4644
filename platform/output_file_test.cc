// Outputs are written beside their target and renamed over it when whole: whatever goes wrong,
// the target is either the old file or the new one, never a part of either, and never a device.
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/run_error.h"
#include "testing/full_disk.h"
#include "testing/scratch_dir.h"

namespace platform {
namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> Bytes(const std::string& rel) {
    const std::string text = scratch_.Read(rel);
    return {text.begin(), text.end()};
  }
  // The error writing `bytes` to `path` gives, or an empty one (code 0) when it is written.
  RunError ErrorOfWriting(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    try {
      WriteOutputFile(path, bytes);
    } catch (const RunError& e) {
      return e;
    }
    return RunError(0, "");
  }
  std::vector<std::string> Entries() const { return scratch_.Entries(); }

  test_support::ScratchDir scratch_{"output_file_test"};
  const std::string dir_ = scratch_.path();
};

TEST_F(OutputFileTest, WritesEveryByteAndReplacesALongerFile) {
  const std::string path = dir_ + "/IMAGE.BIN";
  std::vector<std::uint8_t> bytes(3000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  bytes[10] = 0x00;
  bytes[11] = 0x1A;  // no text-mode end mark stops it
  WriteOutputFile(path, bytes);
  EXPECT_EQ(Bytes("IMAGE.BIN"), bytes);

  const std::vector<std::uint8_t> shorter = {0xF5, 0x0D, 0x0A};
  WriteOutputFile(path, shorter);
  EXPECT_EQ(Bytes("IMAGE.BIN"), shorter);
  EXPECT_EQ(Entries(), std::vector<std::string>{"IMAGE.BIN"});
}

// A device, a FIFO or a directory under the name is never opened or replaced: a FIFO would
// block the write, a device node replaced by a file breaks the machine for everyone.
TEST_F(OutputFileTest, FailuresCarryTheirDosCodesAndCauses) {
  std::filesystem::create_directory(dir_ + "/folder");
  ASSERT_EQ(::mkfifo((dir_ + "/fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir_ + "/to-zero").c_str()), 0);
  struct Case {
    std::string path;
    int code;
    std::string cause;
  } cases[] = {
      {dir_ + "/missing/IMAGE.BIN", kPathNotFound, "No such directory"},  // as DOS says it
      {dir_ + "/folder", kAccessDenied, kDirectoryCause},
      {dir_ + "/fifo", kAccessDenied, kNotRegularCause},
      {dir_ + "/to-zero", kAccessDenied, kNotRegularCause},
      {"/dev/full", kAccessDenied, kNotRegularCause},
      {dir_ + "/" + std::string(300, 'N'), kPathNotFound, "name too long"},
  };
  for (const auto& c : cases) {
    const RunError e = ErrorOfWriting(c.path, {1, 2, 3});
    EXPECT_EQ(e.Code(), c.code) << c.path;
    EXPECT_EQ(e.Cause(), c.cause) << c.path;
    EXPECT_EQ(OutputTargetFault(c.path).empty(), c.code != kAccessDenied) << c.path;
  }
  struct stat st {};
  ASSERT_EQ(::lstat((dir_ + "/fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"fifo", "folder", "to-zero"}));
}

TEST_F(OutputFileTest, AFullDiskLeavesTheOldFileWholeAndANewOneAbsent) {
  scratch_.Write("OLD.LST", "the old listing\n");
  const std::vector<std::uint8_t> big(100'000, 'x');
  {
    test_support::FullDisk full(4096);
    EXPECT_EQ(ErrorOfWriting(dir_ + "/OLD.LST", big).Code(), kDiskWrite);
    EXPECT_EQ(ErrorOfWriting(dir_ + "/NEW.LST", big).Code(), kDiskWrite);
  }
  EXPECT_EQ(scratch_.Read("OLD.LST"), "the old listing\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"OLD.LST"});
}

TEST_F(OutputFileTest, ALinkInTheTargetsPlaceIsReplacedNotWrittenThrough) {
  scratch_.Write("victim", "precious\n");
  ASSERT_EQ(::symlink((dir_ + "/victim").c_str(), (dir_ + "/OUT.BIN").c_str()), 0);
  WriteOutputFile(dir_ + "/OUT.BIN", std::vector<std::uint8_t>{7, 8});
  EXPECT_EQ(scratch_.Read("victim"), "precious\n");
  EXPECT_EQ(Bytes("OUT.BIN"), (std::vector<std::uint8_t>{7, 8}));
}

TEST_F(OutputFileTest, NothingShowsUntilCommittedAndAnUncommittedFileLeavesNothing) {
  scratch_.Write("trace", "an earlier run's trace\n");
  {
    OutputFile out(dir_ + "/trace");
    out.Write(std::string_view("1 kbc 7\n"));
    EXPECT_EQ(scratch_.Read("trace"), "an earlier run's trace\n");
    out.Commit();
    EXPECT_EQ(scratch_.Read("trace"), "1 kbc 7\n");
    // A trace goes on after its transfer, in the file now in place.
    out.Write(std::string_view("# restored leds 2\n"));
    out.Commit();
  }
  EXPECT_EQ(scratch_.Read("trace"), "1 kbc 7\n# restored leds 2\n");
  {
    OutputFile abandoned(dir_ + "/other");
    abandoned.Write(std::string_view("cut short"));
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"trace"});
}

TEST_F(OutputFileTest, DevNullAndStdoutAreWrittenAsTheyAre) {
  WriteOutputFile("/dev/null", std::vector<std::uint8_t>{1, 2, 3});
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  ::testing::internal::CaptureStdout();
  std::printf("before ");
  WriteOutputFile("/dev/stdout", std::vector<std::uint8_t>{'i', 'm', 'g'});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "before img");
}

// A run killed while writing a record leaves its new file; the next run holding the record's
// lock removes it once it is older than any write could take, and only files of that shape.
TEST_F(OutputFileTest, StaleNewFilesOfTheTargetAreRemoved) {
  const std::time_t now = std::time(nullptr);
  struct File {
    std::string name;
    int ageSeconds;
    bool stays;
  } files[] = {
      {"SVQLOAD.DAT.Ab3dEf9Z.new", 120, false},
      {"svqload.dat.Zz0000aa.new", 61, false},  // the record as an older tool spelled it
      {"SVQLOAD.DAT.Ab3dEf9Y.new", 10, true},   // a run may still be writing it
      {"SVQLOAD.DAT.new", 120, true},
      {"SVQLOAD.DAT.Ab3d-f9Z.new", 120, true},
      {"SVQLOAD.DAT.Ab3dEf9Z.new.keep", 120, true},
      {"K7RLOAD.DAT.Ab3dEf9Z.new", 120, true},  // another record's
  };
  for (const auto& f : files) {
    scratch_.Write(f.name, "x");
    scratch_.SetMtime(f.name, now - f.ageSeconds);
  }
  scratch_.Write("victim", "precious");
  const std::string link = dir_ + "/SVQLOAD.DAT.Qq1Qq1Qq.new";
  ASSERT_EQ(::symlink("victim", link.c_str()), 0);
  const timeval old[2] = {{now - 120, 0}, {now - 120, 0}};
  ASSERT_EQ(::lutimes(link.c_str(), old), 0);
  RemoveStaleNewFiles(dir_, "SVQLOAD.DAT", now);
  std::vector<std::string> want = {"SVQLOAD.DAT.Qq1Qq1Qq.new", "victim"};
  for (const auto& f : files)
    if (f.stays) want.push_back(f.name);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Entries(), want);
}

}  // namespace
}  // namespace platform
