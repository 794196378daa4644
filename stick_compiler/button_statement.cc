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

void ButtonStatement::DoButton() {
  Next();
  blocks_.Start(lexer_.Current().TokenID);
  const int block = blocks_.CurrentBlock;
  Next();
  if (Is(kw::kAuto)) {
    if (block < kw::kS4 || block > kw::kTG1) ctx_.Report("/A Only Works With Stick Buttons");
  } else {
    Back();
    ctx_.ButtonFlags |= StickButtonBit(block);
  }
  if (ctx_.Failed()) return;
  if (block >= kw::kH4M && block <= kw::kLastButton) {
    DoStdBtn();
  } else if (block == kw::kMT) {
    keys_.GetPRStrings();
    blocks_.StoreLength();
  } else {
    ctx_.Report("Invalid Button ID");
  }
}

void ButtonStatement::DoStdBtn() {
  Next();
  if (Is(kw::kHold)) {
    keys_.DoHoldString();
  } else if (Is(kw::kOuter)) {
    DoUDBtn();
  } else if (Is(kw::kInner)) {
    DoDUBtn();
  } else if (Is(kw::kUp)) {
    DoUMDBtn();
  } else {
    Back();
    DoToggleBtn();
  }
  blocks_.StoreLength();
}

void ButtonStatement::InsertStateBytes(int at) {
  // Room for the number of states and the state variable after the toggle code.
  for (int pos = blocks_.BlockLength; pos > at; --pos) {
    blocks_.At(pos + 2) = blocks_.At(pos);
    blocks_.DelayMark(pos + 2) = blocks_.DelayMark(pos);
  }
  blocks_.At(at) = kMultiToggle;
  blocks_.BlockLength += 2;
}

void ButtonStatement::DoToggleBtn() {
  Next();
  if (!Is(kw::kToggle)) {
    Back();
    keys_.GetPRStrings();
    return;
  }
  keys_.AddCommand(kTwoStateToggle);
  const int s = blocks_.BlockLength;
  keys_.GetPRStrings();
  Next();
  if (!Is(kw::kToggle)) {
    ctx_.Report("Second Toggle Definition is Missing");
    return;
  }
  keys_.GetPRStrings();
  Next();
  if (!Is(kw::kToggle)) {
    Back();
    return;
  }
  if (MultiToggleCount >= kMaxMultiToggles) {
    ctx_.Report("Too Many Multiple Toggles");
    return;
  }
  ++MultiToggleCount;
  int states = 2;
  if (blocks_.BlockLength + 2 > BlockBuilder::kMaxBlockBytes) {
    ctx_.Report("Single Button Exceeds 127 Bytes");
    return;
  }
  // The two inserted bytes are not part of the estimate.
  InsertStateBytes(s);
  while (Is(kw::kToggle) && !ctx_.Failed()) {
    ++states;
    if (states > kMaxToggleStates) {
      ctx_.Report("Too Many Toggles");
    } else {
      keys_.GetPRStrings();
      Next();
    }
  }
  Back();
  blocks_.At(s + 1) = static_cast<std::uint8_t>(states);
  blocks_.DelayMark(s + 1) = false;
  blocks_.At(s + 2) = static_cast<std::uint8_t>(ToggleVariable);
  blocks_.DelayMark(s + 2) = false;
  ++ToggleVariable;
}

void ButtonStatement::GetIOPart() {
  Next();
  if (!Is(kw::kPress)) Back();
  Next();
  if (Is(kw::kHold)) {
    ctx_.Report("/H Code In /I or /O String");
    return;
  }
  Back();
  DoToggleBtn();
}

void ButtonStatement::DoUDBtn() {
  keys_.AddCommand(kOuterInner);
  GetIOPart();
  Next();
  if (Is(kw::kInner))
    GetIOPart();
  else if (Is(kw::kHold))
    ctx_.Report("/H Code Found In /I String");
  else
    ctx_.Report("Missing /I Strings");
}

void ButtonStatement::DoDUBtn() {
  // Written /I first, stored /O first: the /I part is lifted out and put back after /O.
  keys_.AddCommand(kOuterInner);
  const int s = blocks_.BlockLength;
  GetIOPart();
  std::array<std::uint8_t, BlockBuilder::kMaxBlockBytes + 1> inner;
  int innerLength = 0;
  for (int pos = s + 1; pos <= blocks_.BlockLength; ++pos) {
    inner[innerLength++] = blocks_.Get(pos);
    blocks_.AddToEstimate(-1);
  }
  Next();
  if (Is(kw::kHold)) {
    ctx_.Report("/H Code Found In /I String");
    return;
  }
  if (!Is(kw::kOuter)) {
    ctx_.Report("Missing /O Strings");
    return;
  }
  blocks_.BlockLength = s;
  GetIOPart();
  for (int i = 0; i < innerLength; ++i) keys_.AddCommand(inner[i]);
}

void ButtonStatement::DoUMDBtn() {
  keys_.AddCommand(kUpMiddleDown);
  GetUMDPart();
  Next();
  if (!Is(kw::kMiddle)) {
    ctx_.Report("Missing /M Strings");
    return;
  }
  GetUMDPart();
  Next();
  if (!Is(kw::kDown)) {
    ctx_.Report("Missing /D Strings");
    return;
  }
  GetUMDPart();
}

void ButtonStatement::GetUMDPart() {
  Next();
  if (Is(kw::kHold)) {
    ctx_.Report("/H Code In UMD String");
  } else if (Is(kw::kOuter)) {
    DoUDBtn();
  } else if (Is(kw::kInner)) {
    DoDUBtn();
  } else {
    Back();
    DoToggleBtn();
  }
}

}  // namespace stick_compiler
