#pragma once
// The console helpers: boxes, beeps and the key waits. They know no tool's settings: colours
// and whether the short beep sounds come in with each call (app::ToolUi adds a side's
// settings on top).
#include <cstdint>
#include <string>

#include "console/ports.h"
#include "console/screen.h"

namespace console {

// The column at which a text stands centred on the 80-column screen; 0 or less for texts
// longer than 80 characters.
inline int CentreColumn(const std::string& text) { return 41 - static_cast<int>(text.size() / 2); }

class ConsoleHelpers {
 public:
  explicit ConsoleHelpers(Console& console) : con_(console) {}

  Console& console() { return con_; }
  Screen& screen() { return con_.screen; }

  void RaisedBox(int x1, int y1, int x2, int y2, int frameInk, int paper);
  // Writes at a column; texts that would start left of column 1 start there instead.
  void WriteCentred(int row, std::uint8_t attr, const std::string& text);
  // Recolours the area in the dimmed colours, its characters kept.
  void Dim(int x1, int y1, int x2, int y2, int ink, int paper);

  // The key click, sounded only when `on` (a side's Beep setting).
  void ShortBeep(bool on);
  void AlertBeep();

  int WaitAnyKey();
  int WaitFreshKey();
  void WaitEnter();
  // ENTER or BACKSPACE; others are dropped. Then ShortBeep(beep).
  int WaitEnterOrBackspace(bool beep);
  void WaitKeyboardQuiet();
  void FlushKeyboard();
  // Drops keys until one of Y y N n; returns it.
  int WaitYesNo();

 private:
  void Sound(int hz, int ms);
  void DropPending();
  // Every wait reads keys through this: a key without a character is read whole (both codes)
  // and returned as 0.
  int ReadKey();

  Console& con_;
};

}  // namespace console
