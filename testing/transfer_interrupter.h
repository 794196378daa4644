#pragma once
// Ctrl-C in the middle of a transfer: once the progress bar shows a few steps, the next
// screen change throws console::Interrupted as the real wait would. Screen changes still go to
// `next` (the scripted user) first.
#include <csignal>

#include "console/interrupt.h"
#include "console/screen.h"

namespace test_support {

class TransferInterrupter : public console::ScreenObserver {
 public:
  TransferInterrupter(console::Screen& screen, console::ScreenObserver& next, int afterSteps = 3)
      : next_(next), afterSteps_(afterSteps) {
    screen.SetObserver(this);
  }
  void ScreenChanged(const console::Screen& s) override {
    next_.ScreenChanged(s);
    int steps = 0;
    for (int col = 1; col <= console::Screen::kCols; ++col)
      if (s.At(col, 19).ch == console::cp437::kDarkShade) ++steps;
    if (!fired && steps >= afterSteps_) {
      fired = true;
      throw console::Interrupted(SIGINT);
    }
  }
  bool fired = false;

 private:
  console::ScreenObserver& next_;
  int afterSteps_;
};

}  // namespace test_support
