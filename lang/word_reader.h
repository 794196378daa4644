#pragma once
// The words of a source file: read line by line, each line prepared by NormaliseLine, handed
// out one blank-separated word at a time, "EOF" from the end of the file on. A macro's text is
// put in front of the rest of the current line. Both languages read their sources this way;
// they differ only in the rules below.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/line_prep.h"
#include "lang/source_position.h"
#include "lang/word_key.h"
#include "platform/dos_files.h"
#include "platform/short_string.h"

namespace lang {

struct WordReaderRules {
  Brackets brackets;
  // When the source cannot be found: "path not found" if its directory is missing too (as
  // DOS tells them apart), or "file not found" whatever is missing.
  bool tellMissingDirectory;
};

class WordReader {
 public:
  WordReader(WordReaderRules rules, std::string baseDir)
      : rules_(rules), baseDir_(std::move(baseDir)) {}

  // The next compilation reads `sourceName` (a DOS name); the file opens on the first word.
  void Start(const std::string& sourceName);
  // The next word, or "EOF" from the end of the file on, again and again. File errors throw
  // platform::RunError.
  const std::string& NextWord();
  // A word of the current line as the reader hands it out: its characters (16 of them may be
  // read from its start, whatever its length), the key and hash of its first 16, and its place.
  // Worked out for all the words of a line (or of a macro text with the rest of the line) at
  // once, where the work of one word does not wait for the one before.
  struct Word {
    WordKey key;  // of its first 16 characters
    std::uint64_t hash;
    const char* text;
    std::uint32_t size;  // whole, not cut at 16
    std::int32_t offset;
    std::int32_t expansion;
    // A word of a macro text split once: its MemoOf, where the lexer keeps what it found for
    // it; 0 for any other word.
    std::uint32_t memo;
    // Where it stands in the line as macro texts build it (the text a blank and the rest, cut
    // at 255), counted from the source line's start; only its characters' count matters there,
    // they are read where `text` points.
    long pos;
    std::string_view View() const { return std::string_view(text, size); }
    // Cut at 16 characters, as every token holds it.
    std::string_view Cut() const { return std::string_view(text, key.size); }
  };
  // The next word, or "EOF" from the end of the file on: valid until the next NextWord,
  // NextWordView, NextWordRecord, TakeWord or ExpandMacro. Its place goes to `where`.
  const Word& NextWordRecord(TokenPos& where) {
    if (!HasWord() && !NextLine()) return EndWord(where);
    return TakeWord(where);
  }
  // Whether the line being read has a word still to come, which TakeWord then hands out
  // without reading a line: a lexer's common path so makes no call that returns to it, and
  // needs no stack frame; it reads the next line (NextWordRecord) out of its way.
  bool HasWord() const { return nextWord_ < wordCount_; }
  // NextWordRecord when HasWord().
  const Word& TakeWord(TokenPos& where) {
    const Word& w = words_[nextWord_++];
    // Worked out in registers and stored whole: a place stored a field at a time and read
    // back at once as a whole stalls the processor. Stored once: the lexer that expands a
    // macro gives its name's place, the reader keeps no copy.
    TokenPos pos;
    pos.line = lineCount_;
    pos.offset = w.offset;
    pos.expansion = w.expansion;
    where = pos;
    return w;
  }
  // The same word without its copy: valid until the next NextWord, NextWordView or ExpandMacro.
  // The 16 characters from the word's start may all be read, whatever its length, so a word
  // can be loaded whole into machine words.
  // With `where`, its place goes there too (as WordPos() gives it).
  std::string_view NextWordView(TokenPos* where = nullptr) {
    const Word& w = NextWordRecord(viewPos_);
    if (where) *where = viewPos_;
    return w.View();
  }
  static constexpr std::size_t kReadableAfterWord = 16;
  // What a lexer found for a word of a macro text, kept with the text's split words so that
  // the next use of the text need not look for it again; `epoch` says for which contents of
  // the lexer's table `answer` is valid (never ~0).
  struct Memo {
    void* answer = nullptr;
    std::uint64_t epoch = ~std::uint64_t{0};
  };
  // The memo of `w` (a word just handed out), or nullptr for a word with none. Valid until the
  // next NextLine or ExpandMacro.
  Memo* MemoOf(const Word& w) { return w.memo != 0 ? &memos_[w.memo] : nullptr; }
  // The rest of the line becomes `text`, a blank and the old rest, cut at 255 characters.
  // The words of `text` are placed in `origin` (when given), used where the word NextWord or
  // NextWordView last returned stood.
  void ExpandMacro(const std::string& text, const MacroOrigin* origin = nullptr);
  // The same for the text of macro slot `slot`, which stays as it is for as long as its
  // store's `generation` does: split into words once, not at each use. Used at `use`, the
  // place NextWordRecord gave for the macro's name.
  void ExpandMacro(const std::string& text, const MacroOrigin* origin, std::uint64_t generation,
                   std::size_t slot, const TokenPos& use);

  // Where the word NextWord or NextWordView last returned starts.
  const TokenPos& WordPos() const { return viewPos_; }
  // `pos` as a place in the source (its path on disk) with the macros that led there. Only a
  // word of the line being read has its column and macros; of an older line, the line alone.
  Location Resolve(const TokenPos& pos) const;
  // The source's path on disk once opened; the DOS name before.
  const std::string& SourcePath() const { return sourcePath_; }

  // Lines read so far, blank and comment lines included.
  long LineCount() const { return lineCount_; }
  const std::string& SourceName() const { return sourceName_; }
  const std::string& BaseDir() const { return baseDir_; }

 private:
  void Open();
  // Reads lines until one has a word; false from the end of the file on.
  bool NextLine();
  // "EOF", placed after the last line; its place goes to `where`.
  const Word& EndWord(TokenPos& where);
  // A line's characters hold one word between two blanks: a blank ends a word, a word starts
  // at the start and after every blank but a last one, so two blanks make an empty word and a
  // blank at the end none. Splits line_[from, to) so, into words_ from `at` on, each placed in
  // the source line or the macro text it came from; gives the words' count.
  std::size_t IndexWords(long from, long to, std::size_t at);
  // The same for the whole of a line just read, into words_ from kFront on.
  std::size_t IndexLine(long to);
  // A macro text's words, split once: its words with their places in it, then its characters
  // with a blank after them and room to read 16 past any word, in one block.
  struct TextWords {
    const std::string* text = nullptr;
    std::uint64_t generation = 0;
    std::size_t size = 0;
    std::unique_ptr<char[]> store;
    Word* words = nullptr;
    std::size_t count = 0;
    const char* chars = nullptr;
    // Whether its last word is an empty one where the blank after it stands.
    bool trailingEmpty = false;
    // Whether it is shorter than a line and has no such word: put before the rest of a line,
    // only the line's length can cut it.
    bool plain = false;
  };
  void SplitText(const std::string& text, TextWords& into);
  // Gives the words of `t` memos of their own, not used by any other word before.
  void GiveMemos(TextWords& t);
  // Used where `use` says.
  void Expand(const TextWords& words, const MacroOrigin* origin, const TokenPos& use);
  // Expand for every text, with the rest of the line starting at `restPos`.
  [[gnu::noinline]] void ExpandAny(const TextWords& words, const MacroOrigin* origin, long restPos,
                                   const TokenPos& use);
  // The words of `text` to `to`, placed as its characters are from `begin` on in the line, in
  // macro text `expansion`.
  static void CopyTextWords(const TextWords& text, Word* to, long begin, int expansion);
  static constexpr std::size_t kLineMax = platform::kShortStringMax;
  // ExpandMacro of a slot's text not split yet, or changed since.
  [[gnu::noinline]] void ExpandNewText(const std::string& text, const MacroOrigin* origin,
                                       std::uint64_t generation, std::size_t slot,
                                       const TokenPos& use);
  // Brings the words still to come back to kFront, so that a macro text's words fit before.
  void MakeRoomBeforeNextWord();
  void CutLastWord(Word& w, long end);
  // Splits a line read (at most 255 characters, readable past its end as the file reader
  // hands lines out) whose preparation at most marks its brackets, where it is; false, having
  // split nothing of use, for a line the whole preparation changes.
  template <bool kMark>
  bool IndexRawLine(std::string_view raw);
  void AddSegment(long start, long end, int expansion);

  WordReaderRules rules_;
  std::string baseDir_;
  std::string sourceName_;
  std::unique_ptr<platform::TextFileReader> file_;
  bool opened_ = false;
  bool atEnd_ = false;
  // The line being read: its words, and where it ends (lineEnd_, a Word::pos). A line that
  // preparing leaves as it is stays where the file reader holds it; another is built in
  // prepared_. A macro text is put in front of the words still to come as its words, split
  // once, which read their characters from its own copy: nothing of the line is copied or
  // split again. Every buffer has room to read 16 characters past any word.
  static constexpr std::size_t kPrepared = kPreparedBuffer + kReadableAfterWord;
  static_assert(platform::TextFileReader::kLineSlack >= kReadableAfterWord);
  std::unique_ptr<char[]> prepared_{new char[kPrepared]()};
  // A text that fills the line by itself is built here, as a line.
  std::unique_ptr<char[]> filled_{new char[kPrepared]()};
  const char* line_ = prepared_.get();
  long lineEnd_ = 0;
  // Split macro texts by slot, and those replaced or used once, kept until the line whose
  // words may point into them is done.
  std::vector<TextWords> texts_;
  std::vector<std::unique_ptr<char[]>> retired_;
  // The memos of macro-text words; 0 stands for none. A text split again gets new ones, since
  // the words of its old text may still be read on the line; they are given out afresh once
  // too many pile up, at a line's start, when no word of an old text is left.
  std::vector<Memo> memos_ = std::vector<Memo>(1);
  static constexpr std::size_t kMemosMax = std::size_t{1} << 16;
  // The words still to come are words_[nextWord_, wordCount_); a macro text's words go in
  // front of them. A line of 255 characters holds at most 256 words (all empty but one).
  static constexpr std::size_t kMaxWords = platform::kShortStringMax + 1;
  static constexpr std::size_t kFront = kMaxWords;
  Word words_[kFront + kMaxWords];
  std::size_t wordCount_ = 0;
  std::size_t nextWord_ = 0;
  Word endWord_{};
  std::string word_;
  long lineCount_ = 0;

  // Positions: where the prepared line's first character is (or would be) in line_, and the
  // macro texts still in line_, innermost (first) last.
  struct Expansion {
    const MacroOrigin* origin;
    TokenPos use;  // where the macro's name stood
    // Field by field, as the place was stored: copied whole, its wider loads would wait.
    static Expansion Of(const MacroOrigin* origin, const TokenPos& at) {
      Expansion e;
      e.origin = origin;
      e.use.line = at.line;
      e.use.offset = at.offset;
      e.use.expansion = at.expansion;
      return e;
    }
  };
  struct Segment {
    long start;  // in line_, where the text begins
    long end;    // one past its last character
    int expansion;
  };
  // A line's segments and expansions, pushed a few at a time per macro use: held where a push
  // is a store and a count, without the empty value a vector builds first.
  template <typename T>
  class Stack {
   public:
    void push_back(const T& v) {
      if (size_ == capacity_) [[unlikely]]
        Grow();
      data_[size_++] = v;
    }
    // push_back where HasRoom() said so: no call to grow in the caller's path.
    void PushIntoRoom(const T& v) { data_[size_++] = v; }
    bool HasRoom() const { return size_ != capacity_; }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    T& back() { return data_[size_ - 1]; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + size_; }
    // Drops what stands from `from` on.
    void EraseFrom(T* from) { size_ = static_cast<std::size_t>(from - data_.get()); }

   private:
    [[gnu::noinline]] void Grow() {
      const std::size_t capacity = capacity_ == 0 ? 16 : 2 * capacity_;
      std::unique_ptr<T[]> data(new T[capacity]);
      std::copy(data_.get(), data_.get() + size_, data.get());
      data_ = std::move(data);
      capacity_ = capacity;
    }
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };
  int ColumnOf(const TokenPos& pos) const;
  int OlderColumn(const TokenPos& pos) const;
  mutable const std::string* cachedFile_ = nullptr;
  mutable long cachedLine_ = 0;
  mutable std::optional<std::string> cachedText_;
  std::string sourcePath_;
  // The current raw line, where the file reader holds it; its own copy once the file is done.
  std::string_view rawLine_;
  std::string lastRawLine_;
  long sourceStart_ = 0;
  Stack<Segment> segments_;
  Stack<Expansion> expansions_;  // of the current line only
  // Where the word NextWord or NextWordView last returned stands.
  TokenPos viewPos_;
};

inline void WordReader::CopyTextWords(const TextWords& text, Word* to, long begin, int expansion) {
  // Whole records, then their places: the text's records were written long before, so their
  // wide loads wait for nothing. A record at a time, copied in line: a text is a few words,
  // where the library's copy costs its call.
  // The count read once: the stores could be to it as far as the compiler knows.
  const Word* from = text.words;
  for (Word* const end = to + text.count; to != end; ++to, ++from) {
    std::memcpy(static_cast<void*>(to), from, sizeof(Word));
    to->pos += begin;
    to->expansion = expansion;
  }
}

// In line where a text's words are put in: the common path is short.
[[gnu::always_inline]] inline void WordReader::Expand(const TextWords& text,
                                                      const MacroOrigin* origin,
                                                      const TokenPos& at) {
  // The rest of the line becomes the text, a blank and the old rest, cut at 255 characters.
  const long size = static_cast<long>(text.size);
  const std::size_t count = text.count;
  const long restPos = nextWord_ < wordCount_ ? words_[nextWord_].pos : lineEnd_;
  // Most texts are plain and fit before the rest of the line, whose end stays where it is:
  // that path alone, without the frame the others need. It makes no call, so where its
  // stacks would have to grow the others' path does it.
  if (!text.plain || size + 1 + (lineEnd_ - restPos) > static_cast<long>(kLineMax) ||
      nextWord_ < count || !expansions_.HasRoom() || !segments_.HasRoom()) [[unlikely]]
    return ExpandAny(text, origin, restPos, at);
  expansions_.PushIntoRoom(Expansion::Of(origin, at));
  const int expansion = static_cast<int>(expansions_.size()) - 1;
  // Every text still here starts before the line's end: only those read through go (see
  // ExpandAny).
  while (!segments_.empty() && segments_.back().end <= restPos) segments_.pop_back();
  const long begin = restPos - size - 1;
  segments_.PushIntoRoom(Segment{begin, begin + size, expansion});
  nextWord_ -= count;
  CopyTextWords(text, words_ + nextWord_, begin, expansion);
}

// In the lexer's code: a text split before is put in without a call, so the lexer's path
// that expands a macro need not keep a frame for it.
inline void WordReader::ExpandMacro(const std::string& text, const MacroOrigin* origin,
                                    std::uint64_t generation, std::size_t slot,
                                    const TokenPos& use) {
  // A text split before: straight on, without the frame the splitting needs.
  if (slot < texts_.size()) {
    const TextWords& t = texts_[slot];
    if (t.text == &text && t.generation == generation) return Expand(t, origin, use);
  }
  ExpandNewText(text, origin, generation, slot, use);
}

}  // namespace lang
