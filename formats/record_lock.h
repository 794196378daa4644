#pragma once
// An advisory lock that two runs (of either tool) take around each read-check-write of the
// same record file, so one never reads the other's half-done update or writes over it.
//
// The lock is flock() on "<record>.lock" beside the record, not on the record: the record is
// replaced by a rename, and a lock on the old inode would not hold anyone off the new one. The
// lock file is created once and never removed (removing it would let a late-comer lock a
// fresh inode while another run still holds the old one).
#include <functional>
#include <string>

#include "platform/unique_fd.h"

namespace formats {

// How long a run waits for another run's record update before it gives up. Updates take
// milliseconds; only a run that is stuck (stopped, or on a hung disk) holds the lock longer.
inline constexpr int kRecordLockWaitMs = 3000;
inline constexpr int kRecordLockPollMs = 50;

class RecordLock {
 public:
  // Sleeps `ms` milliseconds between tries; the run's clock, so a pending signal ends the
  // wait and tests wait on virtual time.
  using Sleep = std::function<void(int ms)>;

  // Locks `recordFile`'s lock file in `dir`, waiting up to `waitMs`, then removes the new files
  // of the record that killed runs left behind, once a minute old. Throws platform::RunError:
  // kLockViolation when the record stays busy, a file error when the lock file cannot be
  // opened (a planted link is refused, never followed) or is not a regular file.
  RecordLock(const std::string& dir, const char* recordFile, const Sleep& sleep,
             int waitMs = kRecordLockWaitMs);
  // Closing the only descriptor releases the lock.
  ~RecordLock() = default;
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

  static std::string LockPath(const std::string& dir, const char* recordFile);

 private:
  platform::UniqueFd fd_;
};

}  // namespace formats
