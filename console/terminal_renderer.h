#pragma once
// Shows the screen model in the terminal's top-left 80 x 25 cells through ncursesw. Curses
// starts at the first change of the model, so a run that ends before drawing anything leaves
// the terminal exactly as it was.
#include <array>
#include <cstdint>
#include <cstdio>

#include "console/screen.h"
#include "console/terminal_colours.h"
#include "console/terminal_tty.h"

namespace console {

class TerminalRenderer : public ScreenObserver {
 public:
  // `tty` is put back in key mode after curses has set the terminal up its way.
  TerminalRenderer(TerminalTty& tty, bool utf8);
  ~TerminalRenderer() override;
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  void ScreenChanged(const Screen& screen) override;
  // Leaves curses: cursor visible, screen mode left. Nothing is drawn afterwards.
  void Stop();
  bool Started() const { return started_; }

 private:
  void Start();
  void DrawCell(int col, int row, const Cell& cell);

  TerminalTty& tty_;
  bool utf8_;
  bool started_ = false;
  bool stopped_ = false;
  bool drawAll_ = false;
  void* curses_ = nullptr;  // the curses SCREEN, kept opaque so curses.h stays in one file
  ColourDepth depth_ = ColourDepth::Mono;
  std::array<Cell, Screen::kCols * Screen::kRows> shown_{};
};

}  // namespace console
