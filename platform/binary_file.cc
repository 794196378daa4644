/*
 * Writes a byte span to a file with plain POSIX calls, going on after short or interrupted writes
 * and turning each failure into a thrown error.
 */
#include "platform/binary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/run_error.h"

namespace platform {

void WriteBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Creating a file can only miss its directory: DOS's "path not found", for both tools.
    if (errno == ENOENT) throw RunError(kPathNotFound, "create " + path, path);
    ThrowFileError(errno, "create " + path, path, true);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved before close can change errno. A write that returns 0 sets no errno, so it is
      // reported as a full disk.
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      ThrowFileError(e, "write " + path, path, true);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ThrowFileError(errno, "close " + path, path, true);
}

}  // namespace platform
