#pragma once
// Test doubles for the console ports: virtual time, keys typed at given moments, a tone
// recorder, and a bundle of all of them with an in-memory screen.
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/ports.h"
#include "console/screen.h"

namespace console {

class VirtualClock : public Clock {
 public:
  std::int64_t NowUs() override { return now_; }
  void SleepUntilUs(std::int64_t deadlineUs) override {
    if (deadlineUs > now_) now_ = deadlineUs;
  }
  void Advance(std::int64_t us) { now_ += us; }

 private:
  std::int64_t now_ = 0;
};

// Keys that arrive at moments on the virtual clock. Reading with nothing left to arrive is a
// test error (thrown), never a hang.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(VirtualClock& clock) : clock_(clock) {}

  // Typed `afterUs` after the latest key already scheduled (or after now, if later).
  void Type(int code, std::int64_t afterUs = 0);
  void TypeText(const std::string& text, std::int64_t afterUs = 0);
  void TypeAt(int code, std::int64_t atUs);
  std::size_t Remaining() const { return keys_.size(); }

  // Called whenever the tool waits for the controller's answer.
  std::function<void()> onControllerAnswer;
  int controllerAnswersAwaited = 0;

  bool Pending() override;
  bool WaitPendingUntil(std::int64_t deadlineUs) override;
  int Read() override;
  void ControllerAnswerAwaited() override;

 private:
  struct Key {
    std::int64_t atUs;
    int code;
  };
  VirtualClock& clock_;
  std::deque<Key> keys_;
};

class ToneRecorder : public Tone {
 public:
  explicit ToneRecorder(Clock& clock) : clock_(clock) {}
  struct Event {
    std::int64_t atUs;
    int hz;  // 0: off
  };
  void On(int hz) override { events.push_back({clock_.NowUs(), hz}); }
  void Off() override { events.push_back({clock_.NowUs(), 0}); }
  // The frequencies switched on, in order.
  std::vector<int> Tones() const;
  std::vector<Event> events;

 private:
  Clock& clock_;
};

struct TestConsole {
  Screen screen;
  VirtualClock clock;
  ScriptedKeys keys{clock};
  ToneRecorder tone{clock};
  Console console{screen, keys, clock, tone};
};

}  // namespace console
