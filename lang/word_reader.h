#pragma once
// The words of a source file: read line by line, each line prepared by NormaliseLine, handed
// out one blank-separated word at a time, "EOF" from the end of the file on. A macro's text is
// put in front of the rest of the current line. Both languages read their sources this way;
// they differ only in the rules below.
#include <memory>
#include <string>

#include "lang/line_prep.h"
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
  // The rest of the line becomes `text`, a blank and the old rest, cut at 255 characters.
  void ExpandMacro(const std::string& text);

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
  std::string line_;
  std::string word_;
  long lineCount_ = 0;
};

}  // namespace lang
