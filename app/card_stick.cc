#include <array>
#include <optional>

#include "app/card_keys.h"
#include "app/card_tools.h"
#include "app/image_dump.h"
#include "formats/stick_image_reader.h"
#include "platform/short_string.h"

namespace app {
namespace {

constexpr std::uint8_t kStickF7 = 0x2F;

// Blocks 5 to 48 by the word that names them; A1-A24 and T1-T16 follow from their numbers.
constexpr std::array<const char*, 44> kBlockWords{
    "H4M",  "H1M",  "H2M",  "H3M",  "H1DL", "H1DR", "H1UR", "H1UL", "H4UR", "H4UL", "H4DL",
    "H4DR", "H3DL", "H3DR", "H3UR", "H3UL", "H2DL", "H2DR", "H2UR", "H2UL", "S6",   "S5",
    "TG2",  "S1",   "S4",   "S3",   "S2",   "TG1",  "H1D",  "H1R",  "H1U",  "H1L",  "H4U",
    "H4L",  "H4D",  "H4R",  "H3D",  "H3R",  "H3U",  "H3L",  "H2D",  "H2R",  "H2U",  "H2L"};

std::string BlockWord(int block) {
  if (block >= 5 && block <= 48) return kBlockWords[static_cast<std::size_t>(block - 5)];
  if (block >= 49 && block <= 72) return "A" + std::to_string(73 - block);
  if (block >= 73 && block <= 88) return "T" + std::to_string(89 - block);
  return {};
}

constexpr std::array<const char*, 8> kAnalogWords{"JSX",  "JSY", "LBRK", "RBRK",
                                                  "RDDR", "THR", "ANT",  "RNG"};
enum class Kind { Bipolar, Unipolar, Throttle };
constexpr std::array<Kind, 8> kAnalogKinds{Kind::Bipolar,  Kind::Bipolar, Kind::Unipolar,
                                           Kind::Unipolar, Kind::Bipolar, Kind::Throttle,
                                           Kind::Bipolar,  Kind::Unipolar};

// Count bytes after a delay or a repeat: n mod 128, then (n div 128) mod 128, plus 2 unless
// n mod 256 is 0.
int Count(std::uint8_t low, std::uint8_t high) {
  if (low == 0 && high % 2 == 0) return 128 * high;
  return low + 128 * (high - 2);
}

// Reads the byte code of one block back into words. It follows the layout the compiler
// writes; where the bytes do not follow it, `bad` is set and the caller shows them raw.
class BlockWords {
 public:
  BlockWords(const std::vector<std::uint8_t>& d, int block) : d_(d), block_(block) {}

  std::vector<std::string> Button() {
    std::vector<std::string> lines;
    switch (Peek()) {
      case 0x0F: {
        Header();
        if (Peek() == 0x00 && !carry_) ++i_;  // the hold string's own leading 0
        lines.push_back("hold " + String(false));
        if (Peek() != 0x20) return Fail();
        ++i_;
        if (Peek() != 0x1F) return Fail();
        const bool release = (d_[i_++] & 0x80) == 0;
        if (release) lines.push_back("release " + String(false));
        break;
      }
      case 0x02: {
        Header();
        lines.push_back("outer: " + Joined(Part(false)));
        lines.push_back("inner: " + Joined(Part(false)));
        break;
      }
      case 0x3F: {
        Header();
        lines.push_back("up: " + Joined(Part(true)));
        lines.push_back("middle: " + Joined(Part(true)));
        lines.push_back("down: " + Joined(Part(true)));
        break;
      }
      default: {
        const bool toggle = Peek() == 0x08 || Peek() == 0x39;
        lines = toggle ? Part(false) : PressRelease(true);
      }
    }
    if (i_ != d_.size()) bad_ = true;
    return bad_ ? Fail() : lines;
  }

  std::vector<std::string> Mt() {
    auto lines = PressRelease(true);
    if (i_ != d_.size()) bad_ = true;
    return bad_ ? Fail() : lines;
  }

 private:
  std::uint8_t Peek() const { return i_ < d_.size() ? d_[i_] & 0x7F : 0xFF; }
  // A form's first byte; an empty string right after it marked this byte as its end.
  void Header() { carry_ = (d_[i_++] & 0x80) != 0; }

  std::vector<std::string> Fail() {
    std::string raw = "bytes";
    for (const auto b : d_) raw += " " + HexByte(b).substr(2);
    return {raw};
  }

  static std::string Joined(const std::vector<std::string>& parts) {
    return JoinedWords(parts, "; ");
  }

  // A part of the outer/inner or up/middle/down form: a toggle, a press/release pair or, in
  // up/middle/down, a whole outer/inner form.
  std::vector<std::string> Part(bool umd) {
    if (umd && Peek() == 0x02) {
      Header();
      const auto outer = Joined(Part(false));
      const auto inner = Joined(Part(false));
      return {"outer " + outer + ", inner " + inner};
    }
    if (Peek() == 0x08) {
      Header();
      return {"toggle 1: " + Joined(PressRelease(false)),
              "toggle 2: " + Joined(PressRelease(false))};
    }
    if (Peek() == 0x39) {
      Header();
      if (i_ + 2 > d_.size()) return bad_ = true, std::vector<std::string>{};
      const int states = d_[i_];
      i_ += 2;  // the state count and the state variable
      std::vector<std::string> out;
      for (int s = 1; s <= states && !bad_; ++s)
        out.push_back("toggle " + std::to_string(s) + ": " + Joined(PressRelease(false)));
      return out;
    }
    return PressRelease(false);
  }

  // A press string and its optional release string; `apart` gives them a line each.
  std::vector<std::string> PressRelease(bool apart) {
    const std::string press = String(true);
    if (Peek() != 0x20) return {press};
    const bool empty = (d_[i_++] & 0x80) != 0;  // an empty release string marked the 0x20
    const std::string release = empty ? "" : String(false);
    if (apart) return {"press " + (press.empty() ? "nothing" : press), "release " + release};
    return {(press.empty() ? "nothing" : press) + ", release " + release};
  }

  // One string up to the byte that carries its end mark.
  std::string String(bool press) {
    if (carry_) {
      carry_ = false;
      return {};
    }
    // Hat middles and T7, T8, T10 get a 0 before a press string's first key of their own.
    if (press && (block_ <= 8 || block_ == 79 || block_ == 81 || block_ == 82) && Peek() == 0x00 &&
        i_ + 1 < d_.size())
      ++i_;
    bool ended = false;
    std::vector<std::string> words = Elements(ended, false);
    if (!ended) bad_ = true;
    return JoinedWords(words);
  }

  // Elements up to the end of the string, or in a group up to its 0x27.
  std::vector<std::string> Elements(bool& ended, bool group) {
    std::vector<std::string> words;
    std::string prefix;
    while (!ended && !bad_) {
      if (i_ >= d_.size()) {
        bad_ = true;
        break;
      }
      const std::uint8_t b = d_[i_];
      const std::uint8_t v = b & 0x7F;
      auto end = [&](std::uint8_t last) { ended = (last & 0x80) != 0; };
      if (v == 0x27) {
        ++i_;
        end(b);
        if (group) break;
        continue;
      }
      if (v == 0x20 || v == 0x1F || v == 0x08 || v == 0x39 || v == 0x02 || v == 0x3F || v == 0x0F) {
        bad_ = true;
        break;
      }
      std::string w;
      if (v == 0x00) {
        ++i_;
        end(b);
        // A 0 marked as the end follows a delay that ended the string; any other is /N.
        if (!ended) prefix += "/N ";
        continue;
      } else if (v >= 0x5F && v <= 0x65) {
        if (i_ + 1 >= d_.size()) return bad_ = true, words;
        const std::uint8_t key = d_[i_ + 1];
        i_ += 2;
        end(key);
        w = CardKey(key & 0x7F, v - 94, kStickF7);
      } else if (v == 0x13) {
        ++i_;
        end(b);
        const auto held = ended ? std::vector<std::string>{} : Elements(ended, true);
        w = JoinedWords(held, "+");
      } else if (v == 0x17 || v == 0x18) {
        if (i_ + 2 >= d_.size()) return bad_ = true, words;
        const int n = Count(d_[i_ + 1], d_[i_ + 2] & 0x7F);
        end(d_[i_ + 2]);
        i_ += 3;
        if (v == 0x17) {
          w = "wait " + std::to_string(n);
        } else {
          const auto repeated = ended ? std::vector<std::string>{} : Elements(ended, true);
          const std::string body = JoinedWords(repeated);
          w = std::to_string(n) + " x " + (repeated.size() > 1 ? "(" + body + ")" : body);
        }
      } else if (v == 0x19) {
        ++i_;
        end(b);
        const auto inner = ended ? std::vector<std::string>{} : Elements(ended, false);
        w = "(" + JoinedWords(inner) + ")";
      } else if (v == 0x38) {
        ++i_;
        std::string values;
        for (;;) {
          if (i_ + 1 >= d_.size()) return bad_ = true, words;
          const int value = d_[i_] + 128 * d_[i_ + 1];
          i_ += 2;
          if (value == 0) break;
          values += " " + HexByte(static_cast<unsigned>(value)).substr(2);
        }
        if (Peek() != 0x27) return bad_ = true, words;
        end(d_[i_++]);
        w = "raw" + values;
      } else {
        ++i_;
        end(b);
        w = CardKey(v, 0, kStickF7);
      }
      words.push_back(prefix + w);
      prefix.clear();
    }
    if (!prefix.empty()) words.push_back(prefix.substr(0, prefix.size() - 1));
    return words;
  }

  const std::vector<std::uint8_t>& d_;
  int block_;
  std::size_t i_ = 0;
  bool carry_ = false;
  bool bad_ = false;
};

std::string Keys(const std::vector<std::uint8_t>& d, std::size_t from, bool reversed) {
  std::vector<std::string> keys;
  for (std::size_t i = from; i < d.size(); ++i) {
    if (d[i] >= 0x5F && d[i] <= 0x65 && i + 1 < d.size()) {
      keys.push_back(CardKey(d[i + 1], d[i] - 94, kStickF7));
      ++i;
    } else {
      keys.push_back(CardKey(d[i], 0, kStickF7));
    }
  }
  // The reversed forms store the keys last to first; the card gives them as written.
  if (reversed) keys = std::vector<std::string>(keys.rbegin(), keys.rend());
  return JoinedWords(keys);
}

// An analog block: 0x28, the control byte (its high nibble the control, +0x08 type 2, +0x0C
// type 3), the numbers as the source gave them, the keys.
std::optional<std::pair<int, std::string>> Analog(const std::vector<std::uint8_t>& d) {
  if (d.size() < 3 || d[0] != 0x28 || (d[1] >> 4) > 7) return std::nullopt;
  const int control = d[1] >> 4;
  const int type = (d[1] & 0x0C) == 0x0C ? 3 : (d[1] & 0x08) ? 2 : 1;
  const Kind kind = kAnalogKinds[static_cast<std::size_t>(control)];
  std::string text = "type " + std::to_string(type);
  std::size_t keys = 3;
  bool reversed = false;
  if (kind == Kind::Throttle) {
    if (d.size() < 4) return std::nullopt;
    // Type 1 stores its first count plus 1.
    text += ", " + std::to_string(d[2] - (type == 1 ? 1 : 0)) + " and " + std::to_string(d[3]);
    keys = 4;
  } else if (kind == Kind::Unipolar) {
    text += ", " + std::to_string(d[2] - (type == 1 ? 1 : 0));
  } else if (type == 1) {
    text += ", " + std::to_string(d[2]);
  } else {
    reversed = true;  // type 2 stores its count halved, type 3 a 1: the keys say it all
  }
  return std::pair{control, text + ": " + Keys(d, keys, reversed)};
}

void Place(CardGroup& g, const std::string& id, int col, int row, int cols = 1) {
  g.cells.push_back({id, col, row, cols, 1});
}

constexpr double kCol = 25.0;  // one column of the grid, the band of A and T buttons aside
constexpr double kRow = 13.9;

double GroupWidth(int cols, double col) { return 2 + cols * col + (cols - 1); }
double GroupHeight(int rows) { return 4.2 + 1 + rows * kRow + (rows - 1); }

std::vector<CardGroup> StickGroups() {
  std::vector<CardGroup> groups;
  const double hatW = GroupWidth(3, kCol), band = GroupHeight(3);
  const double y1 = kCardBodyTop, y2 = y1 + band + 1, y3 = y2 + band + 1;
  const char* dirs[3][3] = {{"UL", "U", "UR"}, {"L", "M", "R"}, {"DL", "D", "DR"}};
  for (int h = 1; h <= 4; ++h) {
    CardGroup g{"Hat H" + std::to_string(h),
                (h % 2 == 1 ? 0 : hatW + 1),
                h <= 2 ? y1 : y2,
                hatW,
                band,
                3,
                3,
                {}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) Place(g, "H" + std::to_string(h) + dirs[r][c], c, r);
    groups.push_back(g);
  }
  const double rightX = 2 * (hatW + 1), rightW = kCardWidth - rightX;
  CardGroup stick{"Stick: triggers, buttons, MT", rightX, y1, rightW, band, 4, 3, {}};
  const char* buttons[] = {"TG1", "TG2", "S1", "S2", "S3", "S4", "S5", "S6"};
  for (int k = 0; k < 8; ++k) Place(stick, buttons[k], k % 4, k / 4);
  Place(stick, "MT", 0, 2, 4);
  groups.push_back(stick);
  CardGroup analog{"Analog controls", rightX, y2, rightW, band, 4, 2, {}};
  for (int k = 0; k < 8; ++k)
    Place(analog, kAnalogWords[static_cast<std::size_t>(k)], k % 4, k / 4);
  groups.push_back(analog);
  const double wide = (kCardWidth - 13) / 10;
  CardGroup a{"Buttons A1-A24", 0, y3, GroupWidth(6, wide), GroupHeight(4), 6, 4, {}};
  for (int k = 0; k < 24; ++k) Place(a, "A" + std::to_string(k + 1), k % 6, k / 6);
  groups.push_back(a);
  CardGroup t{"Buttons T1-T16", a.w + 1, y3, kCardWidth - a.w - 1, GroupHeight(4), 4, 4, {}};
  for (int k = 0; k < 16; ++k) Place(t, "T" + std::to_string(k + 1), k % 4, k / 4);
  groups.push_back(t);
  return groups;
}

std::string ControlName(const std::string& id) {
  if (id.size() >= 3 && id[0] == 'H' && id[1] >= '1' && id[1] <= '4')
    return id.substr(0, 2) + " " + id.substr(2);
  return id;
}

}  // namespace

std::set<std::string> StickStatementWords() {
  return {"BTN", "JSX", "JSY",  "LBRK", "RBRK",   "RDDR", "THR",
          "ANT", "RNG", "RATE", "USE",  "SWAPTG", "MDEF", "EOF"};
}

Card StickCard(const std::vector<std::uint8_t>& image, const std::string& sourceName,
               const std::string& summary, const CardSource& source) {
  Card card;
  card.title = sourceName + ": VELK stick";
  card.summary = summary;
  card.groups = StickGroups();
  for (const auto& g : card.groups)
    for (const auto& c : g.cells) card.controls[c.id].name = ControlName(c.id);

  const auto read = formats::ReadStickImage(image);
  if (!read.layout) {
    card.header.push_back("the image does not read: " + read.error);
    return card;
  }
  const formats::StickImageLayout& l = *read.layout;
  auto define = [&](const std::string& id, std::vector<std::string> sends) {
    CardControl& c = card.controls[id];
    c.used = true;
    c.sends = std::move(sends);
    const CardStatement* s = source.Last([&](const CardStatement& st) {
      if (st.keyword == "BTN")
        return !st.words.empty() && platform::UpperCase(st.words.front()) == id;
      return st.keyword == id;
    });
    if (!s) return;
    c.line = s->line;
    c.caption = s->caption;
    c.macros = s->macros;
  };
  if (!l.mt.empty()) define("MT", BlockWords(l.mt, 97).Mt());
  for (int b = 5; b <= 88; ++b)
    if (const auto& block = l.button[static_cast<std::size_t>(b)])
      define(BlockWord(b), BlockWords(*block, b).Button());
  std::string mouse;
  for (const auto& block : l.after) {
    if (block.size() == 3 && block[0] == 0x28 && block[1] == 0x0F) {
      mouse = "mouse driver " + std::to_string(block[2] - 0x40);
    } else if (const auto a = Analog(block)) {
      define(kAnalogWords[static_cast<std::size_t>(a->first)], {a->second});
    }
  }
  // A stick button defined with /A leaves its header bit clear.
  constexpr std::pair<const char*, std::uint8_t> kAutoBits[] = {
      {"TG1", 0x01}, {"S2", 0x02}, {"S3", 0x04}, {"S4", 0x08}};
  for (const auto& [id, bit] : kAutoBits) {
    CardControl& c = card.controls[id];
    if (c.used && (l.buttonFlags & bit) == 0) c.name += " /A";
  }

  std::string rate = "rate " + std::to_string(l.rate);
  if (const auto* s = source.Last([](const CardStatement& st) { return st.keyword == "RATE"; }))
    if (!s->words.empty()) rate += " (RATE " + s->words.front() + ")";
  card.header.push_back(rate);
  using namespace formats::stick_flag;
  std::vector<std::string> options;
  if (l.imageFlags & kZrk) options.push_back("ZRK throttle");
  if (l.imageFlags & kHbx) options.push_back("HBX throttle");
  if (l.imageFlags & kAuxIO) options.push_back("auxiliary I/O");
  if (l.imageFlags & kFclk) options.push_back("FCLK");
  if (l.imageFlags & kSwapTg) options.push_back("SWAPTG");
  if (!mouse.empty()) options.push_back(mouse);
  card.header.push_back("options: " + (options.empty() ? "none" : JoinedWords(options)));
  return card;
}

}  // namespace app
