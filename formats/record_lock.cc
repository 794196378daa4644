#include "formats/record_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/output_file.h"
#include "platform/run_error.h"

namespace formats {

std::string RecordLock::LockPath(const std::string& dir, const char* recordFile) {
  return dir + "/" + recordFile + ".lock";
}

RecordLock::RecordLock(const std::string& dir, const char* recordFile, const Sleep& sleep,
                       int waitMs) {
  const std::string path = LockPath(dir, recordFile);
  // O_NONBLOCK: a FIFO planted under the name must not hang the open.
  // A throw below closes it again: the member is destroyed with the half-built lock.
  fd_.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!fd_) platform::ThrowFileError(errno, "open " + path, path, true);
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) platform::ThrowFileError(errno, "stat " + path, path);
  if (!S_ISREG(st.st_mode))
    throw platform::RunError(platform::kAccessDenied, "not a file: " + path, path,
                             platform::kNotRegularCause);
  for (int waited = 0;; waited += kRecordLockPollMs) {
    if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0) {
      // A run killed while it wrote the record left its new file; only the lock's holder
      // may tell an abandoned one from one being written, and after a minute none is.
      platform::RemoveStaleNewFiles(dir, recordFile, std::time(nullptr));
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) platform::ThrowFileError(errno, "lock " + path, path, true);
    if (waited >= waitMs)
      throw platform::RunError(platform::kLockViolation,
                               std::string(recordFile) + " is being updated by another run",
                               recordFile);
    sleep(kRecordLockPollMs);
  }
}

}  // namespace formats
