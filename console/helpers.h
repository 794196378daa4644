#pragma once
// The console helpers of one tool side: boxes, beeps and the key waits, in that side's colours
// and with its Beep setting. The stick tool has two sides, so two instances.
#include <cstdint>
#include <string>

#include "config/tool_config.h"
#include "console/ports.h"
#include "console/screen.h"

namespace console {

// The column at which a text stands centred on the 80-column screen; 0 or less for texts
// longer than 80 characters.
inline int CentreColumn(const std::string& text) { return 41 - static_cast<int>(text.size() / 2); }

class ConsoleHelpers {
 public:
  ConsoleHelpers(Console& console, const config::ToolConfig& cfg) : con_(console), cfg_(cfg) {}

  Console& console() { return con_; }
  Screen& screen() { return con_.screen; }
  const config::ToolConfig& cfg() const { return cfg_; }

  static std::uint8_t Attr(config::Colour c) { return Screen::MakeAttr(c.ink, c.paper); }

  void RaisedBox(int x1, int y1, int x2, int y2, int frameInk, int paper);
  // Writes at a column; texts that would start left of column 1 start there instead.
  void WriteCentred(int row, std::uint8_t attr, const std::string& text);
  void Dim(int x1, int y1, int x2, int y2);

  void ShortBeep();
  void AlertBeep();

  int WaitAnyKey();
  int WaitFreshKey();
  void WaitEnter();
  // ENTER or BACKSPACE; others are dropped. Sounds ShortBeep.
  int WaitEnterOrBackspace();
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
  const config::ToolConfig& cfg_;
};

}  // namespace console
