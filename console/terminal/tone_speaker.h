#pragma once
// The tone: the PC speaker of a Linux virtual console when the console lets us drive it,
// otherwise the terminal bell, once per beep.
#include <cstdint>

#include "console/ports.h"

namespace console {

// The speaker's timer count for a frequency (its clock runs at 1193180 Hz); 0 for silence.
int SpeakerCount(int hz);

// Tones that follow each other closer than this are one beep (AlertBeep's two notes) and
// get one bell.
inline constexpr std::int64_t kBellGapUs = 50'000;

class SpeakerTone : public Tone {
 public:
  // `fd`: the terminal. The speaker is tried once, silently; without it each beep rings the
  // bell by writing BEL to `fd`.
  SpeakerTone(int fd, Clock& clock);
  ~SpeakerTone() override;

  void On(int hz) override;
  void Off() override;
  bool UsesSpeaker() const { return speaker_; }

 private:
  int fd_;
  Clock& clock_;
  bool speaker_ = false;
  bool sounding_ = false;
  std::int64_t silentSinceUs_ = -kBellGapUs;
};

}  // namespace console
