#pragma once
// Tokens on demand with one token of look-back. Modifier words fold into the word after them;
// macro names are replaced by their text before a word is classified.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/token_reference.h"
#include "lang/word_cache.h"
#include "stick_compiler/key_names.h"
#include "stick_compiler/keywords.h"
#include "stick_compiler/macro_store.h"
#include "stick_compiler/source_reader.h"
#include "stick_compiler/token.h"

namespace stick_compiler {

class Lexer final : public lang::PositionSource {
 public:
  Lexer(SourceReader& reader, const KeywordIndex& keywords, const MacroStore& macros,
        lang::ErrorReporter& reporter, lang::KeyPending keys);

  // A fresh compilation: no token put back.
  void Reset();
  // From the next Reset on, every token comes from the lexer `make` gives for the source (the
  // tests' plain lexer); an empty one goes back to this lexer's own reading.
  void UseReference(lang::ReferenceLexerFactory<Token> make) { makeReference_ = std::move(make); }
  void GetNextToken() {
    // A token put back, or the reference lexer's reading: one test for both.
    if (divert_ != 0) [[unlikely]] {
      Divert();
      return;
    }
    // The first word of a macro's text is read right away (by ReadOn, where macros are
    // expanded); a macro name standing there is therefore delivered as it is, with its own
    // text behind it.
    GetNewToken(false);
  }
  void PutTokenBack() {
    if (reference_) [[unlikely]]
      reference_->PutTokenBack();
    divert_ |= kPutBack;
  }

  const Token& Current() const { return token_; }
  // For a current word that no table knows: the key name or macro name nearest to it (what was
  // probably meant where a key was expected), or "".
  std::string NearestKnownWord() const;
  bool Is(int keyword) const { return token_.TokenID == keyword; }
  long LineCount() const override {
    return reference_ ? reference_->LineCount() : reader_.LineCount();
  }
  // Where the current token was read.
  lang::Location Where() const override { return Resolve(token_.Pos); }
  // Where an earlier token was read.
  lang::Location Resolve(const lang::TokenPos& pos) const {
    return reference_ ? reference_->Resolve(pos) : reader_.Resolve(pos);
  }

 private:
  // Everything about a word that depends on the word alone, and its macro as of a generation
  // of the macro store; with its key in one 64-byte place of the cache, which a probe touches
  // once. For a word that is no keyword, `made` holds the key and number facts Classify gives.
  struct WordAnswer {
    // The generations of the macro store (those below this one) for which the word makes the
    // token `made` and nothing more: no modifier, no macro, no number that is wrong. ~0 for a
    // word no macro can be named, the generation after the one its macro was looked for in
    // for a word that is no macro's name, 0 for any other. One compare tells the common word,
    // where a test per property would mispredict on every change of the kind of word.
    std::uint64_t quickBelow = 0;
    // The generation `macro` was looked up for.
    std::uint64_t macroGeneration = ~std::uint64_t{0};
    TokenFacts made;
    // The macro slot of the word's name, or kNoMacro.
    std::uint32_t macro = kNoMacro;
    // For SHF, CTL or ALT the key it holds (kShiftHeld, kCtlHeld, kAltHeld); 0 for any other.
    std::uint8_t modifier = 0;
    // Of two or more characters, and no keyword, number or key: as a macro's name it gives
    // nothing but the macro's text.
    bool bareName = false;
    enum class Number : std::uint8_t { kNone, kValue, kTooLarge, kRaw, kRawZero } number{};
    // The token's first character: a shifted key's plain one, any other word's own (0 for an
    // empty word); set for every word alike, without a test.
    char first = 0;
  };
  static constexpr std::uint32_t kNoMacro = ~std::uint32_t{0};
  static_assert(sizeof(WordAnswer) + sizeof(lang::WordKey) <= 64);
  static constexpr std::uint8_t kShiftHeld = 1;
  static constexpr std::uint8_t kCtlHeld = 2;
  static constexpr std::uint8_t kAltHeld = 4;
  WordAnswer WorkOut(std::string_view word) const;
  // Whether the word makes its token `made` when it is not a macro's name: no modifier, no
  // number that is wrong.
  static bool Simple(const WordAnswer& a) {
    return a.modifier == 0 && a.number != WordAnswer::Number::kTooLarge &&
           a.number != WordAnswer::Number::kRawZero;
  }
  // `second`: the read made right after a macro name, whose token is handed out even when its
  // word is a macro name too; the first read's token is then read over. A first read that
  // expands a macro makes the second itself.
  [[gnu::always_inline]] void GetNewToken(bool second) {
    // A word of the line read: no call returns here, so the path needs no stack frame.
    if (!reader_.HasWord()) [[unlikely]]
      return GetNewTokenOfNextLine(second);
    ReadWord(reader_.TakeWord(token_.Pos), second);
  }
  // GetNewToken when the line has no word left.
  [[gnu::noinline]] void GetNewTokenOfNextLine(bool second) {
    ReadWord(reader_.NextWordRecord(token_.Pos), second);
  }
  // The rest of GetNewToken, for `w` just handed out.
  [[gnu::always_inline]] void ReadWord(const lang::WordReader::Word& w, bool second) {
    Token& t = token_;
    SetText(w);
    WordAnswer* a = answers_.Find(w.key, w.hash);
    // Most words are known, and no macro's name: the token is the one worked out before. Only
    // this is read where the token is asked for; the rest is ReadOn's.
    if (a != nullptr && macros_.Generation() < a->quickBelow) [[likely]] {
      static_cast<TokenFacts&>(t) = a->made;
      t.TokenGroup[0] = a->first;
      return;
    }
    if (a != nullptr && a->modifier) {
      ReadModified(*a, second);
      return;
    }
    if (a != nullptr && a->bareName && a->macro != kNoMacro &&
        a->macroGeneration == macros_.Generation()) {
      ReadMacro(*a, second);
      return;
    }
    ReadOn(w, a, second);
  }
  // The token's text for word `w`, from its key, which holds its first 16 characters in order:
  // the characters themselves (a macro text's, seldom in the nearest cache) need not be
  // fetched.
  void SetText(const lang::WordReader::Word& w) {
    if constexpr (std::endian::native == std::endian::little) {
      static_assert(offsetof(lang::WordKey, low) == 0);
      static_assert(offsetof(lang::WordKey, high) == sizeof(std::uint64_t));
      token_.TokenGroup.AssignReadable(
          std::string_view(reinterpret_cast<const char*>(&w.key), w.key.size));
    } else {
      token_.TokenGroup.AssignReadable(w.Cut());
    }
  }
  // The rest of GetNewToken for a word `first` whose answer `a` (nullptr: none kept yet) is
  // not the plain token: modifiers, macro names, words new to the cache, numbers out of range.
  // `afterModifier`: `first` was read after modifiers, whose flags the token holds.
  [[gnu::noinline]] void ReadOn(const lang::WordReader::Word& first, WordAnswer* a, bool second,
                                bool afterModifier = false);
  // The words after a known modifier word (answer `first`) up to the one they fold into; all
  // but a known plain word is left to ReadOn.
  [[gnu::noinline]] void ReadModified(const WordAnswer& first, bool second);
  // A word whose answer `a` is a bare name of a macro of the store's generation: its token,
  // the macro expanded, and the read after it made.
  [[gnu::noinline]] void ReadMacro(const WordAnswer& a, bool second);
  // The text of macro slot `slot` put in where the token's word stood.
  void ExpandSlot(std::uint32_t slot);
  void Classify(const WordAnswer& a, bool second);

  SourceReader& reader_;
  const KeywordIndex& keywords_;
  const MacroStore& macros_;
  lang::ErrorReporter& reporter_;
  lang::KeyPending keys_;
  bool KeyWaiting() const { return keys_(); }
  Token token_;
  // What GetNextToken does instead of reading a word: give the token put back again
  // (kPutBack), or ask the reference lexer (kReference, set for a whole compilation).
  static constexpr std::uint8_t kPutBack = 1;
  static constexpr std::uint8_t kReference = 2;
  std::uint8_t divert_ = 0;
  [[gnu::noinline]] void Divert();
  // Whether the read ReadOn is making expanded a macro: set by ReadOn, read by it alone.
  bool macroExpanded_ = false;
  lang::ExpansionGuard expansions_;
  lang::WordCache<WordAnswer> answers_;
  lang::ReferenceLexerFactory<Token> makeReference_;
  std::unique_ptr<lang::TokenReference<Token>> reference_;
};

}  // namespace stick_compiler
