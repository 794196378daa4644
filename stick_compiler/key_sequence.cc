#include "stick_compiler/key_sequence.h"

#include <array>

#include "stick_compiler/keywords.h"

namespace stick_compiler {
namespace {

// Press strings of these blocks get a 0x00 before a leading key.
constexpr bool LeadingZeroBlock(int block) {
  return (block >= kw::kH4M && block <= kw::kH3M) || block == kw::kT10 || block == kw::kT8 ||
         block == kw::kT7;
}
// The same as one bit per block number below 128, asked at every press string.
constexpr std::array<std::uint64_t, 2> kLeadingZeroBlocks = [] {
  std::array<std::uint64_t, 2> bits{};
  for (int b = 0; b < 128; ++b)
    if (LeadingZeroBlock(b)) bits[b / 64] |= std::uint64_t{1} << (b % 64);
  return bits;
}();
constexpr bool WantsLeadingZero(int block) {
  const auto b = static_cast<unsigned>(block);
  return b < 128 && (kLeadingZeroBlocks[b / 64] >> (b % 64) & 1) != 0;
}
constexpr bool BitsAgree() {
  for (int b = -300; b <= 300; ++b)
    if (WantsLeadingZero(b) != LeadingZeroBlock(b)) return false;
  return true;
}
static_assert(BitsAgree());

// The place of a word the lexer has just read, copied field by field: it stored the fields
// one at a time, and a copy in one wide load cannot be fed from those stores but waits for
// them to reach the cache.
lang::TokenPos CopyPlace(const lang::TokenPos& p) {
  lang::TokenPos copy;
  copy.line = *static_cast<const volatile long*>(&p.line);
  copy.offset = *static_cast<const volatile long*>(&p.offset);
  copy.expansion = p.expansion;
  return copy;
}

}  // namespace

void KeySequence::DoNoShift() {
  AddCommand(code::kNoShiftPrefix);
  Next();
  if (Tok().TokenIsChar)
    Back();
  else
    ctx_.Report("A Character Must Follow a /N Command");
}

void KeySequence::GetCharString(First first) {
  // In registers, as in ReadString.
  Lexer& lexer = lexer_;
  const Token& t = lexer.Current();
  const lang::ErrorReporter& reporter = ctx_.reporter;
  BlockBuilder& blocks = blocks_;
  if (first == First::kNext) lexer.GetNextToken();
  // A macro that names itself could feed keys forever; an error ends the run of keys.
  while (t.TokenIsChar && !reporter.ErrorFlag()) {
    if (IsNoShift(t)) [[unlikely]]
      DoNoShift();
    else
      AddKeyTo(blocks, t);
    lexer.GetNextToken();
  }
}

bool KeySequence::ReadString(bool inHand) {
  // The lexer, its token and the reporter in registers: a byte written to a block may be
  // anything to the compiler, which would load them again after every key.
  Lexer& lexer = lexer_;
  const Token& t = lexer.Current();
  const lang::ErrorReporter& reporter = ctx_.reporter;
  BlockBuilder& blocks = blocks_;
  while (!reporter.ErrorFlag()) {
    if (!inHand) lexer.GetNextToken();
    inHand = false;
    // A key is no keyword: only a keyword's token is asked which group it starts.
    if (const int id = t.TokenID; id != 0) [[unlikely]] {
      switch (id) {
        case kw::kRPT:
          GetRepeatGroup();
          continue;
        case kw::kOpenBrace:
          GetHoldGroup();
          continue;
        case kw::kDLY:
          GetDelayGroup();
          continue;
        case kw::kRAW:
          GetRawData();
          continue;
        default:
          break;
      }
    }
    if (!t.TokenIsChar) {
      inHand = true;
      break;
    }
    if (IsNoShift(t)) [[unlikely]]
      DoNoShift();
    else
      AddKeyTo(blocks, t);
  }
  blocks.EndString();
  return inHand;
}

bool KeySequence::GetString(First first) { return ReadString(first == First::kInHand); }

void KeySequence::GetHoldGroup() {
  const lang::TokenPos open = CopyPlace(Tok().Pos);
  AddCommand(code::kHoldGroup);
  GetCharString(First::kNext);
  if (Is(kw::kCloseBrace))
    AddCommand(code::kGroupEnd);
  else
    ReportAt("Illegal Character or Missing \"}\"", open, "\"}\" expected here");
}

void KeySequence::GetCount() {
  CountError = false;
  // All three words are read before anything is decided; a wrong one is told where it stood.
  // Only a wrong word's place is kept: copying a token's place right after the lexer wrote it
  // costs more than reading the word.
  Next();
  const bool open = Is(kw::kOpenParen);
  if (!open) CountLookedFor = {CopyPlace(Tok().Pos), "\"(\" and the count expected here"};
  Next();
  const bool number = Tok().TokenIsNum;
  const int value = Tok().TokenNumVal;
  if (open && !number) CountLookedFor = {CopyPlace(Tok().Pos), "the count expected here"};
  Next();
  const bool close = Is(kw::kCloseParen);
  if (number) CountValue = value == 0 ? 1 : value;
  if (!open || !number || !close) CountError = true;
  if (open && number && !close) CountLookedFor = {CopyPlace(Tok().Pos), "\")\" expected here"};
}

void KeySequence::EmitCount() {
  const int n = CountValue;
  const int high = (n / 128) % 128;
  blocks_.AddCommands(static_cast<std::uint8_t>(n % 128),
                      static_cast<std::uint8_t>(n % 256 != 0 ? high + 2 : high));
}

void KeySequence::GetDelayGroup() {
  const lang::TokenPos delay = CopyPlace(Tok().Pos);
  AddCommand(code::kDelay);
  GetCount();
  if (CountError) {
    ReportAt("Invalid Delay Specification", delay, CountLookedFor.second, &CountLookedFor.first);
    return;
  }
  EmitCount();
  blocks_.DelayMark(blocks_.BlockLength - 2) = true;
}

void KeySequence::GetRepeatGroup() {
  const lang::TokenPos repeat = CopyPlace(Tok().Pos);
  AddCommand(code::kRepeat);
  GetCount();
  if (CountError) {
    ReportAt("Invalid Repeat Count", repeat, CountLookedFor.second, &CountLookedFor.first);
    return;
  }
  EmitCount();
  GetRepeatString();
}

void KeySequence::GetRepeatString() {
  Next();
  if (Is(kw::kOpenParen)) {
    // Only the group's own ")" ends it: the ")" of a delay count inside is read by the delay.
    for (;;) {
      Next();
      if (Is(kw::kCloseParen)) break;
      if (Is(kw::kOpenBrace))
        GetHoldGroup();
      else if (Is(kw::kDLY))
        GetDelayGroup();
      else if (Tok().TokenIsChar)
        DoPRChar();
      else
        ctx_.Report("Illegal/Empty Repeat Group");
      if (ctx_.Failed()) break;
    }
  } else if (Is(kw::kOpenBrace)) {
    GetHoldGroup();
  } else if (Is(kw::kDLY)) {
    GetDelayGroup();
  } else if (Tok().TokenIsChar) {
    DoPRChar();
  } else {
    ctx_.Report("Illegal/Empty Repeat Group");
  }
  AddCommand(code::kGroupEnd);
}

void KeySequence::AddRawVal(int v) {
  blocks_.AddCommands(static_cast<std::uint8_t>(v % 128), static_cast<std::uint8_t>(v / 128));
}

void KeySequence::GetRawData() {
  AddCommand(code::kRawData);
  Next();
  if (!Is(kw::kOpenParen)) {
    ctx_.Report("Left Parenthesis Expected");
    return;
  }
  const lang::TokenPos open = CopyPlace(Tok().Pos);
  Next();
  if (!Tok().TokenIsRaw) {
    ctx_.Report("Illegal Raw Data Code");
    return;
  }
  while (Tok().TokenIsRaw && !ctx_.Failed()) {
    AddRawVal(Tok().TokenNumVal);
    Next();
  }
  if (Is(kw::kCloseParen)) {
    AddRawVal(0);
    AddCommand(code::kRawEndPlaceholder);
  } else {
    ReportUnclosed("Right Parenthesis Expected", open);
  }
}

void KeySequence::ReportUnclosed(const std::string& message, const lang::TokenPos& open) {
  ReportAt(message, open, "\")\" expected here");
}

void KeySequence::ReportAt(const std::string& message, const lang::TokenPos& at,
                           const std::string& note, const lang::TokenPos* noteAt) {
  if (!ctx_.reporter.Compiling()) {
    ctx_.Report(message);
    return;
  }
  // Only the error's place moves: its text keeps the line the lexer reached, as the screens
  // say it.
  lang::Location where = lexer_.Resolve(at);
  const lang::Location found = noteAt ? lexer_.Resolve(*noteAt) : lexer_.Where();
  if (found.Known()) where.notes.push_back(lang::Note{found.at, note});
  ctx_.reporter.ReportError(message, where);
}

void KeySequence::GetRptMacGrp() {
  const lang::TokenPos open = CopyPlace(Tok().Pos);
  AddCommand(code::kParenString);
  Take(GetString());
  if (!Is(kw::kCloseParen)) ReportUnclosed("Missing Right Parentheses", open);
}

bool KeySequence::GetPString(First first) {
  if (first == First::kNext) Next();
  if (Is(kw::kOpenParen)) {
    GetRptMacGrp();
    return false;
  }
  if (WantsLeadingZero(blocks_.CurrentBlock) && Tok().TokenIsChar) AddCommand(0);
  return ReadString(true);
}

bool KeySequence::DoHoldString() {
  AddCommand(code::kHoldString);
  Next();
  if (!Tok().TokenIsChar) {
    ctx_.Report("Illegal Hold Code");
    return false;
  }
  AddCommand(0);
  GetCharString(First::kInHand);
  if (ctx_.Failed()) return true;
  TerminateString();
  AddCommand(code::kRelease);
  AddCommand(code::kHoldRelease);
  const bool inHand = Is(kw::kRelease) ? GetRString() : true;
  TerminateString();
  return inHand;
}

bool KeySequence::GetPRStrings(First first) {
  if (first == First::kNext) Next();
  if (Is(kw::kPress)) Next();
  if (Is(kw::kRelease)) ctx_.Report("/R Codes Must Have /P Codes)");
  bool inHand = false;
  if (Is(kw::kHold)) {
    if (blocks_.CurrentBlock == kw::kMT)
      ctx_.Report("/H Code in BTN MT String");
    else
      inHand = DoHoldString();
  } else {
    inHand = GetPString(First::kInHand);
  }
  Take(inHand);
  if (Is(kw::kRelease)) {
    AddCommand(code::kRelease);
    return ReadString(false);
  }
  return true;
}

}  // namespace stick_compiler
