/*
 * Turns a throttle image back into source statements, with comments on where the bytes lie and a
 * fault where no statement gives them. DumpThrottleImage checks the length, lets
 * DecodeThrottleImage build the entries, passes them to app::CheckByCompiling and renders the
 * result. A RowDecoder per programmed row yields the statement's words and the key-table slots
 * they use; the slots then decide the order of the statements. The entries and ThrottleParts must
 * use the same part numbers.
 */
#include "throttle/image_dump.h"

#include <algorithm>
#include <array>
#include <map>
#include <ostream>

#include "app/image_dump.h"
#include "formats/throttle_image_reader.h"
#include "formats/throttle_layout.h"
#include "lang/scan_codes.h"
#include "platform/run_error.h"
#include "throttle_compiler/compile.h"
#include "throttle_compiler/keywords.h"

namespace throttle {
namespace {

using app::Bytes;
using app::DumpEntry;
using app::Entry;
using app::HexByte;
using formats::ThrottleImageLayout;

constexpr std::uint8_t kThrottleF7 = 0x83;
// Offset 7 with flag 0x40; the THR row, which has no flags, holds it as a plain 7.
constexpr std::uint8_t kNoShift = 0x47;  // the /N item
constexpr std::uint8_t kEmptyMt = 0xC8;  // MT row only: an empty string

// Parts of the image as the entries name them: rows by their control numbers (31 THR, 18 MT),
// the header as 1000 + what.
constexpr int kCheckPart = 1000, kModePart = 1001, kKeysPart = 1002, kEndPart = 1003;

// 0 is none: "/N" is the /N command here, never a key.
std::optional<std::string> KeyWord(std::uint8_t code) { return app::KeyWord(code, kThrottleF7); }

// A key as the statements write it, or the fault; `keys` gets (group, index in the group) in
// the order the words use them, which decides the order of first use.
struct KeyUse {
  int group;
  // Counted from 0 at the start of the group.
  int index;
};

// Reads one row from front to back, so each object serves a single decoding call. It keeps
// references to the layout and the row, and both must outlive it. The top two bits of an item are
// its flag: 0x40 more keys follow, 0xC0 a release string follows, 0x80 the string ends but the row
// goes on, 0x00 the row ends.
class RowDecoder {
 public:
  RowDecoder(const ThrottleImageLayout& l, const Bytes& row) : l_(l), b_(row) {}

  bool General() {
    // Keys start at offset 8, so a leading 0x02 can't be a key item. It announces three parts, and
    // the first two must end with flag 0x80, since String refuses 0x00 before the last byte.
    if (More() && b_[i_] == 0x02) {
      ++i_;
      words_.push_back("/U");
      if (!Part()) return false;
      words_.push_back("/M");
      if (!Part()) return false;
      words_.push_back("/D");
      if (!Part()) return false;
    } else if (!Part()) {
      return false;
    }
    return End();
  }

  // UP and DN: one press/release string; a press string of one key gets /N before it.
  bool UpDown() {
    if (!PR()) return false;
    // A /N counts as an item, so /N and one key make 2 and pass. PR has succeeded by now, so b_[0]
    // exists.
    if (pressItems_ == 1 && b_[0] != kNoShift)
      return Fail("a press string of one key without the /N a compile puts before it");
    return End();
  }

  bool Hm() {
    if (b_.empty() || b_[0] != 0x06) return Fail("the HM row starts with 0x06");
    ++i_;
    int items = 0;
    if (!String(items, true)) return false;
    // String also accepts 0x80 and 0xC0 as ends, which are refused here.
    if (lastFlag_ != 0x00) return Fail("HM takes no release string");
    return End();
  }

  // The MT row: the press string (last key 0x80), the release string (last key 0x00) or 0xC8.
  bool Mt() {
    int items = 0;
    // With mayEndRow false a 0x00 flag is a fault even on the last byte, because something must
    // follow the press string.
    if (!String(items, false)) return false;
    if (lastFlag_ != 0x80) return Fail("the MT press string ends with flag 0x80");
    // Tested before String, which would take 0xC8 for a key at offset 8 with flag 0xC0.
    if (More() && b_[i_] == kEmptyMt) {
      ++i_;
    } else {
      words_.push_back("/R");
      if (!String(items, true)) return false;
    }
    if (More()) return Fail("bytes after the MT row's end");
    // After a lone 0xC8 lastFlag_ still holds the press string's 0x80, so the last byte is looked
    // at as well.
    if (lastFlag_ != 0x00 && b_.back() != kEmptyMt)
      return Fail("the MT row's last key has flag 0x00");
    return true;
  }

  // THR: plain offsets (7 for /N) after the header and the two counts.
  bool Thr(std::size_t from) {
    // There are no flags here, so the keys simply run to the end of the row.
    for (std::size_t k = from; k < b_.size(); ++k) {
      if (b_[k] == 7) {
        if (k + 1 == b_.size() || b_[k + 1] == 7) return Fail("a /N not followed by a key");
        words_.push_back("/N");
        continue;
      }
      if (!Key(b_[k])) return false;
    }
    return true;
  }

  std::string Words() const {
    // Each word brings its own leading blank, so the result can be appended directly to "BTN name"
    // or to the THR counts.
    std::string s;
    for (const auto& w : words_) s += " " + w;
    return s;
  }
  const std::vector<KeyUse>& keys() const { return keys_; }
  const std::string& fault() const { return fault_; }

 private:
  bool More() const { return i_ < b_.size(); }
  bool Fail(const std::string& what) {
    // The first fault is kept, being the one nearest the cause. Returning false lets callers write
    // return Fail(...).
    if (fault_.empty()) fault_ = what;
    return false;
  }

  bool Key(std::uint8_t item) {
    // The low six bits are the offset into the key table, whatever the flag.
    const int offset = item & 0x3F;
    const auto code = l_.CodeAt(offset);
    const int group = l_.GroupOf(offset);
    if (!code || group < 0) return Fail("offset " + std::to_string(offset) + " holds no key");
    const auto name = KeyWord(*code);
    if (!name)
      return Fail("code " + HexByte(*code) + " at offset " + std::to_string(offset) +
                  " is no key of the language");
    // A group starts where the one before it ends, and group 0 starts at 8. With group ends 10 and
    // 13, offset 11 is in group 1 at index 11 - 10 = 1.
    int start = 8;
    for (int g = 0; g < group; ++g) start = l_.groupEnds[static_cast<std::size_t>(g)];
    keys_.push_back({group, offset - start});
    words_.push_back(app::ModifierWords(group) + *name);
    return true;
  }

  // Keys up to the end of a string: the first whose flag is not 0x40. `lastFlag_` keeps it.
  bool String(int& items, bool mayEndRow) {
    // Counts /N items too, which UpDown relies on. For example 0x48 0x09 reads as offset 8 with
    // more to come, then offset 9 ending the row: two items.
    items = 0;
    for (;;) {
      if (!More()) return Fail("the row ends inside a string");
      const std::uint8_t b = b_[i_++];
      ++items;
      // Must come before Key, since offset 7 lies below the first key.
      if (b == kNoShift) {
        if (!More()) return Fail("a /N at the end of the row");
        words_.push_back("/N");
        continue;
      }
      if (!Key(b)) return false;
      lastFlag_ = b & 0xC0;
      if (lastFlag_ == 0x40) continue;
      // 0x00 ends the whole row, so it is accepted only on the last byte and only where the caller
      // allows the row to end.
      if (lastFlag_ == 0x00 && (!mayEndRow || More()))
        return Fail("flag 0x00 before the row's last byte");
      return true;
    }
  }

  bool PR() {
    int items = 0;
    if (!String(items, true)) return false;
    // Saved before the release string overwrites items.
    pressItems_ = items;
    if (lastFlag_ == 0xC0) {
      words_.push_back("/R");
      if (!String(items, true)) return false;
      // Flag 0xC0 may lead from press to release only once.
      if (lastFlag_ == 0xC0) return Fail("a second release string");
    }
    return true;
  }

  bool Part() {
    // 0x03 puts two press/release pairs in place of one, each written after its own /T.
    if (More() && b_[i_] == 0x03) {
      ++i_;
      words_.push_back("/T");
      if (!PR()) return false;
      words_.push_back("/T");
      return PR();
    }
    return PR();
  }

  bool End() {
    if (More()) return Fail("bytes after the definition's end");
    // Catches a row that stops on 0x80, a flag that promises more bytes.
    if (lastFlag_ != 0x00) return Fail("the row's last key has flag 0x00");
    return true;
  }

  const ThrottleImageLayout& l_;
  const Bytes& b_;
  std::size_t i_ = 0;
  std::uint8_t lastFlag_ = 0;
  int pressItems_ = 0;
  std::vector<std::string> words_;
  std::vector<KeyUse> keys_;
  std::string fault_;
};

// The mode byte's rate bits a GAME rate gives: ((v - 20) * 3) / 2 kept within 1..254, the two
// low bits cleared, 4 for 0.
int RateBits(int v) {
  // For example 40 gives 30, cut to 28; 20 gives 0 and so 4; 190 gives 255, held at 254 and cut to
  // 252. Neighbouring values of v differ by at most 2 in rate, so no multiple of 4 from 4 to 252
  // is skipped.
  int rate = ((v - 20) * 3) / 2;
  if (rate < 0) rate = 1;
  if (rate > 254) rate = 254;
  const int bits = rate & 0xFC;
  return bits == 0 ? 4 : bits;
}

// Cuts an image into the parts the entries are numbered by, so the same part can be looked up in
// different images.
std::map<int, Bytes> ThrottleParts(const Bytes& img) {
  std::map<int, Bytes> parts;
  const auto read = formats::ReadThrottleImage(img);
  if (!read.layout) {
    // An image that can't be read goes whole under -2, a number none of the entries made here
    // carries.
    parts[-2] = img;
    return parts;
  }
  const auto& l = *read.layout;
  parts[kCheckPart] = {img[0]};
  parts[kModePart] = {img[1]};
  // Offsets count from index 2, so this part holds the eight group ends followed by the codes.
  parts[kKeysPart] = Bytes(img.begin() + 2, img.begin() + 2 + l.groupEnds[7]);
  for (const auto& row : l.controlRows) parts[row.control] = row.bytes;
  if (l.gameType != 0) {
    parts[formats::image_row::THR] = l.thrRow.bytes;
    parts[formats::image_row::MT] = l.mtRow.bytes;
  }
  // For game type 0 the part starts one byte earlier, to take in the 00 that stands in place of
  // the THR and MT rows.
  parts[kEndPart] = Bytes(img.begin() + l.used - (l.gameType == 0 ? 1 : 0), img.end());
  return parts;
}

// Without a THR statement a game type of 1 or 2 does not compile: when THR has no source, the
// rest of the program is written for game type 0.
void WithoutThr(app::DumpProgram& p, const ThrottleImageLayout& l) {
  for (const auto& e : p.entries) {
    if (e.part != formats::image_row::THR || e.fault.empty()) continue;
    for (auto& mode : p.entries) {
      // Skips a mode entry already rewritten, so a second run changes nothing and adds no second
      // comment.
      if (mode.part != kModePart || mode.statement.empty() ||
          mode.statement.rfind("GAME 0", 0) == 0)
        continue;
      // Ends because a mode entry gets a statement only when the rate bits are not 0, a value
      // RateBits never returns.
      int v = 20;
      while (RateBits(v) != l.rateBits) ++v;
      // Rate bits 4 with game type 0 need no GAME statement, as in DecodeThrottleImage.
      mode.statement = l.rateBits == 4 ? "" : "GAME 0 " + std::to_string(v);
      mode.comments.push_back("game type " + std::to_string(l.gameType) +
                              ", written as 0 since THR below has no source");
    }
  }
}

}  // namespace

std::string ControlName(int control) {
  // Names sit six characters apart and run up to the next '/', so control 18 is read from position
  // 108. A number outside the table comes back as digits.
  const std::size_t start = 6 * static_cast<std::size_t>(control);
  if (control < 1 || start + 1 >= throttle_compiler::kKeywordTable.size())
    return std::to_string(control);
  const std::size_t end = throttle_compiler::kKeywordTable.find('/', start + 1);
  return std::string(throttle_compiler::kKeywordTable.substr(start, end - start));
}

// Entries come out as check byte, mode byte, key table, unprogrammed rows, ordered statements,
// then those without keys to order. An image the reader refuses gives one entry with the reader's
// error.
app::DumpProgram DecodeThrottleImage(const std::vector<std::uint8_t>& image, int imageLast) {
  app::DumpProgram p;
  const auto read = formats::ReadThrottleImage(image);
  if (!read.layout) {
    p.entries.push_back(Entry("image", -1, {}, {}, read.error));
    return p;
  }
  const ThrottleImageLayout& l = *read.layout;
  unsigned sum = 0;
  // Byte 0 is the check byte itself, so the sum starts at 1; only its low eight bits are shown.
  for (std::size_t i = 1; i < image.size(); ++i) sum += image[i];
  const std::string memory = imageLast == formats::kThrottleImageLast256 ? "256" : "128";
  p.entries.push_back(Entry(
      "check byte", kCheckPart,
      {"for the " + memory + "-byte throttle: svqload --compile FILE --memory " + memory,
       "index 0: check byte " + HexByte(l.checkByte) + ", the bytes from index 1 on add up to " +
           HexByte(sum & 0xFF)},
      {},
      l.checkByteMatches ? ""
                         : "wrong check byte: byte 0 is " + HexByte(l.checkByte) +
                               ", the bytes from index 1 on add up to " + HexByte(sum & 0xFF)));

  // GAME: the game type THR was read under, and a rate that gives the mode byte's rate bits.
  std::string game, modeFault;
  // Must be ruled out first: the search below would never end for 0.
  if (l.rateBits == 0) {
    modeFault = "rate bits 0, which GAME never gives (it gives 4 for 0)";
  } else if (l.gameType != 0 || l.rateBits != 4) {
    // Takes the lowest rate that fits. Rate bits 28 stop at 39, where (19 * 3) / 2 = 28; 38 gives
    // 27, cut to 24.
    int v = 20;
    while (RateBits(v) != l.rateBits) ++v;
    game = "GAME " + std::to_string(l.gameType) + " " + std::to_string(v);
  }
  const auto* ub = l.Row(throttle_compiler::kw::kUB);
  const auto* lb = l.Row(throttle_compiler::kw::kLB);
  const auto* mb = l.Row(throttle_compiler::kw::kMB);
  const bool lbOrMb = (lb && lb->Programmed()) || (mb && mb->Programmed());
  // Row may give null for a control, so both that and an unprogrammed row count as missing. A
  // fault found later replaces the earlier one.
  if (l.ubWithoutA && !(ub && ub->Programmed())) modeFault = "the UB bit without a UB row";
  if (l.lbMbWithoutA && !lbOrMb) modeFault = "the LB/MB bit without an LB or MB row";
  p.entries.push_back(Entry(
      "mode byte", kModePart,
      {"index 1: mode " + HexByte(l.mode) + ": rate bits " + std::to_string(l.rateBits) +
       (l.ubWithoutA ? ", UB without /A" : "") + (l.lbMbWithoutA ? ", LB/MB without /A" : "")},
      game, modeFault));

  std::vector<std::string> keyComments;
  std::string ends;
  for (std::size_t g = 0; g < 8; ++g)
    ends += " " + HexByte(static_cast<unsigned>(l.groupEnds[g])).substr(2);
  keyComments.push_back("index 2: group ends" + ends);
  // Offsets become image indexes by adding 2: a group 0 that ends at 10 is told as index 10,
  // offsets 8-9.
  int start = 8;
  for (std::size_t g = 0; g < 8; ++g) {
    if (!l.groupCodes[g].empty()) {
      std::string names;
      for (const auto code : l.groupCodes[g]) {
        const auto name = KeyWord(code);
        names += " " + (name ? *name : HexByte(code));
      }
      const std::string mods = app::ModifierWords(static_cast<int>(g));
      keyComments.push_back(
          "index " + std::to_string(start + 2) + ": keys " +
          (g == 0 ? std::string("without modifier") : "with " + mods.substr(0, mods.size() - 1)) +
          " (offsets " + std::to_string(start) + "-" + std::to_string(l.groupEnds[g] - 1) +
          "):" + names);
    }
    start = l.groupEnds[g];
  }
  // An index, not a reference, because later push_backs may move the entries. Faults of the key
  // table are known only once all statements are placed.
  std::size_t keysEntry = p.entries.size();
  p.entries.push_back(Entry("key table", kKeysPart, keyComments));

  // Every row with its statement; then they are ordered so that the keys come in the order of
  // first use that the key table holds.
  struct Statement {
    DumpEntry entry;
    std::vector<KeyUse> keys;
  };
  std::vector<Statement> statements;
  // Image index of the next row. rowComment moves it on by the row's length, so it must be called
  // once for each programmed row, in image order, even when the row does not decode.
  std::size_t at = static_cast<std::size_t>(l.groupEnds[7]) + 2;
  auto rowComment = [&](const std::string& name, const Bytes& bytes) {
    const auto c = app::BytesComment("index " + std::to_string(at) + ": " + name, bytes);
    at += bytes.size();
    return c;
  };
  std::string unprogrammed;
  for (const auto& row : l.controlRows) {
    const std::string name = ControlName(row.control);
    // An unprogrammed row takes one byte and gets no statement.
    if (!row.Programmed()) {
      unprogrammed += " " + name + " (" + std::to_string(at) + ")";
      ++at;
      continue;
    }
    auto comments = rowComment(name, row.bytes);
    RowDecoder dec(l, row.bytes);
    const bool ok =
        row.control == formats::image_row::HM ? dec.Hm()
        : row.control == throttle_compiler::kw::kUP || row.control == throttle_compiler::kw::kDN
            ? dec.UpDown()
            : dec.General();
    std::string auto_;
    // The mode bit says "without /A", so a programmed row whose bit is clear needs the /A written
    // out. LB and MB share one bit and get it together.
    if (row.control == throttle_compiler::kw::kUB && !l.ubWithoutA) auto_ = " /A";
    if ((row.control == throttle_compiler::kw::kLB || row.control == throttle_compiler::kw::kMB) &&
        !l.lbMbWithoutA)
      auto_ = " /A";
    // After a fault, keys() holds just the keys read before it; the statement still takes part in
    // the ordering.
    statements.push_back(
        {Entry("BTN " + name, row.control, comments, ok ? "BTN " + name + auto_ + dec.Words() : "",
               ok ? "" : dec.fault()),
         dec.keys()});
  }
  if (!unprogrammed.empty())
    p.entries.push_back(Entry("rows", -1, {"01, not programmed, at index:" + unprogrammed}));
  // These entries have no keys to place, so they stay out of the ordering and go last.
  std::vector<DumpEntry> tail;
  if (l.gameType == 0) {
    tail.push_back(Entry("end", kEndPart, {"index " + std::to_string(at) + ": 00, game type 0"}));
  } else {
    RowDecoder thr(l, l.thrRow.bytes);
    // Skips the header and the two counts, which are written from throttleSteps and abSteps.
    const bool ok = thr.Thr(3);
    statements.push_back({Entry("THR", formats::image_row::THR, rowComment("THR", l.thrRow.bytes),
                                ok ? "THR " + std::to_string(l.throttleSteps) + " " +
                                         std::to_string(l.abSteps) + thr.Words()
                                   : "",
                                ok ? "" : thr.fault()),
                          thr.keys()});
    auto comments = rowComment("MT", l.mtRow.bytes);
    if (!(l.mtRow.bytes.size() == 2 && l.mtRow.bytes[0] == kEmptyMt)) {
      RowDecoder mt(l, l.mtRow.bytes);
      const bool mtOk = mt.Mt();
      statements.push_back({Entry("BTN MT", formats::image_row::MT, comments,
                                  mtOk ? "BTN MT" + mt.Words() : "", mtOk ? "" : mt.fault()),
                            mt.keys()});
    } else {
      tail.push_back(Entry("BTN MT", formats::image_row::MT, comments));
    }
  }

  // The first statement in row order whose new keys are the next ones of their groups; taking
  // one never spoils another, so when none fits, no order of these statements gives the table.
  std::array<int, 8> used{};
  std::vector<bool> done(statements.size(), false);
  auto fits = [&](const Statement& s, bool take) {
    // Works on a copy, so a failed or trial call leaves used alone. With one key of a group used,
    // indexes 0, 1, 2 fit and raise the count to 3, while 2, 1 fail because 2 would skip index 1.
    auto u = used;
    for (const auto& k : s.keys) {
      auto& n = u[static_cast<std::size_t>(k.group)];
      if (k.index > n) return false;
      if (k.index == n) ++n;
    }
    if (take) used = u;
    return true;
  };
  bool stuck = false;
  for (std::size_t placed = 0; placed < statements.size(); ++placed) {
    std::size_t pick = statements.size();
    for (std::size_t i = 0; i < statements.size() && pick == statements.size(); ++i)
      if (!done[i] && fits(statements[i], false)) pick = i;
    if (pick == statements.size()) {
      // Nothing fits, so the first statement left is placed anyway and used stays as it is; every
      // statement still reaches the dump.
      stuck = true;
      for (std::size_t i = 0; i < statements.size(); ++i)
        if (!done[i]) pick = std::min(pick, i);
    } else {
      fits(statements[pick], true);
    }
    // Marked done because its entry is moved away on the next line.
    done[pick] = true;
    p.entries.push_back(std::move(statements[pick].entry));
  }
  for (auto& e : tail) p.entries.push_back(std::move(e));
  // Every code stored is one some row refers to: a compile stores a key only when it uses it.
  std::vector<bool> referenced(64, false);
  auto refer = [&](const Bytes& row, bool flagged) {
    // Raw bytes are scanned instead of the decoded keys, so keys behind a fault in a row count as
    // well. Lead bytes and /N mark offsets below 8, which the loop over the codes does not look
    // at.
    for (const auto b : row)
      referenced[static_cast<std::size_t>(flagged ? b & 0x3F : b % 64)] = true;
  };
  for (const auto& row : l.controlRows) refer(row.bytes, true);
  if (l.gameType != 0) {
    refer(l.thrItems, false);
    refer(l.mtRow.bytes, true);
  }
  bool unused = false;
  for (int k = 8; k < l.groupEnds[7]; ++k)
    unused = unused || !referenced[static_cast<std::size_t>(k)];
  bool faulted = false;
  for (const auto& e : p.entries) faulted = faulted || !e.fault.empty();
  if (unused)
    p.entries[keysEntry].fault = "key codes that no row uses";
  else if (stuck && !faulted)
    p.entries[keysEntry].fault = "no order of the statements uses the keys in the table's order";
  // Needs THR's final fault, so it runs after all statements are in p.
  WithoutThr(p, l);
  return p;
}

// Returns a message and writes nothing when the length is wrong; otherwise writes the dump to out,
// faults included, and returns their summary.
std::string DumpThrottleImage(const std::vector<std::uint8_t>& image, std::optional<int> imageLast,
                              std::ostream& out) {
  // The sizes are 125 and 253 bytes. The memory size in the message is the last index plus 4: 124
  // gives 128.
  const std::size_t small = formats::kThrottleImageLast128 + 1,
                    large = formats::kThrottleImageLast256 + 1;
  if (imageLast) {
    const std::size_t want = static_cast<std::size_t>(*imageLast) + 1;
    if (image.size() != want)
      return "wrong length: " + std::to_string(image.size()) + " bytes, the " +
             std::to_string(*imageLast + 4) + "-byte throttle takes " + std::to_string(want);
  } else if (image.size() != small && image.size() != large) {
    return "wrong length: " + std::to_string(image.size()) + " bytes, a throttle image has " +
           std::to_string(small) + " (128-byte throttle) or " + std::to_string(large) +
           " (256-byte throttle)";
  }
  // The length alone settles which throttle to compile for when the caller gave no imageLast.
  const int last = static_cast<int>(image.size()) - 1;
  app::DumpProgram p = DecodeThrottleImage(image, last);
  // Read again because DecodeThrottleImage returns only the entries, and the WithoutThr callback
  // needs the layout. An unreadable image skips the compile and keeps the fault it already has.
  const auto read = formats::ReadThrottleImage(image);
  if (read.layout) {
    const auto& layout = *read.layout;
    app::CheckByCompiling(
        p, image, "DUMP.ADV",
        [last](const std::string& dir, const std::string& name) {
          throttle_compiler::CompileInput in;
          in.sourceName = name;
          in.baseDir = dir;
          in.throttleImageLast = last;
          lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
          try {
            const auto r = throttle_compiler::Compile(in, reporter);
            if (r.hasImage) {
              // Copied into Bytes while r, which supplies them, is still alive.
              const auto sent = r.Sent();
              return app::CompiledBack{Bytes(sent.begin(), sent.end()), {}, 0};
            }
          } catch (const platform::RunError&) {
          }
          // Reached after a run error as well as after a compile that gave no image; nullopt tells
          // the two from a result with bytes.
          return app::CompiledBack{std::nullopt, reporter.Recorded().message,
                                   app::ErrorLine(reporter.Recorded())};
        },
        ThrottleParts, [&](app::DumpProgram& program) { WithoutThr(program, layout); });
  }
  // Rendered last, since the check works on p itself.
  out << p.Render();
  return p.FaultSummary();
}

}  // namespace throttle
