#include "stick/image_dump.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>

#include "app/image_dump.h"
#include "formats/stick_image_reader.h"
#include "lang/scan_codes.h"
#include "platform/run_error.h"
#include "stick_compiler/compile.h"
#include "stick_compiler/keywords.h"

namespace stick {
namespace {

using app::Bytes;
using app::DumpEntry;
using app::Entry;
using app::HexByte;

constexpr std::uint8_t kStickF7 = 0x2F;
constexpr std::uint8_t kMark = 0x80;  // bit 7: the last byte of a string

// Parts of the image as the entries name them: blocks by their numbers (97 MT, 98 mouse),
// header bytes as 1000 + index, the end bytes as 99.
constexpr int kHeaderPart = 1000;
constexpr int kEndPart = 99;
constexpr int kMousePart = 98;

std::optional<std::string> KeyWord(std::uint8_t code) { return app::KeyWord(code, kStickF7); }

bool IsModifier(std::uint8_t v) { return v >= 0x5F && v <= 0x65; }

// The smallest count 1..32767 whose two count bytes are (low, high): n mod 128, then
// (n div 128) mod 128, plus 2 unless n mod 256 is 0. Several counts share their bytes.
std::optional<int> Count(std::uint8_t low, std::uint8_t high) {
  static const std::map<std::pair<int, int>, int> counts = [] {
    std::map<std::pair<int, int>, int> m;
    for (int n = 32767; n >= 1; --n) m[{n % 128, (n / 128) % 128 + (n % 256 != 0 ? 2 : 0)}] = n;
    return m;
  }();
  const auto it = counts.find({low, high});
  if (it == counts.end()) return std::nullopt;
  return it->second;
}

std::string RawCode(int v) { return "#" + HexByte(static_cast<unsigned>(v)).substr(2); }

// Press strings of these blocks get a 0x00 before a leading key from the compiler.
bool WantsLeadingZero(int block) {
  return (block >= 5 && block <= 8) || block == 79 || block == 81 || block == 82;
}

// Reads one button block (or the MT string) by the forms of the language and writes the
// words that give it. A string's end is bit 7 on its last byte; an empty string writes no byte
// of its own but sets bit 7 on the byte before it, which is how a marked form byte (0x02,
// 0x08, 0x3F, 0x19, 0x20) tells that the string after it is empty.
class BlockDecoder {
 public:
  BlockDecoder(const Bytes& data, int block) : d_(data), block_(block) {}

  bool Body() {
    if (d_.empty()) return Fail("an empty block is the single byte 0x37");
    if (block_ == stick_compiler::kw::kMT) {
      if (!PR(false)) return false;
    } else if (d_[0] == 0x0F) {
      if (!Hold()) return false;
      // After a hold of its own a body ends; "/P /H" goes the way of a press string, which
      // takes a release string of its own.
      if (More() && V(i_) == 0x20) {
        words_.insert(words_.begin(), "/P");
        if (!Release()) return false;
      }
    } else if (V(0) == 0x02) {
      if (!OuterInner()) return false;
    } else if (V(0) == 0x3F) {
      if (!UpMiddleDown()) return false;
    } else if (!ToggleOrPR(false)) {
      return false;
    }
    if (More()) return Fail("bytes after the end of the definition");
    return true;
  }

  std::string Words() const {
    std::string s;
    for (const auto& w : words_) s += (s.empty() ? "" : " ") + w;
    return s;
  }
  const std::string& fault() const { return fault_; }
  // The state variables of its toggles of three or more states, in the order a compile of the
  // words gives them.
  const std::vector<int>& variables() const { return vars_; }

 private:
  bool More() const { return i_ < d_.size(); }
  std::uint8_t V(std::size_t at) const { return d_[at] & 0x7F; }
  bool M(std::size_t at) const { return (d_[at] & kMark) != 0; }

  bool Fail(const std::string& what) {
    if (fault_.empty())
      fault_ = what + (i_ < d_.size() ? " (at byte " + HexByte(d_[i_]) + ")" : "");
    return false;
  }

  bool KeyItemStart(std::uint8_t v) const { return v == 0 || IsModifier(v) || KeyWord(v); }
  bool ElementStart(std::uint8_t v) const {
    return v == 0x13 || v == 0x17 || v == 0x18 || v == 0x38 || KeyItemStart(v);
  }
  // A repeat's body goes on at `at`: its end or an element a repeat holds.
  bool BodyAt(std::size_t at) const {
    if (at >= d_.size()) return false;
    const std::uint8_t v = V(at);
    return d_[at] == 0x27 || v == 0x13 || v == 0x17 || KeyItemStart(v);
  }

  // One key of a string: a key, a modifier byte and its key, or a 0x00 (written "/N" before a
  // key, which then follows as a word of its own, else "/n", the key of code 0).
  bool KeyItem(bool& ended) {
    const std::uint8_t v = V(i_);
    if (v == 0) {
      const bool beforeKey = !M(i_) && i_ + 1 < d_.size() && V(i_ + 1) != 0 &&
                             (IsModifier(V(i_ + 1)) || KeyWord(V(i_ + 1)));
      words_.push_back(beforeKey ? "/N" : "/n");
      ended = M(i_);
      ++i_;
      return true;
    }
    if (IsModifier(v)) {
      if (M(i_) || i_ + 1 >= d_.size()) return Fail("a modifier byte without its key");
      const std::uint8_t k = V(i_ + 1);
      const auto name = k == 0 ? std::optional<std::string>("/n") : KeyWord(k);
      if (!name) return Fail("byte " + HexByte(d_[i_ + 1]) + " after a modifier is no key");
      words_.push_back(app::ModifierWords(v - 94) + *name);
      ended = M(i_ + 1);
      i_ += 2;
      return true;
    }
    const auto name = KeyWord(v);
    if (!name) return Fail("no key or command");
    words_.push_back(*name);
    ended = M(i_);
    ++i_;
    return true;
  }

  bool HoldGroup(bool& ended) {
    words_.push_back("{");
    if (M(i_)) {  // "{ }" at the end of a string: its 0x27 dropped, the mark on the 0x13
      ++i_;
      words_.push_back("}");
      ended = true;
      return true;
    }
    ++i_;
    for (;;) {
      if (!More()) return Fail("the block ends inside a hold group");
      if (d_[i_] == 0x27) {
        ++i_;
        words_.push_back("}");
        ended = false;
        return true;
      }
      if (!KeyItemStart(V(i_))) return Fail("a hold group holds keys only");
      bool e = false;
      if (!KeyItem(e)) return false;
      if (e) {  // the string ends here, and with it the group
        words_.push_back("}");
        ended = true;
        return true;
      }
    }
  }

  bool CountBytes(int& n) {
    if (i_ + 2 >= d_.size()) return Fail("a count cut short");
    const auto c = Count(d_[i_ + 1], d_[i_ + 2]);
    if (!c)
      return Fail("count bytes " + HexByte(d_[i_ + 1]) + " " + HexByte(d_[i_ + 2]) +
                  " no count gives");
    n = *c;
    i_ += 3;
    return true;
  }

  bool Element(bool& ended, bool inRepeat) {
    const std::uint8_t v = V(i_);
    if (v == 0x13) return HoldGroup(ended);
    if (v == 0x17) {
      // The end of a string drops the 0x27s it ends with, and a count's bytes may be 0x27
      // too: a count byte below 0x80 that carries the end mark, or the mark on the delay byte
      // itself, tells that the bytes after it were 0x27.
      if (M(i_) || (i_ + 1 < d_.size() && M(i_ + 1))) {
        const bool lowKept = !M(i_);
        const auto n = Count(lowKept ? V(i_ + 1) : 0x27, 0x27);
        if (!n) return Fail("a delay's count cut short");
        i_ += lowKept ? 2 : 1;
        words_.push_back("DLY");
        words_.push_back("(" + std::to_string(*n) + ")");
        ended = true;
        return true;
      }
      int n = 0;
      if (!CountBytes(n)) return false;
      words_.push_back("DLY");
      words_.push_back("(" + std::to_string(n) + ")");
      // A string that ends with a delay gets a 0x00 after it, and the mark goes there.
      ended = false;
      if (!inRepeat && More() && d_[i_] == kMark) {
        ++i_;
        ended = true;
      }
      return true;
    }
    if (v == 0x18 && !inRepeat) return Repeat(ended);
    if (v == 0x38 && !inRepeat) return Raw(ended);
    if (KeyItemStart(v)) return KeyItem(ended);
    return Fail(inRepeat ? "a repeat holds keys, hold groups and delays only"
                         : "no key or command");
  }

  bool Repeat(bool& ended) {
    // An empty body at the end of a string: its 0x27 was dropped with the string's end, and so
    // were the count bytes before it that were 0x27 too, so the end mark sits on the last byte
    // kept. A high byte of 0x80 or 0x81 is a count's own unless no body follows it.
    std::size_t kept = 0;
    std::optional<int> endsHere;
    if (M(i_)) {
      kept = 1;
      endsHere = Count(0x27, 0x27);
    } else if (i_ + 1 < d_.size() && M(i_ + 1)) {
      kept = 2;
      endsHere = Count(V(i_ + 1), 0x27);
    } else if (i_ + 2 < d_.size() && M(i_ + 2) &&
               (!Count(d_[i_ + 1], d_[i_ + 2]) || !BodyAt(i_ + 3))) {
      kept = 3;
      endsHere = Count(d_[i_ + 1], d_[i_ + 2]);
      if (!endsHere) endsHere = Count(d_[i_ + 1], V(i_ + 2));
    }
    if (kept > 0) {
      if (!endsHere) return Fail("a repeat's count cut short");
      i_ += kept;
      words_.push_back("RPT");
      words_.push_back("(" + std::to_string(*endsHere) + ")");
      words_.push_back("(");
      words_.push_back(")");
      ended = true;
      return true;
    }
    int n = 0;
    if (!CountBytes(n)) return false;
    words_.push_back("RPT");
    words_.push_back("(" + std::to_string(n) + ")");
    words_.push_back("(");
    for (;;) {
      if (!More()) return Fail("the block ends inside a repeat");
      if (d_[i_] == 0x27) {
        ++i_;
        words_.push_back(")");
        ended = false;
        return true;
      }
      bool e = false;
      if (!Element(e, true)) return false;
      if (e) {  // the end of the string closes the repeat
        words_.push_back(")");
        ended = true;
        return true;
      }
    }
  }

  bool Raw(bool& ended) {
    if (M(i_)) return Fail("a marked raw data code");
    ++i_;
    words_.push_back("RAW");
    words_.push_back("(");
    int values = 0;
    for (;;) {
      if (i_ + 1 >= d_.size()) return Fail("raw data cut short");
      const std::uint8_t low = d_[i_], high = d_[i_ + 1];
      if (low == 0 && high == 0) break;
      if (low >= 0x80 || high > 1) return Fail("raw value bytes no #XX gives");
      words_.push_back(RawCode(low + 128 * high));
      ++values;
      i_ += 2;
    }
    i_ += 2;
    if (values == 0) return Fail("raw data without a value");
    if (!More() || V(i_) != 0x27) return Fail("raw data without its closing 0x27");
    ended = M(i_);
    ++i_;
    words_.push_back(")");
    return true;
  }

  // 0: empty, 1: a string, -1: fault.
  int String(bool leadingZero) {
    if (pendingEmpty_) {
      pendingEmpty_ = false;
      return 0;
    }
    const bool previousMarked = i_ > 0 && M(i_ - 1);
    if (!More() || !ElementStart(V(i_))) {
      if (previousMarked) return 0;
      Fail(More() ? "no key or command" : "the block ends where a string is due");
      return -1;
    }
    if (leadingZero && KeyItemStart(V(i_))) {
      if (d_[i_] != 0 || i_ + 1 >= d_.size() || !KeyItemStart(V(i_ + 1))) {
        Fail("a press string of " + BlockName(block_) +
             " that starts with a key has a 0x00 in front of it");
        return -1;
      }
      ++i_;
    }
    for (;;) {
      bool ended = false;
      if (!Element(ended, false)) return -1;
      if (ended) return 1;
      if (!More() || !ElementStart(V(i_))) {
        Fail("a string without its end mark");
        return -1;
      }
    }
  }

  // A form byte: its mark says that the string after it is empty.
  void FormByte(const char* word) {
    pendingEmpty_ = M(i_);
    ++i_;
    if (*word) words_.push_back(word);
  }

  bool Release() {
    FormByte("/R");
    return String(false) >= 0;
  }

  bool PR(bool allowHold) {
    int press = 0;
    if (!pendingEmpty_ && More() && d_[i_] == 0x0F && allowHold) {
      if (!Hold()) return false;
      press = 1;
    } else if (!pendingEmpty_ && More() && V(i_) == 0x19) {
      FormByte("(");
      if (String(false) < 0) return false;
      words_.push_back(")");
      press = 1;
    } else {
      press = String(WantsLeadingZero(block_));
      if (press < 0) return false;
    }
    if (More() && V(i_) == 0x20) {
      if (press == 0) return Fail("a release string without a press string");
      return Release();
    }
    return true;
  }

  bool Hold() {
    ++i_;
    if (!More() || d_[i_] != 0x00) return Fail("a hold string starts 0x0F 0x00");
    ++i_;
    words_.push_back("/H");
    if (!More() || !KeyItemStart(V(i_))) return Fail("a hold string starts with a key");
    for (;;) {
      bool ended = false;
      if (!KeyItem(ended)) return false;
      if (ended) break;
      if (!More() || !KeyItemStart(V(i_))) return Fail("a hold string holds keys only");
    }
    if (!More() || d_[i_] != 0x20 || i_ + 1 >= d_.size() || V(i_ + 1) != 0x1F)
      return Fail("a hold string's keys are followed by 0x20 0x1F");
    ++i_;
    if (M(i_)) {  // no release string: its end mark is on the 0x1F
      ++i_;
      return true;
    }
    ++i_;
    words_.push_back("/R");
    return String(false) > 0 || (fault_.empty() && Fail("an empty release string"));
  }

  bool ToggleOrPR(bool allowHold) {
    if (!pendingEmpty_ && More() && V(i_) == 0x08) {
      FormByte("/T");
      if (!PR(true)) return false;
      words_.push_back("/T");
      return PR(true);
    }
    if (!pendingEmpty_ && More() && d_[i_] == 0x39) {
      if (i_ + 2 >= d_.size()) return Fail("a toggle cut short");
      const int states = d_[i_ + 1], variable = d_[i_ + 2];
      if (states < 3 || states > 64)
        return Fail("a toggle of " + std::to_string(states) + " states");
      if (variable < 32 || variable > 39)
        return Fail("state variable " + std::to_string(variable) + " (a program has 32 to 39)");
      i_ += 3;
      vars_.push_back(variable);
      for (int s = 0; s < states; ++s) {
        words_.push_back("/T");
        if (!PR(true)) return false;
      }
      return true;
    }
    return PR(allowHold);
  }

  bool OuterInner() {
    FormByte("");
    auto part = [&](std::vector<std::string>& words, std::vector<int>& vars) {
      std::swap(words, words_);
      std::swap(vars, vars_);
      const bool ok = ToggleOrPR(false);
      std::swap(words, words_);
      std::swap(vars, vars_);
      return ok;
    };
    std::vector<std::string> outer, inner;
    std::vector<int> outerVars, innerVars;
    if (!part(outer, outerVars) || !part(inner, innerVars)) return false;
    // The block holds /O before /I whichever is written first, but a compile gives the state
    // variables in the order written.
    const bool innerFirst = !innerVars.empty() && !outerVars.empty() && innerVars[0] < outerVars[0];
    auto add = [&](const char* word, const std::vector<std::string>& w, const std::vector<int>& v) {
      words_.push_back(word);
      words_.insert(words_.end(), w.begin(), w.end());
      vars_.insert(vars_.end(), v.begin(), v.end());
    };
    if (innerFirst) {
      add("/I", inner, innerVars);
      add("/O", outer, outerVars);
    } else {
      add("/O", outer, outerVars);
      add("/I", inner, innerVars);
    }
    return true;
  }

  bool UpMiddleDown() {
    FormByte("/U");
    for (const char* next : {"/M", "/D", ""}) {
      const bool ok = !pendingEmpty_ && More() && V(i_) == 0x02 ? OuterInner() : ToggleOrPR(false);
      if (!ok) return false;
      if (*next) words_.push_back(next);
    }
    return true;
  }

  const Bytes& d_;
  int block_;
  std::size_t i_ = 0;
  bool pendingEmpty_ = false;
  std::vector<std::string> words_;
  std::vector<int> vars_;
  std::string fault_;
};

struct Analog {
  const char* name;
  int numbers;  // for type 1
  int keys;     // for type 1
  bool bipolar;
  std::uint8_t base;  // the control byte of type 1
  std::uint8_t flag;  // its button flag
};
constexpr Analog kAnalog[8] = {{"JSX", 1, 3, true, 0x01, 0x40},   {"JSY", 1, 3, true, 0x11, 0x40},
                               {"LBRK", 1, 2, false, 0x20, 0x80}, {"RBRK", 1, 2, false, 0x30, 0x80},
                               {"RDDR", 1, 3, true, 0x41, 0x20},  {"THR", 2, 6, false, 0x52, 0x10},
                               {"ANT", 1, 3, true, 0x61, 0x00},   {"RNG", 1, 2, false, 0x70, 0x00}};

// An analog block (0x28, the control byte, numbers, keys) as its statement, or the fault.
std::string AnalogStatement(const Bytes& d, std::string& fault) {
  const Analog& a = kAnalog[d[1] >> 4];
  const int delta = d[1] - a.base;
  const int type = delta == 0 ? 1 : delta == 0x08 ? 2 : delta == 0x0C && a.bipolar ? 3 : 0;
  if (type == 0) {
    fault = "control byte " + HexByte(d[1]) + " is no type of " + a.name;
    return {};
  }
  const bool throttle = a.numbers == 2;
  const std::size_t numberBytes = type == 3 ? 1 : throttle ? 2 : 1;
  if (d.size() < 2 + numberBytes) {
    fault = "the block is cut short";
    return {};
  }
  std::vector<std::string> units;
  for (std::size_t i = 2 + numberBytes; i < d.size(); ++i) {
    const std::uint8_t v = d[i];
    std::string prefix;
    if (IsModifier(v) && i + 1 < d.size()) {
      prefix = app::ModifierWords(v - 94);
      ++i;
    }
    const std::uint8_t k = d[i];
    const auto name = k == 0 ? std::optional<std::string>("/N") : KeyWord(k);
    if (!name || k >= 0x80) {
      fault = "byte " + HexByte(k) + " is no key";
      return {};
    }
    units.push_back(prefix + *name);
  }
  // Types 2 and 3 of the bipolar controls store their keys last to first.
  if (a.bipolar && type != 1) std::reverse(units.begin(), units.end());
  std::vector<int> numbers;
  std::size_t wantKeys = 0;
  const int n1 = d[2], n2 = throttle && type != 3 ? d[3] : 0;
  if (type == 3) {
    if (n1 != 1) fault = "type 3 stores 0x01 before its keys";
    wantKeys = 3;
  } else if (type == 1) {
    // Unipolar and throttle controls of type 1 store their first number plus 1.
    const int first = a.bipolar ? n1 : n1 - 1;
    if (first < 0) fault = "a first number of 0x00, which type 1 stores plus 1";
    numbers.push_back(first);
    if (throttle) numbers.push_back(n2);
    wantKeys = static_cast<std::size_t>(a.keys);
  } else if (a.bipolar) {
    // Type 2 stores its number halved and has that many keys.
    numbers.push_back(static_cast<int>(units.size()));
    if (static_cast<int>(units.size()) / 2 != n1)
      fault =
          std::to_string(units.size()) + " keys, but a number of " + std::to_string(n1) + " halved";
    wantKeys = units.size();
  } else {
    numbers.push_back(n1);
    if (throttle) numbers.push_back(n2);
    wantKeys = static_cast<std::size_t>(n1 + n2);
  }
  if (fault.empty() && units.size() != wantKeys)
    fault = std::to_string(units.size()) + " keys where type " + std::to_string(type) + " takes " +
            std::to_string(wantKeys);
  std::string s = std::string(a.name) + " " + std::to_string(type);
  for (const int n : numbers) s += " " + std::to_string(n);
  for (const auto& u : units) s += " " + u;
  return s;
}

std::string FlagNames(std::uint8_t flags) {
  constexpr const char* kNames[8] = {"TG1", "S2",   "S3",      "S4",
                                     "THR", "RDDR", "JSX/JSY", "LBRK/RBRK"};
  std::string s;
  for (int bit = 0; bit < 8; ++bit)
    if (flags & (1 << bit)) s += std::string(s.empty() ? "" : " ") + kNames[bit];
  return s.empty() ? "none" : s;
}

// The image's parts as the entries name them; a part the image does not have is absent.
std::map<int, Bytes> StickParts(const Bytes& img) {
  std::map<int, Bytes> parts;
  std::vector<formats::StickHeaderFault> faults;
  const auto read = formats::ReadStickImageLenient(img, faults);
  if (!read.layout) {
    parts[-2] = img;
    return parts;
  }
  const auto& l = *read.layout;
  parts[kHeaderPart + 0] = {img[0]};
  parts[kHeaderPart + 1] = {img[1], img[2]};
  for (int i = 3; i <= 6; ++i) parts[kHeaderPart + i] = {img[static_cast<std::size_t>(i)]};
  parts[stick_compiler::kw::kMT] = l.mt;
  for (int b = 1; b <= 88; ++b) {
    const auto& block = l.button[static_cast<std::size_t>(b)];
    if (!block) continue;
    Bytes bytes{static_cast<std::uint8_t>(0x80 | block->size())};
    bytes.insert(bytes.end(), block->begin(), block->end());
    parts[b] = bytes;
  }
  for (const auto& d : l.after) {
    Bytes bytes{static_cast<std::uint8_t>(0x80 | d.size())};
    bytes.insert(bytes.end(), d.begin(), d.end());
    const bool mouse = d.size() >= 2 && d[0] == 0x28 && d[1] == 0x0F;
    const int part = mouse ? kMousePart : d.size() >= 2 ? 89 + (d[1] >> 4) % 8 : -3;
    parts[part] = bytes;
  }
  return parts;
}

}  // namespace

std::string BlockName(int block) {
  // Keyword n is slot n - 16 * row (1 to 16) of its row; a slot's word starts at 8 * slot.
  if (block < 1 || block > 128) return std::to_string(block);
  const auto& row = stick_compiler::KeywordTable[(block - 1) / 16];
  const std::size_t start = 8 * static_cast<std::size_t>(block - 16 * ((block - 1) / 16));
  if (start + 1 >= row.size()) return std::to_string(block);
  const std::size_t end = row.find('/', start + 1);
  return std::string(row.substr(start, end - start));
}

app::DumpProgram DecodeStickImage(const std::vector<std::uint8_t>& image) {
  app::DumpProgram p;
  std::vector<formats::StickHeaderFault> headerFaults;
  const auto read = formats::ReadStickImageLenient(image, headerFaults);
  auto faultAt = [&](std::size_t index) {
    std::string what;
    for (const auto& f : headerFaults)
      if (f.index == index) what += (what.empty() ? "" : "; ") + f.what;
    return what;
  };
  if (!read.layout) {
    for (const auto& f : headerFaults)
      p.entries.push_back(Entry("header", -1, {"index " + std::to_string(f.index)}, {}, f.what));
    p.entries.push_back(Entry("image", -1, {}, {}, read.error));
    return p;
  }
  const formats::StickImageLayout& l = *read.layout;
  const std::size_t n = image.size();

  p.entries.push_back(Entry(
      "check byte", kHeaderPart + 0,
      {"index 0: check byte " + HexByte(l.checkByte) + ", the bytes from index 3 on add up to " +
       HexByte(l.checkSum)},
      {},
      l.checkByteMatches ? ""
                         : "wrong check byte: byte 0 is " + HexByte(l.checkByte) +
                               ", the bytes from index 3 on add up to " + HexByte(l.checkSum)));
  std::string lengthFault = faultAt(0);
  for (const std::size_t i : {1u, 2u}) {
    const auto f = faultAt(i);
    if (!f.empty()) lengthFault += (lengthFault.empty() ? "" : "; ") + f;
  }
  p.entries.push_back(Entry("length", kHeaderPart + 1,
                            {"index 1: length " + HexByte(image[1]) + " " + HexByte(image[2]) +
                             ": " + std::to_string(n - 3) + " bytes from index 3 on, " +
                             std::to_string(image[2]) + " page(s) of 256"},
                            {}, lengthFault));

  std::string rate;
  std::string rateFault;
  if (l.rate == 0 || l.rate == 255)
    rateFault = "rate " + std::to_string(l.rate) + " (RATE gives 1 to 254)";
  else if (l.rate != 1)
    rate = "RATE " + std::to_string(20 + 5 * l.rate);
  p.entries.push_back(Entry(
      "rate", kHeaderPart + 3,
      {"index 3: rate " + HexByte(l.rate) + " (" + std::to_string(l.rate) + ")"}, rate, rateFault));

  using namespace formats::stick_flag;
  const bool mouseBlock = !l.after.empty() && l.after.back().size() >= 2 &&
                          l.after.back()[0] == 0x28 && l.after.back()[1] == 0x0F;
  std::string options, optionNames, optionsFault = faultAt(4);
  auto option = [&](std::uint8_t bit, const char* statement, const char* name) {
    if (!(l.imageFlags & bit)) return;
    options += std::string(options.empty() ? "" : "\n") + statement;
    optionNames += std::string(optionNames.empty() ? "" : " ") + name;
  };
  option(kFclk, "USE FCLK", "FCLK");
  option(kAuxIO, "USE XIO", "XIO");
  option(kZrk, "USE ZRK", "ZRK");
  option(kHbx, "USE HBX", "HBX");
  option(kSwapTg, "SWAPTG", "SWAPTG");
  if (l.imageFlags & 0x11)
    optionsFault = "bits " + HexByte(l.imageFlags & 0x11) + " of byte 4, which no statement sets";
  if ((l.imageFlags & kHbx) && !mouseBlock)
    optionsFault = "the HBX flag without the mouse block that USE HBX places";
  p.entries.push_back(Entry("options", kHeaderPart + 4,
                            {"index 4: options " + HexByte(image[4]) + ": " +
                             (optionNames.empty() ? "none" : optionNames)},
                            options, optionsFault));

  std::uint8_t analogFlags = 0;
  for (const auto& d : l.after)
    if (d.size() >= 2 && d[0] == 0x28 && d[1] != 0x0F) analogFlags |= kAnalog[(d[1] >> 4) % 8].flag;
  p.entries.push_back(Entry(
      "button flags", kHeaderPart + 5,
      {"index 5: button flags " + HexByte(l.buttonFlags) + ": " + FlagNames(l.buttonFlags)}, {},
      (l.buttonFlags & 0xF0) == analogFlags
          ? ""
          : "analog flags " + FlagNames(l.buttonFlags & 0xF0) + " where the analog blocks give " +
                FlagNames(analogFlags)));
  p.entries.push_back(Entry(
      "block 1 start", kHeaderPart + 6,
      {"index 6: " + HexByte(image[6]) + ": block 1 starts at index " + std::to_string(l.mtEnd)}));

  if (!l.mt.empty()) {
    BlockDecoder mt(l.mt, stick_compiler::kw::kMT);
    const bool ok = mt.Body();
    p.entries.push_back(Entry("BTN MT", stick_compiler::kw::kMT,
                              app::BytesComment("index 7: MT", l.mt),
                              ok ? "BTN MT " + mt.Words() : "", ok ? "" : mt.fault()));
  }

  // Button blocks in number order, but those with toggles of three or more states in the order
  // of their state variables, which a compile hands out 32, 33, ... as it meets them.
  struct Button {
    DumpEntry entry;
    std::vector<int> vars;
  };
  std::vector<Button> buttons;
  int unusedBlock = 0;
  for (int b = 1; b <= 88; ++b) {
    const auto& block = l.button[static_cast<std::size_t>(b)];
    const std::uint8_t flagBit = b >= 29 && b <= 32 ? static_cast<std::uint8_t>(1u << (32 - b)) : 0;
    const bool flagged = flagBit && (l.buttonFlags & flagBit);
    const std::string name = BlockName(b);
    if (!block) {
      if (b >= 5 && b < 29 && !unusedBlock) unusedBlock = b;
      // A body of nothing leaves the block empty but still marks the button in use.
      if (flagged)
        buttons.push_back(
            {Entry("BTN " + name, b,
                   {"block " + std::to_string(b) + " (" + name + ") is empty, its button flag set"},
                   "BTN " + name),
             {}});
      continue;
    }
    Bytes bytes{static_cast<std::uint8_t>(0x80 | block->size())};
    bytes.insert(bytes.end(), block->begin(), block->end());
    const std::string where = "index " + std::to_string(l.buttonAt[static_cast<std::size_t>(b)]) +
                              ": block " + std::to_string(b) + " (" + name + ")";
    if (b < 5) {
      buttons.push_back({Entry("BTN " + name, b, app::BytesComment(where, bytes), {},
                               "block " + std::to_string(b) + " is no control's"),
                         {}});
      continue;
    }
    BlockDecoder dec(*block, b);
    const bool ok = dec.Body();
    const std::string auto_ = flagBit && !flagged ? " /A" : "";
    buttons.push_back(
        {Entry("BTN " + name, b, app::BytesComment(where, bytes),
               ok ? "BTN " + name + auto_ + " " + dec.Words() : "", ok ? "" : dec.fault()),
         ok ? dec.variables() : std::vector<int>{}});
  }
  std::vector<std::size_t> toggleSlots;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (!buttons[i].vars.empty()) toggleSlots.push_back(i);
  std::vector<Button> toggles;
  for (const auto i : toggleSlots) toggles.push_back(buttons[i]);
  std::stable_sort(toggles.begin(), toggles.end(),
                   [](const Button& a, const Button& b) { return a.vars[0] < b.vars[0]; });
  for (std::size_t k = 0; k < toggleSlots.size(); ++k) buttons[toggleSlots[k]] = toggles[k];
  int nextVariable = 32;
  bool fillerUsed = false;
  for (auto& b : buttons) {
    if (b.vars.empty()) {
      p.entries.push_back(std::move(b.entry));
      continue;
    }
    // A variable skipped means a toggle compiled and then defined over: a throwaway toggle on
    // a block that stays empty takes it.
    while (b.vars[0] > nextVariable && unusedBlock) {
      p.entries.push_back(Entry("toggle filler", -1,
                                {"state variable " + std::to_string(nextVariable) +
                                 " went to a toggle defined over later"},
                                "BTN " + BlockName(unusedBlock) + " /T a /T a /T a"));
      fillerUsed = true;
      ++nextVariable;
    }
    bool inOrder = true;
    for (const int v : b.vars) inOrder = inOrder && v == nextVariable++;
    if (!inOrder) {
      b.entry.fault = "state variables " + std::to_string(b.vars[0]) +
                      " on, which a compile does not give in this order";
      b.entry.statement.clear();
    }
    p.entries.push_back(std::move(b.entry));
  }
  if (fillerUsed)
    p.entries.push_back(Entry("BTN " + BlockName(unusedBlock), unusedBlock,
                              {"block " + std::to_string(unusedBlock) + " empty again"},
                              "BTN " + BlockName(unusedBlock)));

  int lastControl = -1;
  for (std::size_t k = 0; k < l.after.size(); ++k) {
    const auto& d = l.after[k];
    Bytes bytes{static_cast<std::uint8_t>(0x80 | d.size())};
    bytes.insert(bytes.end(), d.begin(), d.end());
    const std::string where = "index " + std::to_string(l.afterAt[k]);
    if (d.size() >= 2 && d[0] == 0x28 && d[1] == 0x0F) {
      std::string statement, fault;
      if (k + 1 != l.after.size()) fault = "a mouse block before another block";
      if (d.size() != 3 || d[2] < 0x40 || d[2] > 0x7F)
        fault = "a mouse block is 0x28 0x0F and 0x40 + the driver";
      else if (d[2] != 0x40)
        statement = "USE MTYPE " + std::to_string(d[2] - 0x40);
      if (!(l.imageFlags & kHbx))
        fault =
            "a mouse block without the HBX flag: only CV.CFG's K7RTHROTTLETYPE=HBX with "
            "USE NOTHR gives that";
      p.entries.push_back(
          Entry("mouse block", kMousePart,
                app::BytesComment(where + ": mouse block, driver " +
                                      std::to_string((d.size() > 2 ? d[2] : 0x40) - 0x40),
                                  bytes),
                fault.empty() ? statement : "", fault));
      continue;
    }
    if (d.size() < 2 || d[0] != 0x28) {
      p.entries.push_back(Entry("block after block 88", -3, app::BytesComment(where, bytes), {},
                                "a block after block 88 that is no analog or mouse block"));
      continue;
    }
    const int control = d[1] >> 4;
    const std::string name = kAnalog[control % 8].name;
    std::string fault;
    std::string statement = control < 8 ? AnalogStatement(d, fault) : "";
    if (control >= 8) fault = "control byte " + HexByte(d[1]) + " names no analog control";
    if (control <= lastControl) fault = name + " after a block that a compile places after it";
    lastControl = std::max(lastControl, control);
    p.entries.push_back(Entry(name, 89 + control % 8, app::BytesComment(where + ": " + name, bytes),
                              fault.empty() ? statement : "", fault));
  }
  p.entries.push_back(Entry("end", kEndPart,
                            {"index " + std::to_string(n - 2) + ": end " + HexByte(image[n - 2]) +
                             " " + HexByte(image[n - 1])}));
  return p;
}

std::string DumpStickImage(const std::vector<std::uint8_t>& image, std::ostream& out) {
  app::DumpProgram p = DecodeStickImage(image);
  const bool readable = p.entries.back().name != "image";
  if (readable) {
    app::CheckByCompiling(
        p, image, "DUMP.K7R",
        [](const std::string& dir, const std::string& name) {
          stick_compiler::CompileInput in;
          in.sourceName = name;
          in.baseDir = dir;
          lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
          try {
            auto r = stick_compiler::Compile(in, reporter);
            if (r.HasImage()) return app::CompiledBack{std::move(r.image), {}, 0};
          } catch (const platform::RunError&) {
          }
          return app::CompiledBack{std::nullopt, reporter.Recorded().message,
                                   app::ErrorLine(reporter.Recorded())};
        },
        StickParts);
  }
  out << p.Render();
  return p.FaultSummary();
}

}  // namespace stick
