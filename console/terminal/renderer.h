#pragma once
// Shows the screen model in the terminal's top-left 80 x 25 cells through ncursesw. Curses
// starts at the first change of the model, so a run that ends before drawing anything leaves
// the terminal exactly as it was.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/terminal/colours.h"
#include "console/terminal/tty.h"

namespace console {

class TerminalRenderer : public ScreenObserver {
 public:
  // Called once curses has taken the terminal, with the bytes that take it back out of
  // curses' screen mode: what a crash path writes when it can no longer call curses.
  using StartedHook = std::function<void(std::string_view leaveBytes)>;

  // `tty` is put back in key mode after curses has set the terminal up its way.
  TerminalRenderer(TerminalTty& tty, bool utf8, StartedHook started = {});
  ~TerminalRenderer() override;
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  void ScreenChanged(const Screen& screen) override;
  // The terminal's size changed: curses is told the new size and the screen is drawn again
  // from scratch; below 80 x 25 only a one-line notice stands in the corner, until the
  // terminal is large enough again.
  void Resized();
  // Leaves curses: cursor visible, screen mode left. Nothing is drawn afterwards.
  void Stop();
  bool Started() const { return started_; }

 private:
  void Start();
  void DrawCell(int col, int row, const Cell& cell);
  void Draw(const Screen& screen);
  // Takes the terminal's size from the tty; true when the screen fits.
  bool FitsTheTerminal();

  TerminalTty& tty_;
  bool utf8_;
  StartedHook startedHook_;
  bool started_ = false;
  bool stopped_ = false;
  bool drawAll_ = false;
  bool tooSmall_ = false;
  const Screen* screen_ = nullptr;  // the model last shown, to draw again after a resize
  void* curses_ = nullptr;          // the curses SCREEN, kept opaque so curses.h stays in one file
  ColourDepth depth_ = ColourDepth::Mono;
  std::array<Cell, Screen::kCols * Screen::kRows> shown_{};
};

// `capability` as the terminal sends it, its padding ("$<5>", "$<2*/>") left out; empty when
// the text has none.
std::string WithoutPadding(std::string_view capability);

}  // namespace console
