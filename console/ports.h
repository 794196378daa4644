#pragma once
// What the original took from the console: time and delays, the keyboard, the speaker.
// Each has a real implementation and one for tests, so a whole run can be played in
// milliseconds on virtual time.
#include <cstdint>
#include <limits>

namespace console {

class Screen;

class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds on a monotonic time line.
  virtual std::int64_t NowUs() = 0;
  // Sleeps until the deadline; returns at once when it has passed.
  virtual void SleepUntilUs(std::int64_t deadlineUs) = 0;

  void DelayMs(std::int64_t ms) { SleepUntilUs(NowUs() + ms * 1000); }
  // For a way out that must finish while a signal unwinds the run (a keyboard being given
  // back to its driver): the same sleep, but a pending signal does not end it. Clocks whose
  // SleepUntilUs ends on a signal override it.
  virtual void SleepThroughSignalsUntilUs(std::int64_t deadlineUs) { SleepUntilUs(deadlineUs); }
};

inline constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// Keys with DOS semantics: ENTER is 13, BACKSPACE 8; a key without a character arrives as 0
// followed by a second code.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Cheap: no waiting.
  virtual bool Pending() = 0;
  // Sleeps until a key is pending (true) or the clock reaches the deadline (false).
  virtual bool WaitPendingUntil(std::int64_t deadlineUs) = 0;
  // Waits for a key and reads it.
  virtual int Read() = 0;
  // The tool now waits for the controller to type its answer (ENTER or BACKSPACE). A real
  // controller types when the user presses its button; a simulated one uses this to answer.
  virtual void ControllerAnswerAwaited() {}
};

class Tone {
 public:
  virtual ~Tone() = default;
  virtual void On(int hz) = 0;
  virtual void Off() = 0;
};

// The console of one tool: the screen model and the three ports.
struct Console {
  Screen& screen;
  KeySource& keys;
  Clock& clock;
  Tone& tone;
};

inline constexpr int kEnter = 13;
inline constexpr int kBackspace = 8;
inline constexpr int kEscape = 27;

}  // namespace console
