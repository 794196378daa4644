#pragma once
// The words of a source file: read line by line, each line prepared by NormaliseLine, handed
// out one blank-separated word at a time, "EOF" from the end of the file on. A macro's text is
// put in front of the rest of the current line. Both languages read their sources this way;
// they differ only in the rules below.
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
  std::string_view NextWordView();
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

  WordReaderRules rules_;
  std::string baseDir_;
  std::string sourceName_;
  std::unique_ptr<platform::TextFileReader> file_;
  bool opened_ = false;
  bool atEnd_ = false;
  std::string rest_;  // the rest of the current line, from restPos_ on
  std::size_t restPos_ = 0;
  std::string joined_;  // where ExpandMacro builds the new rest_
  std::string line_;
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
  std::string rawLine_;
  long sourceStart_ = 0;
  std::vector<Segment> segments_;
  std::vector<Expansion> expansions_;  // of the current line only
  TokenPos wordPos_;
};

}  // namespace lang
