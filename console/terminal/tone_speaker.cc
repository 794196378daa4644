#include "console/terminal/tone_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace console {
namespace {

constexpr int kSpeakerClockHz = 1193180;

}  // namespace

int SpeakerCount(int hz) {
  if (hz <= 0) return 0;
  const int count = kSpeakerClockHz / hz;
  if (count < 1) return 1;
  return count > 0xFFFF ? 0xFFFF : count;
}

SpeakerTone::SpeakerTone(int fd, Clock& clock) : fd_(fd), clock_(clock) {
  // Only a virtual console answers this, and only to its own user (or root).
  speaker_ = ioctl(fd_, KIOCSOUND, 0) == 0;
}

SpeakerTone::~SpeakerTone() { Off(); }

void SpeakerTone::On(int hz) {
  if (speaker_) {
    ioctl(fd_, KIOCSOUND, SpeakerCount(hz));
    sounding_ = hz > 0;
    return;
  }
  if (sounding_ || hz <= 0) return;
  sounding_ = true;
  if (clock_.NowUs() - silentSinceUs_ < kBellGapUs) return;  // the next note of the same beep
  const char bell = '\a';
  [[maybe_unused]] const ssize_t n = write(fd_, &bell, 1);
}

void SpeakerTone::Off() {
  if (speaker_) {
    ioctl(fd_, KIOCSOUND, 0);
  } else if (sounding_) {
    silentSinceUs_ = clock_.NowUs();
  }
  sounding_ = false;
}

}  // namespace console
