/*
 * Turns a throttle image back into a card that shows what each control sends, tied to the source
 * statements. ThrottleCard names and places the controls before it reads the image, so a refused
 * image still yields the full set, none of them defined. Rows go through RowWords, which walks the
 * bytes with one cursor and names keys through KeyAt; a row it cannot follow to its last byte is
 * shown as raw hex. The image supplies the keys, the source the line, caption and macros.
 */
#include <array>

#include "app/card_keys.h"
#include "app/card_tools.h"
#include "app/image_dump.h"
#include "formats/throttle_image_reader.h"
#include "formats/throttle_layout.h"
#include "platform/short_string.h"

namespace app {
namespace {

constexpr std::uint8_t kThrottleF7 = 0x83;
// Offset 7 with flag 0x40 (0x40 | 7 = 0x47), so String must test for it before it refuses offsets
// below 8.
constexpr std::uint8_t kSlashN = 0x47;

// Rows 1 to 17 by the word that names them.
constexpr std::array<const char*, 18> kRowWords{"",   "HM", "HU", "HR", "HD", "HL",
                                                "UP", "W4", "W6", "W5", "DN", "W1",
                                                "W2", "W3", "LB", "MB", "UB", "TG"};

std::string KeyAt(const formats::ThrottleImageLayout& l, int offset) {
  const auto code = l.CodeAt(offset);
  if (!code) return "offset " + std::to_string(offset);
  return CardKey(*code, l.GroupOf(offset), kThrottleF7);
}

// Reads a control row's items back into words: a key's flag says whether more of its string
// follow (0x40), the string ends (0x80), the release part follows (0xC0) or the row ends (0x00).
class RowWords {
 public:
  // Keeps references to the layout and the bytes, so both must outlive the object. The cursor only
  // moves forward, so one object decodes one row once.
  RowWords(const formats::ThrottleImageLayout& l, const std::vector<std::uint8_t>& d)
      : l_(l), d_(d) {}

  // The first byte picks the form: HM must open with 0x06, elsewhere 0x02 announces three parts
  // and 0x03 a toggle; the rest are read as a plain press and release.
  std::vector<std::string> Control(int row) {
    std::vector<std::string> lines;
    if (row == formats::image_row::HM) {
      if (d_.empty() || d_[0] != 0x06) return Fail();
      ++i_;
      lines = PressRelease(true);
    } else if (!d_.empty() && d_[0] == 0x02) {
      ++i_;
      lines.push_back("up: " + JoinedWords(Part(), "; "));
      lines.push_back("middle: " + JoinedWords(Part(), "; "));
      lines.push_back("down: " + JoinedWords(Part(), "; "));
    } else {
      // UP and DN put a /N of their own before a press string of one key.
      const bool rocker = row == 6 || row == 10;
      // 47 88 loses its leading /N here, because 0x88 ends the string after one key. In 47 48 89
      // the second byte has flag 0x40, so more keys follow and the /N is kept and printed.
      if (rocker && d_.size() >= 2 && d_[0] == kSlashN && (d_[1] & 0xC0) != 0x40) ++i_;
      lines = !d_.empty() && d_[0] == 0x03 ? Part() : PressRelease(true);
    }
    if (i_ != d_.size()) bad_ = true;
    return bad_ ? Fail() : lines;
  }

  // A whole string, for the MT row's press and release parts.
  std::string Whole() {
    if (d_.empty()) return {};
    std::uint8_t flag = 0;
    const std::string s = String(flag);
    if (i_ != d_.size()) bad_ = true;
    return bad_ ? Fail().front() : s;
  }

 private:
  std::vector<std::string> Fail() {
    std::string raw = "bytes";
    for (const auto b : d_) raw += " " + HexByte(b).substr(2);
    return {raw};
  }

  // A part is a toggle of two press strings or a single one, each with an optional release kept in
  // the same string, so that a label can go before it.
  std::vector<std::string> Part() {
    if (i_ < d_.size() && d_[i_] == 0x03) {
      ++i_;
      const auto first = JoinedWords(PressRelease(false));
      const auto second = JoinedWords(PressRelease(false));
      return {"toggle 1: " + first, "toggle 2: " + second};
    }
    return PressRelease(false);
  }

  std::vector<std::string> PressRelease(bool apart) {
    std::uint8_t flag = 0;
    const std::string press = String(flag);
    // Only 0xC0 promises a release string; after 0x80 or 0x00 a further byte belongs to the next
    // part.
    if (flag != 0xC0) return {press};
    const std::string release = String(flag);
    if (apart) return {"press " + press, "release " + release};
    return {press + ", release " + release};
  }

  // Collects keys up to the first whose flag is not 0x40 and hands that flag back. For 47 48 89,
  // /N is held as a prefix, offset 8 becomes a word with it and flag 0x40 goes on, then offset 9
  // ends the string with flag 0x80.
  std::string String(std::uint8_t& flag) {
    std::vector<std::string> words;
    std::string prefix;
    while (!bad_) {
      if (i_ >= d_.size()) {
        bad_ = true;
        break;
      }
      const std::uint8_t b = d_[i_++];
      if (b == kSlashN) {
        prefix += "/N ";
        continue;
      }
      if ((b & 0x3F) < 8) {
        bad_ = true;
        break;
      }
      words.push_back(prefix + KeyAt(l_, b & 0x3F));
      prefix.clear();
      flag = b & 0xC0;
      if (flag != 0x40) break;
    }
    return JoinedWords(words);
  }

  const formats::ThrottleImageLayout& l_;
  const std::vector<std::uint8_t>& d_;
  std::size_t i_ = 0;
  bool bad_ = false;
};

// Stops at the end of thrItems even when the step counts ask for more. Items are compared whole,
// without flag bits, so /N is plain 7 here and not 0x47.
std::string Steps(const formats::ThrottleImageLayout& l, std::size_t from, std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t k = from; k < from + count && k < l.thrItems.size(); ++k)
    keys.push_back(l.thrItems[k] == 7 ? "/N" : KeyAt(l, l.thrItems[k]));
  return JoinedWords(keys);
}

std::vector<CardGroup> ThrottleGroups() {
  // Two bands with a gap of 1 fill the body, so y2 + band comes out at bottom. Across, the upper
  // groups end at 201 (100 + 1 + 100), and so do the lower ones (50 + 1 + 100 + 1 + 49), which
  // leaves 1 before the lever at 202.
  const double top = kCardBodyTop, bottom = kCardHeight, band = (bottom - top - 1) / 2;
  const double y2 = top + band + 1;
  std::vector<CardGroup> groups;
  CardGroup hat{"Hat", 0, top, 100, band, 3, 3, {}};
  hat.cells = {{"HU", 1, 0}, {"HL", 0, 1}, {"HM", 1, 1}, {"HR", 2, 1}, {"HD", 1, 2}};
  groups.push_back(hat);
  CardGroup wheel{"Wheel buttons", 101, top, 100, band, 3, 2, {}};
  wheel.cells = {{"W1", 0, 0}, {"W2", 1, 0}, {"W3", 2, 0},
                 {"W4", 0, 1}, {"W5", 1, 1}, {"W6", 2, 1}};
  groups.push_back(wheel);
  CardGroup lever{"Lever", 202, top, kCardWidth - 202, bottom - top, 1, 1, {{"THR", 0, 0}}};
  groups.push_back(lever);
  CardGroup rocker{"Rocker", 0, y2, 50, band, 1, 2, {{"UP", 0, 0}, {"DN", 0, 1}}};
  groups.push_back(rocker);
  CardGroup toggles{"Toggles", 51, y2, 100, band, 2, 2, {}};
  toggles.cells = {{"LB", 0, 0}, {"MB", 1, 0}, {"UB", 0, 1}, {"TG", 1, 1}};
  groups.push_back(toggles);
  CardGroup mt{"MT", 152, y2, 49, band, 1, 1, {{"MT", 0, 0}}};
  groups.push_back(mt);
  return groups;
}

// The words a source may name a control by besides its own.
std::string ControlOf(const std::string& word) {
  // The result is compared with control ids, so "4" has to become W4 and "rev" LB; a word without
  // an alias passes through in upper case.
  const std::string w = platform::UpperCase(word);
  if (w.size() == 1 && w[0] >= '1' && w[0] <= '6') return "W" + w;
  if (w == "REV") return "LB";
  if (w == "BRK") return "MB";
  if (w == "SD") return "UB";
  if (w == "SU") return "TG";
  return w;
}

}  // namespace

std::set<std::string> ThrottleStatementWords() {
  return {"GAME", "BTN", "RKR", "THR", "MDEF", "EOF"};
}

Card ThrottleCard(const std::vector<std::uint8_t>& image, const std::string& sourceName,
                  const std::string& summary, const CardSource& source) {
  Card card;
  card.title = sourceName + ": Sarvek ZRK throttle";
  card.summary = summary;
  card.groups = ThrottleGroups();
  const std::pair<const char*, const char*> kNames[] = {{"LB", "LB (REV)"},
                                                        {"MB", "MB (BRK)"},
                                                        {"UB", "UB (SD)"},
                                                        {"TG", "TG (SU)"},
                                                        {"THR", "THR lever"}};
  for (const auto& g : card.groups)
    for (const auto& c : g.cells) card.controls[c.id].name = c.id;
  for (const auto& [id, name] : kNames) card.controls[id].name = name;

  const auto read = formats::ReadThrottleImage(image);
  if (!read.layout) {
    card.header.push_back("the image does not read: " + read.error);
    return card;
  }
  const formats::ThrottleImageLayout& l = *read.layout;
  // Marks a control as used on the word of the image alone. The last matching statement wins; with
  // no match the keys still show, without line, caption or macros.
  auto define = [&](const std::string& id, std::vector<std::string> sends) {
    CardControl& c = card.controls[id];
    c.used = true;
    c.sends = std::move(sends);
    const CardStatement* s = source.Last([&](const CardStatement& st) {
      if (st.keyword == "BTN" || st.keyword == "RKR")
        return !st.words.empty() && ControlOf(st.words.front()) == id;
      return st.keyword == id;
    });
    if (!s) return;
    c.line = s->line;
    c.caption = s->caption;
    c.macros = s->macros;
  };
  for (const auto& row : l.controlRows)
    if (row.Programmed() && row.control >= 1 && row.control <= 17)
      define(kRowWords[static_cast<std::size_t>(row.control)],
             RowWords(l, row.bytes).Control(row.control));
  // Game type 0 leaves THR and MT undefined. Type 1 lists the first six items whatever the step
  // counts; other types split the items by them: with 3 and 2 steps, items 0 to 2 are throttle and
  // 3 to 4 afterburner.
  if (l.gameType != 0) {
    const auto n1 = static_cast<std::size_t>(l.throttleSteps);
    const auto n2 = static_cast<std::size_t>(l.abSteps);
    if (l.gameType == 1)
      define("THR",
             {std::to_string(n1) + " throttle steps, " + std::to_string(n2) + " afterburner steps",
              "keys " + Steps(l, 0, 6)});
    else
      define("THR", {std::to_string(n1) + " throttle steps: " + Steps(l, 0, n1),
                     std::to_string(n2) + " afterburner steps: " + Steps(l, n1, n2)});
    if (!l.mtPress.empty()) {
      const std::string press = RowWords(l, l.mtPress).Whole();
      const std::string release = RowWords(l, l.mtRelease).Whole();
      if (release.empty())
        define("MT", {press});
      else
        define("MT", {"press " + press, "release " + release});
    }
  }
  // A control defined with /A leaves its bit of the mode byte clear; LB and MB share theirs.
  if (card.controls["UB"].used && !l.ubWithoutA) card.controls["UB"].name += " /A";
  // The shared bit cannot tell which of the two has /A, so this becomes a header line and not a
  // suffix on one name.
  const bool lbMbWithA = (card.controls["LB"].used || card.controls["MB"].used) && !l.lbMbWithoutA;

  card.header.push_back("game type " + std::to_string(l.gameType));
  std::string rate = "rate " + std::to_string(l.rateBits);
  if (const auto* s = source.Last([](const CardStatement& st) { return st.keyword == "GAME"; }))
    if (s->words.size() >= 2) rate += " (GAME " + s->words[0] + " " + s->words[1] + ")";
  card.header.push_back(rate);
  card.header.push_back(image.size() == static_cast<std::size_t>(formats::kThrottleImageLast256 + 1)
                            ? "256-byte throttle"
                            : "128-byte throttle");
  if (lbMbWithA) card.header.push_back("LB/MB with /A");
  return card;
}

}  // namespace app
