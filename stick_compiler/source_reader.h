#pragma once
// The words of a source file, line by line, each line prepared the stick way (comments out,
// single blanks, brackets as words of their own). A macro's text is put in front of the rest
// of the current line.
#include <memory>
#include <string>

#include "platform/dos_files.h"

namespace stick_compiler {

class SourceReader {
 public:
  explicit SourceReader(std::string baseDir) : baseDir_(std::move(baseDir)) {}

  // The next compilation reads `sourceName` (a DOS name); the file opens on the first word.
  void Start(const std::string& sourceName);
  // The next word, or "EOF" from the end of the file on, again and again. File errors throw
  // platform::RunError.
  const std::string& NextWord();
  // The rest of the line becomes `text`, a blank and the old rest, cut at 255 characters.
  void ExpandMacro(const std::string& text);

  long LineCount() const { return lineCount_; }
  const std::string& SourceName() const { return sourceName_; }
  const std::string& BaseDir() const { return baseDir_; }

 private:
  void Open();

  std::string baseDir_;
  std::string sourceName_;
  std::unique_ptr<platform::TextFileReader> file_;
  bool opened_ = false;
  bool atEnd_ = false;
  std::string rest_;
  std::size_t restPos_ = 0;
  std::string line_;
  std::string word_;
  long lineCount_ = 0;
};

}  // namespace stick_compiler
