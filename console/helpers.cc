/*
 * Draws boxes and text, sounds beeps and waits for keys through the ports of one Console, keeping
 * no state of its own. The waits read through ReadKey, so the second code of a key without a
 * character never reaches their comparisons. Some waits first throw away pending keys and let the
 * clock show whether more are coming.
 */
#include "console/helpers.h"

#include <algorithm>

namespace console {

void ConsoleHelpers::RaisedBox(int x1, int y1, int x2, int y2, int frameInk, int paper) {
  Screen& s = con_.screen;
  s.FramedBox(x1, y1, x2, y2, frameInk, paper, 1);
  // The bottom edge starts at x1 + 1, so the bottom-left corner keeps frameInk; the right edge
  // takes in both its corners.
  s.Recolour(x1 + 1, y2, x2, y2, 0, paper);
  s.Recolour(x2, y1, x2, y2, 0, paper);
}

void ConsoleHelpers::WriteCentred(int row, std::uint8_t attr, const std::string& text) {
  con_.screen.WriteAt(std::max(1, CentreColumn(text)), row, attr, text);
}

void ConsoleHelpers::Dim(int x1, int y1, int x2, int y2, int ink, int paper) {
  con_.screen.Recolour(x1, y1, x2, y2, ink, paper);
}

void ConsoleHelpers::Sound(int hz, int ms) {
  con_.tone.On(hz);
  con_.clock.DelayMs(ms);
  con_.tone.Off();
}

void ConsoleHelpers::ShortBeep(bool on) {
  if (on) Sound(1000, 20);
}

void ConsoleHelpers::AlertBeep() {
  Sound(800, 150);
  Sound(600, 100);
}

int ConsoleHelpers::ReadKey() {
  const int k = con_.keys.Read();
  // A key without a character is 0 and a second code; the second code is no key of its own
  // (Alt+2 gives 0, 121, and 121 is not a "y").
  if (k == 0) con_.keys.Read();
  return k;
}

void ConsoleHelpers::DropPending() {
  while (con_.keys.Pending()) ReadKey();
}

int ConsoleHelpers::WaitAnyKey() { return ReadKey(); }

int ConsoleHelpers::WaitFreshKey() {
  DropPending();
  // Keys typed during this pause stay queued and count as fresh, since the drop came before it.
  con_.clock.DelayMs(100);
  return ReadKey();
}

void ConsoleHelpers::WaitEnter() {
  while (ReadKey() != kEnter) {
  }
}

int ConsoleHelpers::WaitEnterOrBackspace(bool beep) {
  con_.keys.ControllerAnswerAwaited();
  int k;
  do {
    k = ReadKey();
  } while (k != kEnter && k != kBackspace);
  ShortBeep(beep);
  return k;
}

void ConsoleHelpers::WaitKeyboardQuiet() {
  KeySource& keys = con_.keys;
  Clock& clock = con_.clock;
  int quiet = 0;
  for (;;) {
    if (keys.Pending()) {
      do {
        DropPending();
        clock.DelayMs(20);
      } while (keys.Pending());
      quiet = 0;
      clock.DelayMs(100);
    } else {
      clock.DelayMs(100);
      ++quiet;
    }
    // Eight quiet steps of 100 ms are needed, then one more below: 900 ms in all. A key seen in
    // these last checks leaves the count alone; the next pass finds it, drops it and sets the
    // count to 0.
    if (quiet <= 7) continue;
    if (keys.Pending()) continue;
    clock.DelayMs(100);
    if (keys.Pending()) continue;
    return;
  }
}

void ConsoleHelpers::FlushKeyboard() {
  for (;;) {
    if (con_.keys.Pending()) {
      ReadKey();
      continue;
    }
    // A key found after this pause is read on the next pass, and another full pause follows.
    con_.clock.DelayMs(500);
    if (!con_.keys.Pending()) return;
  }
}

int ConsoleHelpers::WaitYesNo() {
  for (;;) {
    const int k = ReadKey();
    if (k == 'Y' || k == 'y' || k == 'N' || k == 'n') return k;
  }
}

}  // namespace console
