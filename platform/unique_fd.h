#pragma once
// The one owner of a file descriptor: every descriptor the tools open lives in one of these,
// so an early return or an exception on an error path cannot leak it.
#include <utility>

namespace platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const noexcept { return fd_; }
  bool Valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return Valid(); }

  // Hands the descriptor over without closing it.
  int Release() noexcept { return std::exchange(fd_, -1); }
  // Closes the descriptor held, if any, and takes `fd`. Whatever close says is dropped: the
  // callers that must know whether written data reached the file use Close.
  void Reset(int fd = -1) noexcept;
  // Closes now: 0, or the errno of a failed close (a file's last write can fail only here).
  // A descriptor that was not open closes with 0.
  int Close() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace platform
