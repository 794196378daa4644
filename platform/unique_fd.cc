#include "platform/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

void UniqueFd::Reset(int fd) noexcept {
  const int old = std::exchange(fd_, fd);
  if (old >= 0) ::close(old);
}

int UniqueFd::Close() noexcept {
  const int old = Release();
  if (old < 0) return 0;
  // On Linux the descriptor is gone even when close fails, so it is never closed a second time.
  return ::close(old) == 0 ? 0 : errno;
}

}  // namespace platform
