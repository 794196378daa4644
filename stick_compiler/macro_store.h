#pragma once
// Macros from ".M7R" files: NAME=TEXT per line, 601 slots, the earlier definition of a name
// being the one found.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang/diagnostics.h"
#include "stick_compiler/keywords.h"

namespace stick_compiler {

class MacroStore {
 public:
  static constexpr int kSlots = 601;
  static constexpr std::size_t kNameMax = 16;
  static constexpr std::size_t kTextMax = 80;

  MacroStore(const KeywordIndex& keywords, lang::ErrorReporter& reporter,
             std::string baseDir);

  void ClearMacroStore();
  // `word` is the word after MDEF; the file is word + ".M7R" in the source's directory.
  void ReadMacroFile(const std::string& word, const std::string& sourceName);
  // One line of a macro file, already prepared by NormaliseLine.
  void DefineMacro(const std::string& line);
  // The macro's text, or nullptr when the word names no macro.
  const std::string* FindMacro(const std::string& word) const;

  int MacroCursor() const { return cursor_; }
  int MacroTop() const { return top_; }

 private:
  struct Slot {
    std::string name;
    std::string text;
  };

  const KeywordIndex& keywords_;
  lang::ErrorReporter& reporter_;
  std::string baseDir_;
  std::vector<Slot> slots_;
  // Name -> the lowest slot holding it, so a lookup is one probe instead of a scan.
  std::unordered_map<std::string, int> firstSlot_;
  int cursor_ = 0;
  int top_ = 0;
};

}  // namespace stick_compiler
