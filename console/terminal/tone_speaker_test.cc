#include "console/terminal/tone_speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "console/test_console.h"
#include "platform/unique_fd.h"

namespace console {
namespace {

TEST(SpeakerCount, TimerCountsForFrequencies) {
  const struct {
    int hz, count;
  } cases[] = {{1000, 1193}, {800, 1491},  {600, 1988},   {0, 0},
               {-5, 0},      {10, 0xFFFF}, {5'000'000, 1}};
  for (const auto& c : cases) EXPECT_EQ(SpeakerCount(c.hz), c.count) << c.hz;
}

// Without a virtual console (a pipe here) each beep is one BEL on the terminal.
class BellTone : public testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    reader_.Reset(fds[0]);
    writer_.Reset(fds[1]);
    fcntl(reader_.Get(), F_SETFL, O_NONBLOCK);
    tone_ = std::make_unique<SpeakerTone>(writer_.Get(), clock_);
  }
  void TearDown() override { tone_.reset(); }
  void Beep(int hz, int ms) {
    tone_->On(hz);
    clock_.Advance(ms * 1000);
    tone_->Off();
  }
  std::string Written() {
    char buf[64];
    const ssize_t n = read(reader_.Get(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }

  platform::UniqueFd reader_, writer_;
  VirtualClock clock_;
  std::unique_ptr<SpeakerTone> tone_;
};

TEST_F(BellTone, OneBellPerBeep) {
  EXPECT_FALSE(tone_->UsesSpeaker());
  Beep(1000, 20);
  EXPECT_EQ(Written(), "\a");
  clock_.Advance(1'000'000);
  Beep(1000, 20);
  EXPECT_EQ(Written(), "\a");
}

TEST_F(BellTone, NotesWithoutAPauseAreOneBeep) {
  Beep(800, 150);  // the alert: two notes back to back
  Beep(600, 100);
  EXPECT_EQ(Written(), "\a");
  tone_->On(500);  // a change of note while sounding
  tone_->On(700);
  tone_->Off();
  EXPECT_EQ(Written(), "");  // no pause since the alert
}

TEST_F(BellTone, SilenceRingsNothing) {
  tone_->Off();
  tone_->On(0);
  tone_->Off();
  EXPECT_EQ(Written(), "");
}

}  // namespace
}  // namespace console
