/*
 * Parses a BTN statement and writes its bytes into the block of the button it names. DoButton
 * picks the block and handles /A, DoStdBtn chooses the form, and the form's method writes its code
 * byte before the strings, which KeySequence reads. Parts nest: an up/middle/down part may hold an
 * outer/inner pair, and both may hold toggles. Every part returns whether the word after it is
 * already the current token, and that result must go to Take or back to the caller, or a word
 * would be lost or read twice.
 */
#include "stick_compiler/button_statement.h"

#include <array>

#include "stick_compiler/keywords.h"

namespace stick_compiler {
namespace {

constexpr std::uint8_t kOuterInner = 0x02;
constexpr std::uint8_t kTwoStateToggle = 0x08;
constexpr std::uint8_t kMultiToggle = 0x39;
constexpr std::uint8_t kUpMiddleDown = 0x3F;

// The header bit of a stick button defined without /A.
std::uint8_t StickButtonBit(int block) {
  switch (block) {
    case kw::kTG1:
      return 0x01;
    case kw::kS2:
      return 0x02;
    case kw::kS3:
      return 0x04;
    case kw::kS4:
      return 0x08;
    default:
      return 0;
  }
}

}  // namespace

bool ButtonStatement::DoStdBtn(First first) {
  if (first == First::kNext) Next();
  bool inHand = false;
  if (Is(kw::kHold))
    inHand = keys_.DoHoldString();
  else if (Is(kw::kOuter))
    inHand = DoUDBtn();
  else if (Is(kw::kInner))
    inHand = DoDUBtn();
  else if (Is(kw::kUp))
    inHand = DoUMDBtn();
  else
    inHand = DoToggleBtn(First::kInHand);
  // Stored last, since toggles and the /I-first form still change BlockLength while they are
  // parsed.
  blocks_.StoreLength();
  return inHand;
}

bool ButtonStatement::DoButton() {
  Next();
  blocks_.Start(lexer_.Current().TokenID);
  const int block = blocks_.CurrentBlock;
  Next();
  // A word other than /A is the first of the definition.
  const bool automatic = Is(kw::kAuto);
  if (automatic) {
    if (block < kw::kS4 || block > kw::kTG1) ctx_.Report("/A Only Works With Stick Buttons");
  } else {
    // Bits are only ever added here: BTN TG1 a followed by BTN TG1 /A a still leaves 01.
    ctx_.ButtonFlags |= StickButtonBit(block);
  }
  const First first = automatic ? First::kNext : First::kInHand;
  // With /A the current token is the /A itself, which is used up; without it the current word has
  // not been taken, hence !automatic.
  if (ctx_.Failed()) return !automatic;
  if (block >= kw::kH4M && block <= kw::kLastButton) return DoStdBtn(first);
  if (block == kw::kMT) {
    const bool inHand = keys_.GetPRStrings(first);
    blocks_.StoreLength();
    return inHand;
  }
  ctx_.Report("Invalid Button ID");
  return !automatic;
}

// Copies from the top down so that no byte is overwritten before it has moved. For three toggles
// on a, b and c, 08 9C B2 with `at` 1 becomes 39 x x 9C B2, and DoToggles fills both x places. The
// caller must have checked that two more bytes fit.
void ButtonStatement::InsertStateBytes(int at) {
  // Room for the number of states and the state variable after the toggle code.
  for (int pos = blocks_.BlockLength; pos > at; --pos) {
    blocks_.At(pos + 2) = blocks_.At(pos);
    blocks_.DelayMark(pos + 2) = blocks_.DelayMark(pos);
  }
  blocks_.At(at) = kMultiToggle;
  blocks_.BlockLength += 2;
}

bool ButtonStatement::DoToggles() {
  keys_.AddCommand(kTwoStateToggle);
  const int s = blocks_.BlockLength;
  Take(keys_.GetPRStrings());
  if (!Is(kw::kToggle)) {
    ctx_.Report("Second Toggle Definition is Missing");
    return false;
  }
  Take(keys_.GetPRStrings());
  if (!Is(kw::kToggle)) return true;
  if (MultiToggleCount >= kMaxMultiToggles) {
    ctx_.Report("Too Many Multiple Toggles");
    return false;
  }
  ++MultiToggleCount;
  int states = 2;
  if (blocks_.BlockLength + 2 > BlockBuilder::kMaxBlockBytes) {
    ctx_.Report("Single Button Exceeds 127 Bytes");
    return false;
  }
  // The two inserted bytes are not part of the estimate.
  InsertStateBytes(s);
  // Past the state limit no further word is taken and /T stays current, so the Failed() test is
  // what ends the loop.
  while (Is(kw::kToggle) && !ctx_.Failed()) {
    ++states;
    if (states > kMaxToggleStates) {
      ctx_.Report("Too Many Toggles");
    } else {
      Take(keys_.GetPRStrings());
    }
  }
  blocks_.At(s + 1) = static_cast<std::uint8_t>(states);
  // This place held a string byte before the shift, so a delay mark may be left over from it.
  blocks_.DelayMark(s + 1) = false;
  blocks_.At(s + 2) = static_cast<std::uint8_t>(ToggleVariable);
  blocks_.DelayMark(s + 2) = false;
  ++ToggleVariable;
  return true;
}

bool ButtonStatement::GetIOPart() {
  Next();
  if (Is(kw::kPress)) Next();
  // Tested after /P is skipped, so both /O /H and /O /P /H are reported.
  if (Is(kw::kHold)) {
    ctx_.Report("/H Code In /I or /O String");
    return false;
  }
  return DoToggleBtn(First::kInHand);
}

bool ButtonStatement::DoUDBtn() {
  keys_.AddCommand(kOuterInner);
  Take(GetIOPart());
  if (Is(kw::kInner)) return GetIOPart();
  if (Is(kw::kHold))
    ctx_.Report("/H Code Found In /I String");
  else
    ctx_.Report("Missing /I Strings");
  return false;
}

bool ButtonStatement::DoDUBtn() {
  // Written /I first, stored /O first: the /I part is lifted out and put back after /O.
  keys_.AddCommand(kOuterInner);
  const int s = blocks_.BlockLength;
  const bool afterInner = GetIOPart();
  std::array<std::uint8_t, BlockBuilder::kMaxBlockBytes + 1> inner;
  int innerLength = 0;
  for (int pos = s + 1; pos <= blocks_.BlockLength; ++pos) {
    inner[innerLength++] = blocks_.Get(pos);
    blocks_.AddToEstimate(-1);
  }
  Take(afterInner);
  if (Is(kw::kHold)) {
    ctx_.Report("/H Code Found In /I String");
    return false;
  }
  if (!Is(kw::kOuter)) {
    ctx_.Report("Missing /O Strings");
    return false;
  }
  // From here the /O part overwrites the /I bytes, which is why they were copied first. For /I a
  // /O b the block goes from 02 9C back to 02, then 02 B2, then 02 B2 9C. The estimate was lowered
  // for each lifted byte because adding it again counts it again.
  blocks_.BlockLength = s;
  const bool inHand = GetIOPart();
  for (int i = 0; i < innerLength; ++i) keys_.AddCommand(inner[i]);
  return inHand;
}

bool ButtonStatement::DoUMDBtn() {
  keys_.AddCommand(kUpMiddleDown);
  Take(GetUMDPart());
  if (!Is(kw::kMiddle)) {
    ctx_.Report("Missing /M Strings");
    return false;
  }
  Take(GetUMDPart());
  if (!Is(kw::kDown)) {
    ctx_.Report("Missing /D Strings");
    return false;
  }
  // The last part is not passed to Take: its result tells the caller whether the next word is in
  // hand.
  return GetUMDPart();
}

bool ButtonStatement::GetUMDPart() {
  Next();
  if (Is(kw::kHold)) {
    ctx_.Report("/H Code In UMD String");
    return false;
  }
  if (Is(kw::kOuter)) return DoUDBtn();
  if (Is(kw::kInner)) return DoDUBtn();
  return DoToggleBtn(First::kInHand);
}

}  // namespace stick_compiler
