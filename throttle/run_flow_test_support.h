#pragma once
// Test helpers for the throttle tool's flows: a scratch working directory, a record of every
// screen the flow showed, and a disk that fills up after a few bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "console/ports.h"
#include "console/screen.h"
#include "testing/full_disk.h"
#include "testing/scratch_dir.h"
#include "testing/screen_frames.h"

namespace throttle::flow_testing {

using test_support::FullDisk;
using test_support::ShowsAt;

class ScratchDir : public test_support::ScratchDir {
 public:
  ScratchDir() : test_support::ScratchDir("svqload_test") {}
};

// Every state the screen went through, so a box that is gone by the end can still be read.
class ScreenHistory : public console::ScreenObserver {
 public:
  // With a clock, each frame also keeps the moment it appeared.
  explicit ScreenHistory(console::Screen& screen, console::Clock* clock = nullptr)
      : screen_(screen), clock_(clock) {
    screen.SetObserver(this);
  }
  ~ScreenHistory() override { screen_.SetObserver(nullptr); }
  void ScreenChanged(const console::Screen& s) override {
    if (!frames.empty() && SameCells(frames.back(), s)) return;
    frames.push_back(s);
    atUs.push_back(clock_ ? clock_->NowUs() : 0);
  }
  void Clear() {
    frames.clear();
    atUs.clear();
  }
  // The first frame in which `text` stood at (col,row), or -1.
  int FirstWith(int col, int row, const std::string& text) const {
    return test_support::FirstFrameWith(frames, col, row, text);
  }
  // The last frame in which it stood: the moment before it was drawn over or cleared.
  int LastWith(int col, int row, const std::string& text) const {
    return test_support::LastFrameWith(frames, col, row, text);
  }
  bool Showed(int col, int row, const std::string& text) const {
    return FirstWith(col, row, text) >= 0;
  }
  std::vector<console::Screen> frames;
  std::vector<std::int64_t> atUs;

 private:
  static bool SameCells(const console::Screen& a, const console::Screen& b) {
    for (int r = 1; r <= console::Screen::kRows; ++r)
      for (int c = 1; c <= console::Screen::kCols; ++c)
        if (!(a.At(c, r) == b.At(c, r))) return false;
    return true;
  }
  console::Screen& screen_;
  console::Clock* clock_;
};

}  // namespace throttle::flow_testing
