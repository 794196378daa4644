#pragma once
// The throttle lexer: one current token, delivered on demand, with one token of look-back.
// Modifier words fold into the word after them, macro names are replaced by their text, and
// the end of the file comes back as the keyword EOF for as long as anyone asks.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/token_reference.h"
#include "lang/token_text.h"
#include "lang/word_cache.h"
#include "lang/word_reader.h"
#include "throttle_compiler/macro_store.h"

namespace throttle_compiler {

// What a word makes of a token besides its text and place. Kept apart so that a word whose
// token is known already sets them all at once: 16 bytes with no padding, one store. With a
// padding byte at the end the copy is two overlapping 8-byte stores, and a field read across
// both right after (the statements read TokenNumVal at once) waits for them to reach memory.
struct ThrottleTokenFacts {
  int TokenID = 0;  // keyword number 1..38, 0 for none
  bool TokenIsChar = false;
  std::uint8_t TokenCharCode = 0;
  bool TokenIsNum = false;
  int TokenNumVal = 0;
  bool TokenShift = false;
  bool TokenCtl = false;
  bool TokenAlt = false;
  std::uint8_t unused = 0;  // no field of the token
};
static_assert(sizeof(ThrottleTokenFacts) == 16);

struct ThrottleToken : ThrottleTokenFacts {
  lang::TokenText TokenGroup;  // the word as read, its first 16 characters
  lang::TokenPos Pos;          // where the word was read

  // The set of modifier keys held with a key: 1 SHF, 2 CTL, 4 ALT.
  int ModifierGroup() const {
    return (TokenShift ? 1 : 0) | (TokenCtl ? 2 : 0) | (TokenAlt ? 4 : 0);
  }
  bool Is(int keyword) const { return TokenID == keyword; }
};

class ThrottleLexer final : public lang::PositionSource {
 public:
  static constexpr std::size_t kTokenMax = 16;
  static constexpr int kLargestNumber = 32767;

  ThrottleLexer(lang::ErrorReporter& reporter, lang::KeyPending keys, const MacroStore& macros,
                std::string baseDir);
  ~ThrottleLexer();

  // Back to "not yet opened" for `sourceName` (an upper-cased DOS name).
  void SetSource(std::string sourceName);
  const std::string& SourceName() const { return reader_.SourceName(); }

  // From the next SetSource on, every token comes from the lexer `make` gives for the source
  // (the tests' plain lexer); an empty one goes back to this lexer's own reading.
  void UseReference(lang::ReferenceLexerFactory<ThrottleToken> make) {
    makeReference_ = std::move(make);
  }

  void GetNextToken();
  // The same in the caller's own code, for the few places that read most of a program's
  // tokens (each statement's first word, GAME's numbers, a string's keys): no call, no frame.
  void GetNextTokenHere() { NextFactsHere(); }
  // GetNextTokenHere for a statement that tests the token's facts at once: where they are to
  // be read, valid until the next token. For most words that is the answer they were copied
  // from, not the token just stored, whose fields would wait for the store to be forwarded.
  const ThrottleTokenFacts& NextFactsHere();
  void PutTokenBack() {
    if (reference_) [[unlikely]]
      reference_->PutTokenBack();
    putBack_ = true;
    aside_ = true;
  }
  long LineCount() const override {
    return reference_ ? reference_->LineCount() : reader_.LineCount();
  }
  // Where the current token was read.
  lang::Location Where() const override {
    return reference_ ? reference_->Resolve(token_.Pos) : reader_.Resolve(token_.Pos);
  }

  // `message` about the current word; when no table knows the word and it is near a key name
  // or a macro name, a note says what was probably meant.
  void ReportAboutWord(const std::string& message) const;

  // The token every statement compiler reads.
  const ThrottleToken& Current() const { return token_; }
  bool Is(int keyword) const { return token_.TokenID == keyword; }

 private:
  // Everything about a word that depends on the word alone, and its macro as of a generation
  // of the macro store.
  struct WordAnswer {
    // The token's fields for the word read on its own: keyword, or else number and key. The
    // modifiers are never set here.
    ThrottleTokenFacts facts;
    bool tooLarge = false;
    bool shifted = false;  // a key read as SHF and `plain`
    char plain = 0;
    // A word with no more to it: no modifier, no number too large.
    bool simple = false;
    // It cannot name a macro (one character, or in the tables).
    bool noMacro = false;
    // It names a macro, and its token is `facts` (simple, no shifted key, no keyword).
    // Valid, like `macro` and Whole, while the store's generation is Generation().
    bool expands = false;
    const lang::MacroStore::Slot* macro = nullptr;
    // The generation, with kNotWhole set unless `facts` is the whole token read on its own
    // (simple, no shifted key, no macro's name): the common word's test is one comparison.
    // No store counts up to kNotWhole.
    static constexpr std::uint64_t kNotWhole = std::uint64_t{1} << 63;
    std::uint64_t stamp = ~std::uint64_t{0};
    std::uint64_t Generation() const { return stamp & ~kNotWhole; }
    // Not whole until settled.
    void SetGeneration(std::uint64_t generation) { stamp = generation | kNotWhole; }
    bool Whole(std::uint64_t generation) const { return stamp == generation; }
  };
  // With its key in one 64-byte place of the cache, which a probe touches once.
  static_assert(sizeof(WordAnswer) + sizeof(lang::WordKey) <= 64);
  static WordAnswer WorkOut(std::string_view word);
  // Sets whether `a` is whole, and `a.expands`, for its `a.macro`, found for its generation.
  static void Settle(WordAnswer& a);
  // The token's text for word `w`.
  void SetText(const lang::WordReader::Word& w);
  // The answer for `w`, a word just read: its memo's, or the cache's; nullptr for a new word.
  WordAnswer* KnownAnswer(const lang::WordReader::Word& w);
  // The same, worked out for a new word.
  WordAnswer& AnswerFor(const lang::WordReader::Word& w);
  [[gnu::noinline]] WordAnswer& NewAnswer(const lang::WordReader::Word& w,
                                          lang::WordReader::Memo* memo);
  // Reads a token. After a word that expanded a macro, the word after it is read as well when
  // `kThen`. Most words have a whole answer and are done here, macro names in ExpandName; new
  // words and the others go on in ReadToken.
  // Gives where the token's facts may be read, as NextFactsHere.
  template <bool kThen>
  const ThrottleTokenFacts& NewToken();
  [[gnu::noinline]] void ExpandName(const WordAnswer& a, bool then);
  [[gnu::noinline]] void ReadNewWord(const lang::WordReader::Word& w, bool then);
  [[gnu::noinline]] void ReadToken(const lang::WordReader::Word& first, WordAnswer& firstAnswer,
                                   bool then);
  // The token from word `first` (read, its text set) on: modifier words fold into the word
  // after them, a macro's name expands. True when one did.
  bool ReadWords(const lang::WordReader::Word& first, WordAnswer& firstAnswer);
  // The token put back, or the reference lexer's.
  [[gnu::noinline]] void GetTokenAside();
  void ClassifyNonKeyword(const WordAnswer& a);
  // Out of line: building the message would otherwise cost every word a stack frame.
  [[gnu::cold, gnu::noinline]] void ReportTooLarge();
  void ExpandMacro(const lang::MacroStore::Slot& macro);

  lang::ErrorReporter& reporter_;
  lang::KeyPending keys_;
  const MacroStore& macros_;
  lang::WordReader reader_;
  bool putBack_ = false;
  // putBack_ or a reference lexer: one test for every token.
  bool aside_ = false;
  lang::ExpansionGuard expansions_;
  lang::WordCache<WordAnswer> answers_;
  ThrottleToken token_;
  lang::ReferenceLexerFactory<ThrottleToken> makeReference_;
  std::unique_ptr<lang::TokenReference<ThrottleToken>> reference_;
};

// A word of a macro text keeps where its answer is, for as long as the cache is not emptied.
inline ThrottleLexer::WordAnswer* ThrottleLexer::KnownAnswer(const lang::WordReader::Word& w) {
  lang::WordReader::Memo* memo = reader_.MemoOf(w);
  if (memo && memo->epoch == answers_.Epoch()) return static_cast<WordAnswer*>(memo->answer);
  WordAnswer* a = answers_.Find(w.key, w.hash);
  if (a && memo) {
    memo->answer = a;
    memo->epoch = answers_.Epoch();
  }
  return a;
}

// From the word's key, which holds its first 16 characters in order: the characters themselves
// (a macro text's) need not be fetched.
inline void ThrottleLexer::SetText(const lang::WordReader::Word& w) {
  if constexpr (std::endian::native == std::endian::little) {
    static_assert(offsetof(lang::WordKey, high) == sizeof(std::uint64_t));
    token_.TokenGroup.AssignReadable(
        std::string_view(reinterpret_cast<const char*>(&w.key), w.key.size));
  } else {
    token_.TokenGroup.AssignReadable(w.Cut());
  }
}

// Every way out of the common word's path is a call in its place, so the path itself keeps
// nothing across a call and needs no stack frame.
// A caller that drops what it gives still makes those calls as its last step.
template <bool kThen>
[[gnu::always_inline]] inline const ThrottleTokenFacts& ThrottleLexer::NewToken() {
  const lang::WordReader::Word& w = reader_.NextWordRecord(token_.Pos);
  SetText(w);
  WordAnswer* a = KnownAnswer(w);
  if (!a) [[unlikely]] {
    ReadNewWord(w, kThen);
    return token_;
  }
  const std::uint64_t generation = macros_.Generation();
  // Most words are known, and no macro's name: the token is the one worked out before.
  if (a->Whole(generation)) [[likely]] {
    static_cast<ThrottleTokenFacts&>(token_) = a->facts;
    return a->facts;
  }
  if (a->Generation() == generation && a->expands)
    ExpandName(*a, kThen);
  else
    ReadToken(w, *a, kThen);
  return token_;
}

[[gnu::always_inline]] inline const ThrottleTokenFacts& ThrottleLexer::NextFactsHere() {
  if (aside_) [[unlikely]] {
    GetTokenAside();
    return token_;
  }
  return NewToken<true>();
}

}  // namespace throttle_compiler
