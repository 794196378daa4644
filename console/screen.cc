/*
 * Keeps the characters and attributes of the 80 x 25 cells, a cursor and a stack of covered areas.
 * Coordinates count from 1, and writes are clipped before they reach Index, which checks nothing
 * itself. Drawing methods change the cells first and then call Changed, so the observer sees a
 * finished result; OpenWindow reaches it through FramedBox.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstdio>

namespace console {

void Screen::Changed() {
  touched_ = true;
  if (observer_) observer_->ScreenChanged(*this);
}

void Screen::Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  if (!OnScreen(col, row)) return;
  cells_[Index(col, row)] = Cell{ch, attr};
}

void Screen::ClearScreen() {
  cells_.fill(Cell{});
  cursorCol_ = 1;
  cursorRow_ = 1;
  Changed();
}

void Screen::WriteAt(int col, int row, std::uint8_t attr, std::string_view text) {
  // The cap counts characters before clipping: a text of 100 at column -1 is cut to 80, of which
  // two fall left of the screen and 78 land on columns 1 to 78.
  const std::size_t n = std::min<std::size_t>(text.size(), kCols);
  for (std::size_t i = 0; i < n; ++i)
    Put(col + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]), attr);
  Changed();
}

void Screen::PlainWriteAt(int col, int row, std::string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), kCols);
  for (std::size_t i = 0; i < n; ++i) {
    int c = col + static_cast<int>(i);
    if (!OnScreen(c, row)) continue;
    cells_[Index(c, row)].ch = static_cast<std::uint8_t>(text[i]);
  }
  Changed();
}

void Screen::Recolour(int x1, int y1, int x2, int y2, int ink, int paper) {
  const std::uint8_t attr = MakeAttr(ink, paper);
  // The bounds are clamped first, so an area wholly off the screen or with its ends swapped
  // changes no cell, though Changed is still called.
  for (int r = std::max(y1, 1); r <= std::min(y2, kRows); ++r)
    for (int c = std::max(x1, 1); c <= std::min(x2, kCols); ++c) cells_[Index(c, r)].attr = attr;
  Changed();
}

void Screen::FramedBox(int x1, int y1, int x2, int y2, int ink, int paper, int style) {
  const std::uint8_t attr = MakeAttr(ink, paper);
  const bool lines = style == 1;
  for (int r = y1; r <= y2; ++r) {
    for (int c = x1; c <= x2; ++c) {
      std::uint8_t ch = ' ';
      if (lines) {
        const bool top = r == y1, bottom = r == y2, left = c == x1, right = c == x2;
        // Corners are tested before edges, and top before bottom: a box one row high gets the two
        // top corners.
        if (top && left)
          ch = cp437::kTopLeft;
        else if (top && right)
          ch = cp437::kTopRight;
        else if (bottom && left)
          ch = cp437::kBottomLeft;
        else if (bottom && right)
          ch = cp437::kBottomRight;
        else if (top || bottom)
          ch = cp437::kHorizontal;
        else if (left || right)
          ch = cp437::kVertical;
      }
      Put(c, r, ch, attr);
    }
  }
  Changed();
}

void Screen::OpenWindow(int x1, int y1, int x2, int y2, int ink, int paper, int style) {
  SavedWindow w{x1, y1, x2, y2, cursorCol_, cursorRow_, {}};
  // This must run before FramedBox draws over the area. Positions off the screen are saved as
  // blanks, so the list holds one entry per position and CloseWindow can walk it in the same
  // order.
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) w.cells.push_back(OnScreen(c, r) ? At(c, r) : Cell{});
  windows_.push_back(std::move(w));
  FramedBox(x1, y1, x2, y2, ink, paper, style);
}

void Screen::CloseWindow() {
  if (windows_.empty()) return;
  SavedWindow w = std::move(windows_.back());
  windows_.pop_back();
  std::size_t i = 0;
  for (int r = w.y1; r <= w.y2; ++r)
    for (int c = w.x1; c <= w.x2; ++c, ++i)
      if (OnScreen(c, r)) cells_[Index(c, r)] = w.cells[i];
  cursorCol_ = w.cursorCol;
  cursorRow_ = w.cursorRow;
  Changed();
}

void Screen::SetCursor(int col, int row) {
  // Changed is not called here, so a cursor move alone does not notify the observer.
  cursorCol_ = std::clamp(col, 1, kCols);
  cursorRow_ = std::clamp(row, 1, kRows);
}

std::string Screen::RowText(int row) const { return TextAt(1, row, kCols); }

std::string Screen::TextAt(int col, int row, int length) const {
  std::string s;
  for (int c = col; c < col + length && c <= kCols; ++c)
    if (OnScreen(c, row)) s += static_cast<char>(At(c, row).ch);
  return s;
}

std::string Screen::Dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) out += RowText(r) + "\n";
  char buf[4];
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      std::snprintf(buf, sizeof buf, "%02X", At(c, r).attr);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

}  // namespace console
