#pragma once
// The words of a source file: read line by line, each line prepared by NormaliseLine, handed
// out one blank-separated word at a time, "EOF" from the end of the file on. A macro's text is
// put in front of the rest of the current line. Both languages read their sources this way;
// they differ only in the rules below.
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
#include "platform/dos_files.h"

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
  // The same word without its copy: valid until the next NextWord, NextWordView or ExpandMacro.
  // The 16 characters from the word's start may all be read, whatever its length, so a word
  // can be loaded whole into machine words.
  // With `where`, its place goes there too (as WordPos() would give it).
  std::string_view NextWordView(TokenPos* where = nullptr) {
    if (restPos_ >= restSize_ && !NextLine()) {
      const std::string_view end = EndWord();
      if (where) *where = wordPos_;
      return end;
    }
    const long at = static_cast<long>(restPos_);
    // Worked out in registers and stored whole: a place stored a field at a time and read
    // back at once as a whole stalls the processor.
    const Place place = segments_.empty() ? Place{at - sourceStart_, -1} : PlaceInMacroText(at);
    TokenPos pos;
    pos.line = lineCount_;
    pos.offset = place.offset;
    pos.expansion = static_cast<int>(place.expansion);
    wordPos_ = pos;
    if (where) *where = pos;
    // Eight characters at a time, until one of them is a blank: the buffer has room past the
    // line, and a blank found there is past its end.
    const char* const from = rest_ + restPos_;
    const char* const end = rest_ + restSize_;
    const char* p = from;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    for (;;) {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      if constexpr (std::endian::native != std::endian::little) v = ByteSwap(v);
      const std::uint64_t x = v ^ (kOnes * ' ');
      const std::uint64_t blanks = (x - kOnes) & ~x & kHighs;
      if (blanks != 0) {
        p += std::countr_zero(blanks) / 8;
        break;
      }
      p += 8;
      if (p >= end) break;
    }
    if (p > end) p = end;
    restPos_ = p < end ? static_cast<std::size_t>(p - rest_) + 1 : restSize_;
    return std::string_view(from, static_cast<std::size_t>(p - from));
  }
  static constexpr std::size_t kReadableAfterWord = 16;
  // The rest of the line becomes `text`, a blank and the old rest, cut at 255 characters.
  // The words of `text` are placed in `origin` (when given), used where the last word stood.
  void ExpandMacro(const std::string& text, const MacroOrigin* origin = nullptr);

  // Where the word NextWord last returned starts.
  const TokenPos& WordPos() const { return wordPos_; }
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
  // "EOF", placed after the last line.
  std::string_view EndWord();
  // The place of a word at `at` while macro texts are in front of the line.
  struct Place {
    long offset;
    long expansion;
  };
  Place PlaceInMacroText(long at);
  static constexpr std::uint64_t ByteSwap(std::uint64_t v) {
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r = r << 8 | ((v >> (8 * i)) & 0xFF);
    return r;
  }

  WordReaderRules rules_;
  std::string baseDir_;
  std::string sourceName_;
  std::unique_ptr<platform::TextFileReader> file_;
  bool opened_ = false;
  bool atEnd_ = false;
  // The current line as prepared, with macro texts put in front, read from restPos_ on; and
  // where ExpandMacro builds the next one. Each buffer holds a line as it is built and room to
  // read 16 characters past any word.
  // A line that preparing leaves as it is stays where the file reader holds it, which has the
  // same room after it.
  static constexpr std::size_t kBuffer = kPreparedBuffer + kReadableAfterWord;
  static_assert(platform::TextFileReader::kLineSlack >= kReadableAfterWord);
  std::unique_ptr<char[]> buffers_{new char[2 * kBuffer]()};
  const char* rest_ = buffers_.get();
  std::size_t restSize_ = 0;
  std::size_t restPos_ = 0;
  std::string word_;
  long lineCount_ = 0;

  // Positions: the current raw line, where its prepared text starts in rest_ (it moves as
  // macro texts are put in front), and the macro texts still in rest_, innermost last.
  struct Expansion {
    const MacroOrigin* origin;
    TokenPos use;  // where the macro's name stood
  };
  struct Segment {
    long start;  // in rest_, where the text begins (negative once partly read and shifted)
    long end;    // one past its last character
    int expansion;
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
  std::vector<Segment> segments_;
  std::vector<Expansion> expansions_;  // of the current line only
  TokenPos wordPos_;
};

}  // namespace lang
