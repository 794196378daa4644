#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/card.h"

namespace app {
namespace {

// Every text is set in a monospaced face and given its width with textLength, so the width the
// layout reckons with is the width the viewer draws, whatever face it finds.
constexpr const char* kFont = "'DejaVu Sans Mono','Liberation Mono',monospace";
constexpr double kAdvance = 0.61;   // advance of one character, in font sizes
constexpr double kAscent = 0.95;    // baseline below the top of a line
constexpr double kLinePitch = 1.3;  // a line's box is about 1.2 font sizes tall
constexpr double kGap = 1.0;        // between cells and groups
constexpr double kPad = 0.8;        // inside a cell
constexpr double kTitleBar = 4.2;   // a group's title
constexpr double kNameSize = 2.2;
constexpr double kLargestText = 2.4, kSmallestText = 1.4;

// Bytes that are not UTF-8 become "?", so the document stays well-formed whatever a source's
// comments hold; control characters become blanks.
std::string CleanText(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k)
      ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    if (n == 1 && (c < 0x20 || c == 0x7F))
      out += ' ';
    else
      out.append(s, i, n);
    i += n;
  }
  return out;
}

std::size_t Chars(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The first `n` characters of a UTF-8 text.
std::string Head(const std::string& s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && k++ == n) break;
  }
  return s.substr(0, i);
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Mm(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A paragraph broken into lines of at most `width` characters, at blanks where it can and
// inside a word where the word alone is wider.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    while (Chars(word) > width) {
      const std::size_t room = line.empty() ? width : width - std::min(width, Chars(line) + 1);
      if (room == 0) {
        lines.push_back(line);
        line.clear();
        continue;
      }
      line += (line.empty() ? "" : " ") + Head(word, room);
      lines.push_back(line);
      line.clear();
      word = word.substr(Head(word, room).size());
    }
    if (word.empty()) continue;
    if (!line.empty() && Chars(line) + 1 + Chars(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Ends a line that was cut short, within `perLine` characters.
void Ellipsis(std::string& line, std::size_t perLine) {
  if (Chars(line) + 1 > perLine) line = Head(line, perLine > 0 ? perLine - 1 : 0);
  line += "\xE2\x80\xA6";
}

struct Paragraph {
  std::string part;  // what the line stands for: caption, sends, macro
  std::string text;
};

struct PlacedLine {
  std::string part;
  std::string text;
  double size;
  double top;
};

// Wraps a paragraph, keeping at most `keep` lines (0: all); a paragraph cut short ends in an
// ellipsis.
std::vector<std::string> Lines(const std::string& text, std::size_t perLine, std::size_t keep) {
  auto lines = Wrap(text, perLine);
  if (keep == 0 || lines.size() <= keep) return lines;
  lines.resize(keep);
  Ellipsis(lines.back(), perLine);
  return lines;
}

// Lays the paragraphs out from `top` in a box `width` x `height`, at the largest size at which
// all of them fit. What the control sends comes first: when it would not fit, the caption and
// then the macro notes are cut short before the text gets smaller still, and only at the
// smallest size is the last line that fits ended with an ellipsis.
std::vector<PlacedLine> Fit(const std::vector<Paragraph>& paragraphs, double top, double width,
                            double height, bool& cut) {
  struct Pass {
    std::size_t caption, macro;
    double smallest;
  };
  constexpr Pass kPasses[] = {{0, 0, 1.8}, {2, 0, 1.6}, {1, 1, kSmallestText}};
  cut = false;
  std::vector<PlacedLine> placed;
  for (const auto& pass : kPasses) {
    for (double size = kLargestText; size > pass.smallest - 1e-9; size -= 0.1) {
      const auto perLine = static_cast<std::size_t>(width / (kAdvance * size));
      const auto lineCount = static_cast<std::size_t>((height + 1e-9) / (kLinePitch * size));
      if (perLine < 2) continue;
      placed.clear();
      bool fits = true;
      for (const auto& p : paragraphs) {
        const std::size_t keep = p.part == "caption" ? pass.caption
                                 : p.part == "macro" ? pass.macro
                                                     : 0;
        for (const auto& l : Lines(p.text, perLine, keep)) {
          if (placed.size() == lineCount) {
            fits = false;
            break;
          }
          placed.push_back(
              {p.part, l, size, top + static_cast<double>(placed.size()) * kLinePitch * size});
        }
        if (!fits) break;
      }
      if (fits) {
        cut = pass.caption != 0;
        return placed;
      }
    }
  }
  cut = true;
  if (!placed.empty())
    Ellipsis(placed.back().text, static_cast<std::size_t>(width / (kAdvance * placed.back().size)));
  return placed;
}

// One line of text, its width set to what the layout counted.
void TextLine(std::ostream& out, const std::string& cls, const std::string& part, double x,
              double top, double size, const std::string& text, const char* extra = "") {
  if (text.empty()) return;
  out << "<text class=\"label " << cls << "\" data-part=\"" << part << "\" x=\"" << Mm(x)
      << "\" y=\"" << Mm(top + kAscent * size) << "\" font-size=\"" << Mm(size)
      << "\" textLength=\"" << Mm(kAdvance * size * static_cast<double>(Chars(text)))
      << "\" lengthAdjust=\"spacingAndGlyphs\"" << extra << ">" << Escaped(text) << "</text>\n";
}

// A line that must stay on one line: its size shrinks until it fits `width`.
double SizeFor(const std::string& text, double size, double width) {
  const double n = static_cast<double>(std::max<std::size_t>(Chars(text), 1));
  return std::min(size, width / (kAdvance * n));
}

void Control(std::ostream& out, const std::string& id, const CardControl& c, double x, double y,
             double w, double h) {
  out << "<g class=\"control" << (c.used ? "" : " unused") << "\" data-id=\"" << Escaped(id)
      << "\">\n<rect class=\"frame\" x=\"" << Mm(x) << "\" y=\"" << Mm(y) << "\" width=\"" << Mm(w)
      << "\" height=\"" << Mm(h) << "\" rx=\"1\"/>\n";
  const double innerW = w - 2 * kPad;
  std::string name = CleanText(c.name);
  const std::string where = c.line > 0 ? "line " + std::to_string(c.line) : "";
  const std::string nameLine = where.empty() ? name : name + "  " + where;
  const double nameSize =
      SizeFor(nameLine, std::min(kNameSize, (h - 2 * kPad) / kLinePitch), innerW);
  TextLine(out, "name", "name", x + kPad, y + kPad, nameSize, nameLine);
  std::vector<Paragraph> paragraphs;
  if (!c.caption.empty()) paragraphs.push_back({"caption", CleanText(c.caption)});
  for (const auto& s : c.sends) paragraphs.push_back({"sends", CleanText(s)});
  for (const auto& m : c.macros) paragraphs.push_back({"macro", CleanText(m)});
  bool cut = false;
  const double top = y + kPad + kLinePitch * nameSize + 0.2;
  const auto lines = Fit(paragraphs, top, innerW, y + h - kPad - top, cut);
  for (const auto& l : lines) TextLine(out, l.part, l.part, x + kPad, l.top, l.size, l.text);
  if (cut) {
    // What did not fit is still there for a viewer on screen.
    std::string all;
    for (const auto& p : paragraphs) all += (all.empty() ? "" : "; ") + p.text;
    out << "<title>" << Escaped(all) << "</title>\n";
  }
  out << "</g>\n";
}

void Group(std::ostream& out, const Card& card, const CardGroup& g) {
  out << "<g class=\"group\" data-id=\"group " << Escaped(g.title)
      << "\">\n<rect class=\"frame\" x=\"" << Mm(g.x) << "\" y=\"" << Mm(g.y) << "\" width=\""
      << Mm(g.w) << "\" height=\"" << Mm(g.h) << "\" rx=\"1.5\"/>\n";
  const std::string title = CleanText(g.title);
  TextLine(out, "title", "title", g.x + 1.5, g.y + 0.8, SizeFor(title, 2.6, g.w - 3), title);
  out << "</g>\n";
  const double cellW = (g.w - 2 * kGap - (g.cols - 1) * kGap) / g.cols;
  const double cellH = (g.h - kTitleBar - kGap - (g.rows - 1) * kGap) / g.rows;
  for (const auto& cell : g.cells) {
    const auto it = card.controls.find(cell.id);
    if (it == card.controls.end()) continue;
    Control(out, cell.id, it->second, g.x + kGap + cell.col * (cellW + kGap),
            g.y + kTitleBar + cell.row * (cellH + kGap), cell.cols * cellW + (cell.cols - 1) * kGap,
            cell.rows * cellH + (cell.rows - 1) * kGap);
  }
}

constexpr const char* kStyle =
    "text{fill:#111}"
    ".group>.frame{fill:#f4f6f8;stroke:#8a96a3;stroke-width:0.3}"
    ".control>.frame{fill:#fff;stroke:#4a5561;stroke-width:0.25}"
    ".control.unused>.frame{fill:#f4f6f8;stroke:#c3cad1;stroke-dasharray:0.8 0.6}"
    ".control.unused text{fill:#a7afb8}"
    ".title{font-weight:bold;fill:#2b3640}.name{font-weight:bold}"
    ".caption{font-style:italic;fill:#36506a}.macro{fill:#5b6770}"
    ".head{fill:#111}.card-title{font-weight:bold}";

void Svg(std::ostream& out, const Card& card, bool standalone) {
  if (standalone) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"card\" width=\"" << Mm(kCardWidth)
      << "mm\" height=\"" << Mm(kCardHeight) << "mm\" viewBox=\"0 0 " << Mm(kCardWidth) << ' '
      << Mm(kCardHeight) << "\" font-family=\"" << kFont << "\">\n<style>" << kStyle
      << "</style>\n";
  const std::string title = CleanText(card.title);
  std::string header;
  for (const auto& h : card.header) header += (header.empty() ? "" : "   ") + CleanText(h);
  const std::string summary = CleanText(card.summary);
  out << "<g class=\"control header\" data-id=\"header\">\n<rect class=\"frame\" x=\"0\" y=\"0\" "
         "width=\""
      << Mm(kCardWidth) << "\" height=\"" << Mm(kCardBodyTop - kGap)
      << "\" fill=\"none\" stroke=\"none\"/>\n";
  TextLine(out, "head card-title", "title", 0.5, 0.5, SizeFor(title, 5, kCardWidth - 1), title);
  TextLine(out, "head", "header", 0.5, 7.5, SizeFor(header, 2.8, kCardWidth - 1), header);
  TextLine(out, "head", "summary", 0.5, 12.5, SizeFor(summary, 2.8, kCardWidth - 1), summary);
  out << "</g>\n";
  for (const auto& g : card.groups) Group(out, card, g);
  out << "</svg>\n";
}

}  // namespace

std::string CardSvg(const Card& card) {
  std::ostringstream out;
  Svg(out, card, true);
  return out.str();
}

std::string CardHtml(const Card& card) {
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"
      << Escaped(CleanText(card.title))
      << "</title>\n<style>@page{size:landscape;margin:10mm}html,body{margin:0;padding:0}"
         "svg.card{display:block;margin:0 auto}</style></head>\n<body>\n";
  Svg(out, card, false);
  out << "</body></html>\n";
  return out.str();
}

}  // namespace app
