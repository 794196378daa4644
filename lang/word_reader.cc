#include "lang/word_reader.h"

#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"

namespace lang {
namespace {

[[noreturn]] void ThrowNotFound(const std::string& dosName, const std::string& base,
                                bool tellMissingDirectory) {
  if (tellMissingDirectory) {
    const auto sep = dosName.find_last_of("\\/");
    if (sep != std::string::npos && sep > 0 &&
        !platform::FindDosPath(dosName.substr(0, sep), base)) {
      throw platform::RunError(platform::kPathNotFound, "open " + dosName, dosName);
    }
  }
  throw platform::RunError(platform::kFileNotFound, "open " + dosName, dosName);
}

}  // namespace

void WordReader::Start(const std::string& sourceName) {
  sourceName_ = sourceName;
  file_.reset();
  opened_ = false;
  atEnd_ = false;
  rest_.clear();
  restPos_ = 0;
  word_.clear();
  lineCount_ = 0;
}

void WordReader::Open() {
  opened_ = true;
  const auto path = platform::FindDosPath(sourceName_, baseDir_);
  if (!path) ThrowNotFound(sourceName_, baseDir_, rules_.tellMissingDirectory);
  file_ = std::make_unique<platform::TextFileReader>(*path);
}

const std::string& WordReader::NextWord() {
  if (!opened_) Open();
  while (restPos_ >= rest_.size() && !atEnd_) {
    // No file after a failed open: whoever goes on reading past that error gets the end.
    if (!file_ || !file_->ReadLine(line_)) {
      atEnd_ = true;
      word_ = "EOF";
      if (file_) file_->Close();
      file_.reset();
    } else {
      rest_ = NormaliseLine(line_, rules_.brackets);
      restPos_ = 0;
      ++lineCount_;
    }
  }
  if (atEnd_) return word_;
  const auto blank = rest_.find(' ', restPos_);
  if (blank == std::string::npos) {
    word_.assign(rest_, restPos_);
    restPos_ = rest_.size();
  } else {
    word_.assign(rest_, restPos_, blank - restPos_);
    restPos_ = blank + 1;
  }
  return word_;
}

void WordReader::ExpandMacro(const std::string& text) {
  std::string joined;
  joined.reserve(text.size() + 1 + rest_.size() - restPos_);
  joined.append(text).append(" ").append(rest_, restPos_);
  rest_ = platform::Short(std::move(joined));
  restPos_ = 0;
}

}  // namespace lang
