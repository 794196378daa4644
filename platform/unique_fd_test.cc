#include "platform/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(UniqueFd, ClosesOnceWhateverWayItsOwnerGoes) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  {
    UniqueFd read(pipeFds[0]);
    UniqueFd write(pipeFds[1]);
    UniqueFd moved(std::move(write));
    EXPECT_FALSE(write.Valid());
    EXPECT_EQ(moved.Get(), pipeFds[1]);
    read = std::move(moved);  // closes the read end, takes the write end
    EXPECT_FALSE(IsOpen(pipeFds[0]));
    EXPECT_TRUE(IsOpen(pipeFds[1]));
  }
  EXPECT_FALSE(IsOpen(pipeFds[1]));

  ASSERT_EQ(::pipe(pipeFds), 0);
  UniqueFd kept(pipeFds[0]);
  const int released = kept.Release();
  EXPECT_FALSE(kept.Valid());
  kept.Reset(pipeFds[1]);
  EXPECT_TRUE(IsOpen(released));  // a released descriptor is the caller's
  EXPECT_EQ(kept.Close(), 0);
  EXPECT_FALSE(IsOpen(pipeFds[1]));
  EXPECT_EQ(kept.Close(), 0);  // nothing held: nothing to close, no error
  kept.Reset(released);
}

TEST(UniqueFd, CloseSaysWhatCloseSaid) {
  // A descriptor nobody opened: close fails with EBADF, and Close hands that on.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  UniqueFd(pipeFds[1]).Reset();
  UniqueFd first(pipeFds[0]);
  first.Reset();
  UniqueFd stale(pipeFds[0]);
  EXPECT_EQ(stale.Close(), EBADF);
  EXPECT_FALSE(stale.Valid());
}

}  // namespace
}  // namespace platform
