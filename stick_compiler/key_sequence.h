#pragma once
// Press and release strings: keys with their modifiers, "/N", hold groups, delays, repeats and
// raw data, written as the stick's byte code into the block being defined.
#include <cstdint>
#include <utility>

#include "stick_compiler/block_table.h"
#include "stick_compiler/compile_context.h"
#include "stick_compiler/key_names.h"
#include "stick_compiler/lexer.h"

namespace stick_compiler {

namespace code {
inline constexpr std::uint8_t kNoShiftPrefix = 0x00;  // "/N"
inline constexpr std::uint8_t kHoldGroup = 0x13;
inline constexpr std::uint8_t kDelay = 0x17;
inline constexpr std::uint8_t kRepeat = 0x18;
inline constexpr std::uint8_t kParenString = 0x19;
inline constexpr std::uint8_t kHoldString = 0x0F;
inline constexpr std::uint8_t kRelease = 0x20;
inline constexpr std::uint8_t kHoldRelease = 0x1F;
inline constexpr std::uint8_t kRawData = 0x38;
inline constexpr std::uint8_t kModifierBase = 94;
}  // namespace code

// Where the first word of a part is: still to be read, or the current token, read by the caller
// and not taken. A part that returns true leaves the word after it so. A word left in hand is
// what putting it back and reading it again would give, without the round trip.
enum class First { kNext, kInHand };

class KeySequence {
 public:
  KeySequence(Lexer& lexer, BlockBuilder& blocks, CompileContext& ctx)
      : lexer_(lexer), blocks_(blocks), ctx_(ctx) {}

  void AddCommand(std::uint8_t b) { blocks_.AddCommand(b); }
  // Key `t` with its modifiers, into `blocks`. A key's code is one of the key names' codes,
  // and a modifier byte is code::kModifierBase and up to 7: none of them is a raw end.
  [[gnu::always_inline]] static void AddKeyTo(BlockBuilder& blocks, const Token& t) {
    static_assert(!IsKeyCode(code::kRawEndPlaceholder));
    static_assert(code::kModifierBase + 7 < code::kRawEndPlaceholder);
    const int m = (t.TokenShift ? 1 : 0) + (t.TokenCtl ? 2 : 0) + (t.TokenAlt ? 4 : 0);
    blocks.AddKey(m > 0 ? static_cast<std::uint8_t>(code::kModifierBase + m) : 0, t.TokenCharCode);
  }
  // The current key with its modifiers.
  [[gnu::always_inline]] void EmitChar() { AddKeyTo(blocks_, Tok()); }
  // The current key, or "/N" and the key after it.
  [[gnu::always_inline]] void DoPRChar() {
    if (IsNoShift(Tok())) [[unlikely]]
      DoNoShift();
    else
      EmitChar();
  }
  [[nodiscard]] bool GetString(First first = First::kNext);
  [[nodiscard]] bool GetRString() { return GetString(First::kNext); }
  void GetRptMacGrp();
  void GetHoldGroup();
  void GetDelayGroup();
  void GetRepeatGroup();
  void GetRepeatString();
  void GetRawData();
  void AddRawVal(int v);
  void TerminateString() { blocks_.EndString(); }
  [[nodiscard]] bool DoHoldString();
  [[nodiscard]] bool GetPRStrings(First first = First::kNext);
  // Reads the next word unless the one in hand is it.
  void Take(bool inHand) {
    if (!inHand) Next();
  }
  // A word in hand is put back for whoever reads next.
  void Leave(bool inHand) {
    if (inHand) Back();
  }

  int CountValue = 0;
  bool CountError = false;
  // Where a count's words went wrong, and what was looked for there (set when CountError).
  std::pair<lang::TokenPos, const char*> CountLookedFor{{}, ""};

 private:
  // Inlined where they are used (all in key_sequence.cc).
  // Keys up to the first word that is not one, which is left in hand.
  [[gnu::always_inline]] inline void GetCharString(First first);
  [[nodiscard, gnu::always_inline]] inline bool GetPString(First first);
  [[gnu::always_inline]] inline void GetCount();
  [[gnu::always_inline]] inline void EmitCount();
  static bool IsNoShift(const Token& t) {
    const lang::TokenText& word = t.TokenGroup;
    return word.size() == 2 && word[0] == '/' && word[1] == 'N';
  }
  // GetString from the word in hand (`inHand`) or the next; in the callers that read most
  // strings it is inlined.
  [[gnu::always_inline]] inline bool ReadString(bool inHand);
  const Token& Tok() const { return lexer_.Current(); }
  bool Is(int keyword) const { return lexer_.Is(keyword); }
  void Next() { lexer_.GetNextToken(); }
  void Back() { lexer_.PutTokenBack(); }
  void DoNoShift();
  // A bracket opened at `open` and not closed: the error is told at the bracket, with a note
  // where the closing one was looked for.
  void ReportUnclosed(const std::string& message, const lang::TokenPos& open);
  // `message` placed at the word at `at`, with `note` where the lexer is now (or at `noteAt`).
  void ReportAt(const std::string& message, const lang::TokenPos& at, const std::string& note,
                const lang::TokenPos* noteAt = nullptr);

  Lexer& lexer_;
  BlockBuilder& blocks_;
  CompileContext& ctx_;
};

}  // namespace stick_compiler
