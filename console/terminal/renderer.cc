#include "console/terminal/renderer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "console/interrupt.h"
#include "console/terminal/glyphs.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace console {
namespace {

SCREEN* AsCurses(void* p) { return static_cast<SCREEN*>(p); }

// What endwin would send to leave the screen mode: the normal screen back, the keypad in its
// normal mode, the cursor shown, no attributes. A capability the terminal lacks adds nothing.
std::string LeaveScreenModeBytes() {
  std::string bytes;
  for (const char* name : {"rmcup", "rmkx", "cnorm", "sgr0"}) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) continue;
    bytes += WithoutPadding(text);
  }
  return bytes;
}

}  // namespace

std::string WithoutPadding(std::string_view capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability.compare(i, 2, "$<") == 0) {
      const std::size_t end = capability.find_first_not_of("0123456789.*/", i + 2);
      if (end != std::string_view::npos && capability[end] == '>') {
        i = end;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

TerminalRenderer::TerminalRenderer(TerminalTty& tty, bool utf8, StartedHook started)
    : tty_(tty), utf8_(utf8), startedHook_(std::move(started)) {}

TerminalRenderer::~TerminalRenderer() { Stop(); }

void TerminalRenderer::Start() {
  // The size is the tty's own: LINES and COLUMNS left in the environment by another program
  // (or set on purpose) would clip the screen while the size check above had passed.
  use_env(FALSE);
  use_tioctl(TRUE);
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  if (scr == nullptr) {
    stopped_ = true;
    throw std::runtime_error("the terminal cannot be set up for the screen");
  }
  curses_ = scr;
  started_ = true;
  set_term(scr);
  // Curses may already have switched the screen mode: from here on a crash must undo it.
  if (startedHook_) startedHook_(LeaveScreenModeBytes());
  nonl();
  noecho();
  curs_set(0);
  leaveok(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    depth_ = DepthFor(COLORS, COLOR_PAIRS);
    if (depth_ != ColourDepth::Mono) {
      assume_default_colors(CursesColour(7), CursesColour(0));
      for (int pair = 1; pair < PairCount(depth_); ++pair) {
        const PairColours c = ColoursOfPair(pair, depth_);
        init_pair(static_cast<short>(pair), static_cast<short>(c.ink), static_cast<short>(c.paper));
      }
    }
  }
  // Curses has set the tty its way; the keys are read our way.
  tty_.EnterKeyMode();
  def_prog_mode();
  // Everything outside the 80 x 25 screen stays blank.
  erase();
  drawAll_ = true;
  // The terminal may have shrunk since it was checked.
  tooSmall_ = !FitsTheTerminal();
}

bool TerminalRenderer::FitsTheTerminal() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return true;
  if (ws.ws_row != LINES || ws.ws_col != COLS) resize_term(ws.ws_row, ws.ws_col);
  return ws.ws_col >= Screen::kCols && ws.ws_row >= Screen::kRows;
}

void TerminalRenderer::Resized() {
  if (!started_ || stopped_) return;
  tooSmall_ = !FitsTheTerminal();
  // Whatever the terminal kept of the old layout goes: the next refresh clears it all.
  erase();
  clearok(curscr, TRUE);
  if (tooSmall_) {
    const std::string notice = "needs a terminal of at least 80 x 25 (this one is " +
                               std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
    mvaddnstr(0, 0, notice.c_str(), COLS);
    refresh();
    return;
  }
  drawAll_ = true;
  if (screen_ != nullptr) Draw(*screen_);
  refresh();
}

void TerminalRenderer::DrawCell(int col, int row, const Cell& cell) {
  const CellColour colour = ColourOf(cell.attr, depth_);
  attr_t attrs = A_NORMAL;
  if (colour.bold) attrs |= A_BOLD;
  if (colour.reverse) attrs |= A_REVERSE;
  const int y = row - 1, x = col - 1;
  if (utf8_) {
    wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, static_cast<short>(colour.pair), nullptr);
    mvwadd_wch(stdscr, y, x, &cc);
    return;
  }
  const NarrowGlyph g = NarrowGlyphOf(cell.ch);
  chtype ch = g.acs ? NCURSES_ACS(g.ch) : static_cast<chtype>(static_cast<unsigned char>(g.ch));
  mvwaddch(stdscr, y, x, ch | attrs | static_cast<chtype>(COLOR_PAIR(colour.pair)));
}

void TerminalRenderer::ScreenChanged(const Screen& screen) {
  if (stopped_) return;
  screen_ = &screen;
  if (!started_) {
    Start();
    if (tooSmall_) {
      Resized();
      return;
    }
  }
  if (TakeResize()) {
    Resized();
    return;
  }
  // The notice stands until the terminal is large enough again; the model is drawn then.
  if (tooSmall_) return;
  Draw(screen);
}

void TerminalRenderer::Draw(const Screen& screen) {
  bool changed = false;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      const Cell& cell = screen.At(col, row);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * Screen::kCols + col - 1)];
      if (cell == shown && !drawAll_) continue;
      DrawCell(col, row, cell);
      shown = cell;
      changed = true;
    }
  }
  drawAll_ = false;
  if (changed) refresh();
}

void TerminalRenderer::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (!started_) return;
  curs_set(1);
  endwin();
  fflush(stdout);
  delscreen(AsCurses(curses_));
  curses_ = nullptr;
}

}  // namespace console
