#pragma once
// A disk that fills up: while a FullDisk lives, no file may grow past the given size.
#include <signal.h>
#include <sys/resource.h>

namespace test_support {

// A write beyond `bytes` fails with EFBIG as on a full disk, instead of killing the test
// with SIGXFSZ.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

}  // namespace test_support
