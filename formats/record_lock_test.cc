// The record lock between runs. flock() belongs to an open file description, so two locks
// taken in one process contend just as two processes do; one case uses a second process too.
#include "formats/record_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include "formats/svqload_record.h"
#include "platform/run_error.h"
#include "platform/unique_fd.h"
#include "testing/scratch_dir.h"
#include "testing/run_error_code.h"

namespace formats {
namespace {

struct ScratchDir : test_support::ScratchDir {
  ScratchDir() : test_support::ScratchDir("record_lock_test") {}
};

int CodeOf(const std::function<void()>& f) { return test_support::RunErrorCode(f); }

TEST(RecordLock, ASecondLockWaitsItsTimeThenTheRecordIsBusy) {
  ScratchDir d;
  int slept = 0;
  const RecordLock::Sleep count = [&](int ms) { slept += ms; };
  {
    const RecordLock first(d.path(), kThrottleRecordFile, count);
    EXPECT_EQ(slept, 0);
    EXPECT_EQ(CodeOf([&] { RecordLock second(d.path(), kThrottleRecordFile, count, 400); }),
              platform::kLockViolation);
    EXPECT_GE(slept, 400);
    EXPECT_LT(slept, 400 + 2 * kRecordLockPollMs);
    // Another record's lock is another lock.
    EXPECT_EQ(CodeOf([&] { RecordLock other(d.path(), "K7RLOAD.DAT", count, 0); }), 0);
  }
  // Released with its scope: the next run gets it at once, and the lock file stays.
  slept = 0;
  EXPECT_EQ(CodeOf([&] { RecordLock again(d.path(), kThrottleRecordFile, count, 0); }), 0);
  EXPECT_EQ(slept, 0);
  EXPECT_TRUE(d.Exists("SVQLOAD.DAT.lock"));
}

TEST(RecordLock, ALockReleasedDuringTheWaitIsTaken) {
  ScratchDir d;
  auto first = std::make_unique<RecordLock>(d.path(), kThrottleRecordFile, [](int) {});
  int tries = 0;
  const RecordLock::Sleep releaseOnThirdSleep = [&](int) {
    if (++tries == 3) first.reset();
  };
  EXPECT_EQ(CodeOf([&] { RecordLock second(d.path(), kThrottleRecordFile, releaseOnThirdSleep); }),
            0);
  EXPECT_EQ(tries, 3);
}

TEST(RecordLock, AnotherProcessHoldingTheLockMakesTheRecordBusy) {
  ScratchDir d;
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const platform::UniqueFd owned[] = {platform::UniqueFd(ready[0]), platform::UniqueFd(ready[1]),
                                      platform::UniqueFd(done[0]), platform::UniqueFd(done[1])};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 1;
    try {
      const RecordLock held(d.path(), kThrottleRecordFile, [](int) {});
      char c = 1;
      if (::write(ready[1], &c, 1) == 1 && ::read(done[0], &c, 1) >= 0) status = 0;
    } catch (...) {
    }
    ::_exit(status);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(CodeOf([&] {
              RecordLock mine(
                  d.path(), kThrottleRecordFile, [](int) {}, 100);
            }),
            platform::kLockViolation);
  ASSERT_EQ(::write(done[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(CodeOf([&] {
              RecordLock mine(
                  d.path(), kThrottleRecordFile, [](int) {}, 0);
            }),
            0);
}

// The lock survives the record's replacement: it is not on the record's inode.
TEST(RecordLock, HoldsAcrossTheRecordsReplacement) {
  ScratchDir d;
  const RecordLock held(d.path(), kThrottleRecordFile, [](int) {});
  WriteSvqRecord(d.path(), SvqRecord{});
  WriteSvqRecord(d.path(), SetupProgramRecord(true));
  EXPECT_EQ(CodeOf([&] {
              RecordLock mine(
                  d.path(), kThrottleRecordFile, [](int) {}, 0);
            }),
            platform::kLockViolation);
}

TEST(RecordLock, APlantedLinkOrFifoIsRefusedNotFollowed) {
  ScratchDir d;
  d.Write("victim", "keep me");
  std::filesystem::create_symlink(d.Path("victim"), d.Path("SVQLOAD.DAT.lock"));
  EXPECT_EQ(CodeOf([&] { RecordLock l(d.path(), kThrottleRecordFile, [](int) {}); }),
            platform::kPathNotFound);
  EXPECT_EQ(d.Read("victim"), "keep me");
  std::filesystem::create_symlink(d.Path("nowhere"), d.Path("K7RLOAD.DAT.lock"));
  EXPECT_NE(CodeOf([&] { RecordLock l(d.path(), "K7RLOAD.DAT", [](int) {}); }), 0);
  EXPECT_FALSE(d.Exists("nowhere"));

  ScratchDir f;
  ASSERT_EQ(::mkfifo(f.Path("SVQLOAD.DAT.lock").c_str(), 0600), 0);
  EXPECT_EQ(CodeOf([&] { RecordLock l(f.path(), kThrottleRecordFile, [](int) {}); }),
            platform::kAccessDenied);

  // The line the user reads must say why, not just "Path Not Found".
  try {
    RecordLock l(d.path(), kThrottleRecordFile, [](int) {});
    ADD_FAILURE() << "the planted link was taken";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.Cause(), "is a symbolic link");
  }
}

// A run killed (SIGKILL) while writing the record leaves SVQLOAD.DAT.<random>.new; the next
// run that holds the lock clears it once it is a minute old, and leaves a young one alone.
TEST(RecordLock, TakingItClearsNewFilesKilledRunsLeft) {
  ScratchDir d;
  const std::time_t now = std::time(nullptr);
  d.Write("SVQLOAD.DAT.Kill3dRn.new", "JET1.ADV\r\n");
  d.SetMtime("SVQLOAD.DAT.Kill3dRn.new", now - 3600);
  d.Write("SVQLOAD.DAT.Writ1ng0.new", "JET1.ADV\r\n");
  d.Write("K7RLOAD.DAT.Kill3dRn.new", "HELO.K7R\r\n");
  d.SetMtime("K7RLOAD.DAT.Kill3dRn.new", now - 3600);
  {
    const RecordLock lock(d.path(), kThrottleRecordFile, [](int) {});
  }
  EXPECT_FALSE(d.Exists("SVQLOAD.DAT.Kill3dRn.new"));
  EXPECT_TRUE(d.Exists("SVQLOAD.DAT.Writ1ng0.new"));
  EXPECT_TRUE(d.Exists("K7RLOAD.DAT.Kill3dRn.new")) << "another record's, under another lock";
}

}  // namespace
}  // namespace formats
