/*
 * Runs TerminalKeys against a real pseudo-terminal and the monotonic clock, so polling, sleeping
 * and decoding are tested together. Type writes to the master, the keys object reads the slave,
 * and WaitMs turns a relative time into the deadline the wait expects. The tty must be in key mode
 * before anything is typed, otherwise line editing would hold the bytes back until a line ends.
 * The last test looks at the terminal settings alone.
 */
#include "console/terminal/keys.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/interrupt.h"
#include "console/real_clock.h"
#include "console/terminal/tty.h"
#include "platform/unique_fd.h"

namespace console {
namespace {

// A pseudo-terminal: the test types on the master side, the keys are read on the slave.
class PtyKeys : public testing::Test {
 protected:
  void SetUp() override {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    master_.Reset(master);
    slave_.Reset(slave);
    tty_ = std::make_unique<TerminalTty>(slave_.Get());
    tty_->EnterKeyMode();
    keys_ = std::make_unique<TerminalKeys>(slave_.Get(), clock_, true);
  }
  // The keys and the tty object go first, while slave_ still holds the descriptor they were given.
  void TearDown() override {
    keys_.reset();
    tty_.reset();
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Counts codes, not keys: an arrow key needs two. Read waits without a deadline, so asking for
  // more codes than were typed never returns.
  std::vector<int> ReadCodes(std::size_t n) {
    std::vector<int> out;
    while (out.size() < n) out.push_back(keys_->Read());
    return out;
  }
  bool WaitMs(int ms) { return keys_->WaitPendingUntil(clock_.NowUs() + ms * 1000); }

  platform::UniqueFd master_, slave_;
  MonotonicClock clock_;
  std::unique_ptr<TerminalTty> tty_;
  std::unique_ptr<TerminalKeys> keys_;
};

TEST_F(PtyKeys, NothingTypedTheWaitEndsAtItsDeadline) {
  EXPECT_FALSE(keys_->Pending());
  const auto start = clock_.NowUs();
  EXPECT_FALSE(WaitMs(30));
  EXPECT_GE(clock_.NowUs() - start, 30'000);
  EXPECT_FALSE(WaitMs(-5));  // a deadline gone by is no wait at all
}

TEST_F(PtyKeys, KeyModeLeavesCrAndControlCodesAlone) {
  Type("\r\n\x7f\x08q\x13");  // Ctrl-S would stop output with flow control on
  ASSERT_TRUE(WaitMs(1000));
  EXPECT_EQ(ReadCodes(6), (std::vector<int>{13, 13, 8, 8, 'q', 0x13}));
  EXPECT_FALSE(keys_->Pending());
}

TEST_F(PtyKeys, LoneEscapeArrivesAfterTheTerminalFallsSilent) {
  Type("\x1b");
  // Returns soon after the 25 ms settle time rather than after the full second, because the held
  // ESC sets the wake-up.
  ASSERT_TRUE(WaitMs(1000));
  EXPECT_EQ(keys_->Read(), 27);
  EXPECT_FALSE(keys_->Pending());
}

TEST_F(PtyKeys, SequenceSplitAcrossWritesIsOneKey) {
  Type("\x1b[");
  // This call takes both bytes into the decoder, so the sequence really is split over two reads.
  EXPECT_FALSE(keys_->Pending());
  Type("A");
  EXPECT_EQ(ReadCodes(2), (std::vector<int>{0, 72}));
  // 60 ms is well past the 25 ms settle time, so any leftover piece would have turned into a key
  // by now.
  EXPECT_FALSE(WaitMs(60));  // nothing made up from the pieces
}

TEST_F(PtyKeys, KeysFasterThanReadNoneLostNoneDoubled) {
  std::string typed;
  std::vector<int> want;
  for (int i = 0; i < 2000; ++i) {
    typed += static_cast<char>('0' + i % 10);
    want.push_back('0' + i % 10);
    if (i % 100 == 0) {
      typed += "\x1bOP";
      want.insert(want.end(), {0, 59});
    }
  }
  // Types from a second thread so that writing and reading overlap. The 2060 bytes, 20 of the
  // sequences among them, must give 2040 codes.
  std::thread typist([&] {
    for (std::size_t at = 0; at < typed.size(); at += 97) Type(typed.substr(at, 97));
  });
  const auto got = ReadCodes(want.size());
  typist.join();
  EXPECT_EQ(got, want);
  EXPECT_FALSE(WaitMs(60));
}

TEST_F(PtyKeys, TerminalGoneEndsTheWaitAsHangUp) {
  // With the master closed the slave reports a hang-up or the end of input, and Drain throws for
  // either.
  master_.Reset();
  try {
    keys_->WaitPendingUntil(kForever);
    FAIL() << "the wait went on without a terminal";
  } catch (const Interrupted& e) {
    EXPECT_EQ(e.signal, SIGHUP);
  }
}

TEST(TerminalTty, KeyModeAndBack) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const platform::UniqueFd ownMaster(master), ownSlave(slave);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  // Line mode must be on at the start, or the checks below could pass without EnterKeyMode having
  // changed anything.
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    TerminalTty tty(slave);
    tty.EnterKeyMode();
    termios now{};
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_FALSE(now.c_lflag & ICANON);
    EXPECT_FALSE(now.c_lflag & ECHO);
    EXPECT_TRUE(now.c_lflag & ISIG);  // Ctrl-C still raises SIGINT
    EXPECT_FALSE(now.c_iflag & ICRNL);
    // Called while the descriptor is still open, as ownSlave outlives this block; the settings are
    // then read back through it.
    tty.Restore();
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

}  // namespace
}  // namespace console
