/*
 * Compiles one analog control statement into a block: the analog command, a control byte, the zone
 * numbers and then the keys. DoAnalog starts the block, reads the type number and picks the
 * generator for the control's kind. The generator turns the type into a Form, and GenAnalog
 * follows that Form to read the remaining tokens and write the bytes. Errors go to the shared
 * context; once it has failed, GenAnalog leaves without storing the block length.
 */
#include "stick_compiler/analog_statement.h"

#include <array>

#include "stick_compiler/keywords.h"

namespace stick_compiler {
namespace {

enum class Kind { Bipolar, Unipolar, Throttle };

// `buttonFlag` is ORed into the context's ButtonFlags, so the rows with 0x00 leave the flags
// unchanged.
struct Control {
  int keyword;
  Kind kind;
  std::uint8_t controlByte;
  std::uint8_t buttonFlag;
};

constexpr std::array<Control, 8> kControls = {{
    {kw::kJSX, Kind::Bipolar, 0x01, 0x40},
    {kw::kJSY, Kind::Bipolar, 0x11, 0x40},
    {kw::kLBRK, Kind::Unipolar, 0x20, 0x80},
    {kw::kRBRK, Kind::Unipolar, 0x30, 0x80},
    {kw::kRDDR, Kind::Bipolar, 0x41, 0x20},
    {kw::kTHR, Kind::Throttle, 0x52, 0x10},
    {kw::kANT, Kind::Bipolar, 0x61, 0x00},
    {kw::kRNG, Kind::Unipolar, 0x70, 0x00},
}};

constexpr std::uint8_t kAnalogBlock = 0x28;
constexpr std::uint8_t kZoneTable = 0x08;
constexpr std::uint8_t kThreeZones = 0x0C;
constexpr int kByteMax = 255;

// The controls' keywords are consecutive: the control of a keyword at once.
constexpr bool ControlsInKeywordOrder() {
  for (std::size_t i = 0; i < kControls.size(); ++i)
    if (kControls[i].keyword != kControls[0].keyword + static_cast<int>(i)) return false;
  return true;
}
static_assert(ControlsInKeywordOrder());

const Control* FindControl(int keyword) {
  // A keyword below the first control wraps to a huge unsigned value, so the single comparison
  // rejects both ends.
  const unsigned i = static_cast<unsigned>(keyword - kControls[0].keyword);
  return i < kControls.size() ? &kControls[i] : nullptr;
}

bool IsModifierByte(std::uint8_t b) { return b >= 0x5E && b <= 0x65; }

}  // namespace

void AnalogStatement::DoAnalog() {
  const int keyword = lexer_.Current().TokenID;
  blocks_.AddToEstimate(1);  // the block's length byte in the image
  blocks_.Start(keyword);
  keys_.AddCommand(kAnalogBlock);
  GenAnalogType();
  const Control* c = FindControl(keyword);
  if (c == nullptr) return;
  switch (c->kind) {
    case Kind::Bipolar:
      GenBipolar(c->buttonFlag, c->controlByte);
      break;
    case Kind::Unipolar:
      GenUnipolar(c->buttonFlag, c->controlByte);
      break;
    case Kind::Throttle:
      GenThrottle(c->buttonFlag, c->controlByte);
      break;
  }
}

void AnalogStatement::GenAnalogType() {
  lexer_.GetNextToken();
  // A token that is no number becomes type 4, which the generators have no case for, so it ends in
  // their "Illegal Analog Type" report.
  AnalogType = lexer_.Current().TokenIsNum ? lexer_.Current().TokenNumVal : 4;
}

void AnalogStatement::GenBipolar(std::uint8_t bit, std::uint8_t control) {
  ctx_.ButtonFlags |= bit;
  switch (AnalogType) {
    case 1:
      GenAnalog({control, 1, 3, false, false, kByteMax});
      return;
    case 2:
      // The number is stored halved, so up to 511 fits: 511 / 2 = 255. The key count still uses
      // the full number.
      GenAnalog({std::uint8_t(control + kZoneTable), 1, 0, true, true, 2 * kByteMax + 1});
      return;
    case 3:
      GenAnalog({std::uint8_t(control + kThreeZones), 0, 3, true, true, kByteMax});
      return;
    default:
      ctx_.Report("Illegal Analog Type for Device Specified");
  }
}

void AnalogStatement::GenUnipolar(std::uint8_t bit, std::uint8_t control) {
  ctx_.ButtonFlags |= bit;
  switch (AnalogType) {
    case 1:
      // The limit is 254 because the stored number is raised by one just below: 254 becomes 255,
      // while 255 would no longer fit a byte.
      GenAnalog({control, 1, 2, false, false, kByteMax - 1});
      ++blocks_.At(3);
      return;
    case 2:
      GenAnalog({std::uint8_t(control + kZoneTable), 1, 0, false, false, kByteMax});
      return;
    default:
      ctx_.Report("Illegal Analog Type for Device Specified");
  }
}

void AnalogStatement::GenThrottle(std::uint8_t bit, std::uint8_t control) {
  ctx_.ButtonFlags |= bit;
  switch (AnalogType) {
    case 1:
      GenAnalog({control, 2, 6, false, false, kByteMax - 1});
      ++blocks_.At(3);
      return;
    case 2:
      GenAnalog({std::uint8_t(control + kZoneTable), 2, 0, false, false, kByteMax});
      return;
    default:
      ctx_.Report("Illegal Analog Type for Device Specified");
  }
}

void AnalogStatement::GenAnalog(const Form& form) {
  // In registers, not loaded again after each byte written (which may alias anything).
  Lexer& lexer = lexer_;
  // A reference to the lexer's current token, so it shows the new token after each GetNextToken.
  const Token& t = lexer.Current();
  BlockBuilder& blocks = blocks_;
  int sum = 0;
  blocks.AddCommand(form.control);
  // A form without numbers gets a fixed 1 in their place.
  if (form.numbers == 0) blocks.AddCommand(1);
  for (int i = 0; i < form.numbers; ++i) {
    lexer.GetNextToken();
    if (!t.TokenIsNum) {
      ctx_.Report("Missing Numeric Value In Analog Statement");
      continue;
    }
    const int v = t.TokenNumVal;
    if (v > (i == 0 ? form.firstLimit : kByteMax)) {
      ctx_.Report("Numeric Value Too Large In Analog Statement");
      continue;
    }
    // The sum takes the number as written, not as stored: with `halve`, 7 is stored as 3 but seven
    // keys are read.
    sum += v;
    blocks.AddCommand(static_cast<std::uint8_t>(form.halve ? v / 2 : v));
  }
  // After a bad number the sum is incomplete and would ask for the wrong count of keys.
  if (ctx_.Failed()) return;
  const int keys = form.keys != 0 ? form.keys : sum;
  // The keys start at byte s + 1. Their byte count has to be measured from here, since a key with
  // a modifier takes two bytes.
  const int s = blocks.BlockLength;
  for (int i = 0; i < keys; ++i) {
    lexer.GetNextToken();
    if (t.TokenIsChar)
      KeySequence::AddKeyTo(blocks, t);
    else
      ctx_.Report("Missing Character In Analog Statement");
  }
  if (ctx_.Failed()) return;
  // A count of 0 adds no keys and leaves nothing to reverse.
  if (form.reverse && blocks.BlockLength > s) ReverseKeys(s);
  blocks.StoreLength();
}

// In hex, the bytes 5E 41 42 become 42 5E 41: the pair 5E 41 moves to the end as one unit, then 42
// lands in front of it.
void AnalogStatement::ReverseKeys(int after) {
  // A modifier byte stays in front of its key: the keys are taken from the front in units of
  // one or two bytes and laid down from the back.
  std::array<std::uint8_t, BlockBuilder::kMaxBlockBytes + 1> keys;
  const int length = blocks_.BlockLength - after;
  // Copied out first, because writing from the back would overwrite keys still to be read.
  for (int i = 0; i < length; ++i) keys[i] = blocks_.Get(after + 1 + i);
  int end = blocks_.BlockLength;
  for (int i = 0; i < length;) {
    // A modifier value in the last byte has no key after it and moves alone, which keeps the copy
    // within `length`.
    const int unit = IsModifierByte(keys[i]) && i + 1 < length ? 2 : 1;
    end -= unit;
    for (int k = 0; k < unit; ++k) blocks_.At(end + 1 + k) = keys[i + k];
    i += unit;
  }
}

}  // namespace stick_compiler
