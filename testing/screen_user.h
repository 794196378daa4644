#pragma once
// A user in front of a whole run: reads the screen and presses keys when a prompt appears,
// as a person would. Both tools' run tests play their runs against one.
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/test_console.h"
#include "testing/screen_frames.h"

namespace test_support {

// When a text first shows at its place, the user presses the given keys a moment later (after
// reading it). Every state the screen went through is kept, repeats included, so boxes that
// are gone by the end can still be checked and each state has the moment it was drawn.
class ScreenUser : public console::ScreenObserver {
 public:
  ScreenUser(console::Screen& screen, console::ScriptedKeys& keys, console::VirtualClock& clock)
      : screen_(screen), keys_(keys), clock_(clock) {
    screen.SetObserver(this);
  }
  ~ScreenUser() override { screen_.SetObserver(nullptr); }

  void When(int col, int row, std::string text, std::string keys, std::int64_t afterUs = 300'000) {
    rules_.push_back({col, row, std::move(text), std::move(keys), afterUs, false});
  }

  // Before the next run of the same tool: the kept states are dropped, and every prompt is
  // answered again when it shows.
  void Clear() {
    frames.clear();
    times.clear();
    for (auto& r : rules_) r.fired = false;
  }

  void ScreenChanged(const console::Screen& s) override {
    frames.push_back(s);
    times.push_back(clock_.NowUs());
    for (auto& r : rules_) {
      if (r.fired || !ShowsAt(s, r.col, r.row, r.text)) continue;
      r.fired = true;
      std::int64_t at = clock_.NowUs() + r.afterUs;
      for (char c : r.keys) keys_.TypeAt(static_cast<unsigned char>(c), at++);
    }
  }

  // The first kept state in which `text` stood at (col,row), or -1.
  int FirstWith(int col, int row, const std::string& text) const {
    return FirstFrameWith(frames, col, row, text);
  }
  bool Showed(int col, int row, const std::string& text) const {
    return FirstWith(col, row, text) >= 0;
  }
  // The kept state in which `text` last stood at (col,row); the final screen when none.
  const console::Screen& LastWith(int col, int row, const std::string& text) const {
    const int i = LastFrameWith(frames, col, row, text);
    return i < 0 ? screen_ : frames[static_cast<std::size_t>(i)];
  }

  std::vector<console::Screen> frames;
  std::vector<std::int64_t> times;  // when each kept state was drawn

 private:
  struct Rule {
    int col, row;
    std::string text, keys;
    std::int64_t afterUs;
    bool fired;
  };
  console::Screen& screen_;
  console::ScriptedKeys& keys_;
  console::VirtualClock& clock_;
  std::vector<Rule> rules_;
};

}  // namespace test_support
