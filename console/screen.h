#pragma once
// The 80 x 25 PC text screen: cells of a code page 437 character and an attribute
// (paper * 16 + ink), a cursor and a window stack. This is the model both tools draw on; a
// renderer shows it in a terminal, tests read it back.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace console {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen;

// Told after every change, so a renderer can bring its display in line.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void ScreenChanged(const Screen& screen) = 0;
};

class Screen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  static std::uint8_t MakeAttr(int ink, int paper) {
    return static_cast<std::uint8_t>(paper * 16 + ink);
  }

  void SetObserver(ScreenObserver* observer) { observer_ = observer; }

  void ClearScreen();
  // Writes from (col,row) to the right; nothing lands outside the screen (cells left of
  // column 1 or right of column 80 are dropped), and at most 80 characters are written.
  void WriteAt(int col, int row, std::uint8_t attr, std::string_view text);
  void PlainWriteAt(int col, int row, std::string_view text);
  void Recolour(int x1, int y1, int x2, int y2, int ink, int paper);
  // Style 0 frames with blanks, style 1 with single lines.
  void FramedBox(int x1, int y1, int x2, int y2, int ink, int paper, int style);
  void OpenWindow(int x1, int y1, int x2, int y2, int ink, int paper, int style);
  void CloseWindow();
  std::size_t WindowDepth() const { return windows_.size(); }

  void SetCursor(int col, int row);
  int CursorCol() const { return cursorCol_; }
  int CursorRow() const { return cursorRow_; }

  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }
  // The characters of a row (code page 437 bytes), 80 of them.
  std::string RowText(int row) const;
  // cols [c1, c2] of a row.
  std::string TextAt(int col, int row, int length) const;
  // A text dump: 25 lines of characters, then 25 lines of attributes in hex.
  std::string Dump() const;
  // Whether anything has been drawn since the program started.
  bool Touched() const { return touched_; }

 private:
  struct SavedWindow {
    int x1, y1, x2, y2;
    int cursorCol, cursorRow;
    std::vector<Cell> cells;
  };
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>((row - 1) * kCols + (col - 1));
  }
  static bool OnScreen(int col, int row) {
    return col >= 1 && col <= kCols && row >= 1 && row <= kRows;
  }
  void Put(int col, int row, std::uint8_t ch, std::uint8_t attr);
  void Changed();

  std::array<Cell, kCols * kRows> cells_{};
  std::vector<SavedWindow> windows_;
  int cursorCol_ = 1;
  int cursorRow_ = 1;
  bool touched_ = false;
  ScreenObserver* observer_ = nullptr;
};

// Code page 437 frame and shade characters.
namespace cp437 {
inline constexpr std::uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192,
                              kBottomRight = 217, kHorizontal = 196, kVertical = 179,
                              kLightShade = 0xB0, kDarkShade = 0xB2;
}

}  // namespace console
