#pragma once
// The stick source's words: lines prepared the stick way (brackets as words of their own), and
// a missing directory told apart from a missing file, as DOS does.
#include <string>

#include "lang/word_reader.h"

namespace stick_compiler {

inline constexpr lang::WordReaderRules kStickWords{lang::Brackets::Mark, true};

class SourceReader : public lang::WordReader {
 public:
  explicit SourceReader(std::string baseDir) : WordReader(kStickWords, std::move(baseDir)) {}
};

}  // namespace stick_compiler
