#pragma once
// Macros from ".M7R" files: the shared store with the stick's rules (601 slots, names that are
// keywords or configuration value words reserved, 100 000 expansions on a line at most).
#include <string>

#include "lang/diagnostics.h"
#include "lang/macro_store.h"
#include "stick_compiler/keywords.h"

namespace stick_compiler {

extern const lang::MacroRules kStickMacros;

class MacroStore : public lang::MacroStore {
 public:
  static constexpr int kSlots = 601;
  static constexpr std::size_t kNameMax = 16;
  static constexpr std::size_t kTextMax = 80;

  MacroStore(const KeywordIndex& keywords, lang::ErrorReporter& reporter, std::string baseDir);

  // `word` is the word after MDEF; the file is word + ".M7R" in the source's directory.
  void ReadMacroFile(const std::string& word, const std::string& sourceName) {
    lang::MacroStore::ReadMacroFile(word, sourceName, baseDir_, reporter_);
  }
  // One line of a macro file, already prepared by NormaliseLine.
  void DefineMacro(const std::string& line) { lang::MacroStore::DefineMacro(line, reporter_); }

 private:
  lang::ErrorReporter& reporter_;
  std::string baseDir_;
};

}  // namespace stick_compiler
