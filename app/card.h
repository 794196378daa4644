#pragma once
// PROGRAM --card FILE: a reference card of the controller, one printed landscape page, with
// every control in its group and what it sends in words. A tool fills a Card from its image and
// the statements behind it; this part draws it as SVG (or HTML holding the SVG).
#include <map>
#include <string>
#include <vector>

namespace app {

// One control as the card tells it. The texts are plain; the drawing escapes and fits them.
struct CardControl {
  std::string name;                 // "S1", "H1 UL"
  bool used = false;                // false: the program leaves it alone (drawn dimmed)
  long line = 0;                    // the source line of the statement behind it, 0: none known
  std::string caption;              // the REM comment right above that statement
  std::vector<std::string> sends;   // one entry per form part: "press t", "release Ctrl+Space"
  std::vector<std::string> macros;  // "TARGET = t"
};

// Where a control stands in its group's grid, counted from 0 at the top left.
struct CardCell {
  std::string id;  // key into Card::controls
  int col = 0, row = 0, cols = 1, rows = 1;
};

// A group on the page, in millimetres from the card's top left corner.
struct CardGroup {
  std::string title;
  double x = 0, y = 0, w = 0, h = 0;
  int cols = 1, rows = 1;
  std::vector<CardCell> cells;
};

struct Card {
  std::string title;                // "JET1.K7R: VELK stick"
  std::vector<std::string> header;  // one line each: game type, rate, options
  std::string summary;              // the line --compile prints
  std::vector<CardGroup> groups;
  std::map<std::string, CardControl> controls;
};

// The card's size in millimetres: inside the printable part of both A4 and Letter landscape.
inline constexpr double kCardWidth = 265, kCardHeight = 185;
// Where the groups may start below the header.
inline constexpr double kCardBodyTop = 21;

// One self-contained SVG document.
std::string CardSvg(const Card& card);
// An HTML page with the SVG inline, set up to print on one landscape page.
std::string CardHtml(const Card& card);

}  // namespace app
