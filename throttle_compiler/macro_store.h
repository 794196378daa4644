#pragma once
// The throttle macro store: 401 slots of NAME=TEXT filled in order by the macro files that
// MDEF statements name, never emptied during a compilation.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lang/diagnostics.h"

namespace throttle {

class MacroStore {
 public:
  static constexpr int kLastSlot = 400;
  static constexpr std::size_t kNameMax = 16;
  static constexpr std::size_t kTextMax = 80;

  struct Slot {
    std::string name;
    std::string text;
  };

  MacroStore() { ClearMacroStore(); }

  void ClearMacroStore();

  // One line of a macro file, already normalised. Lines without "=", or ending in it, are
  // ignored; errors go to `reporter`.
  void DefineMacro(const std::string& line, lang::ErrorReporter& reporter);

  // The text of the first slot up to MacroTop whose name equals the word, or nullptr.
  const std::string* FindMacro(std::string_view word) const;

  int MacroCursor() const { return cursor_; }
  int MacroTop() const { return top_; }
  const Slot& At(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }

 private:
  void SetName(int slot, std::string name);

  std::array<Slot, kLastSlot + 1> slots_;
  int cursor_ = 0;
  int top_ = 0;
  // The lowest slot holding each name, so a lookup does not walk 401 slots for every word.
  std::unordered_map<std::string, int> firstSlot_;
};

// Reads `name` + ".MDF" (upper-cased, trimmed, in the directory of `sourceName`) into the store,
// line by line until its end or an error. Does nothing when an error is already recorded.
// File errors throw platform::RunError.
void ReadMacroFile(const std::string& name, const std::string& sourceName,
                   const std::string& baseDir, MacroStore& store,
                   lang::ErrorReporter& reporter);

// The directory part of a DOS source name, separator kept ("C:\GAMES\" of "C:\GAMES\MAIN.ADV").
std::string SourceDirectory(const std::string& sourceName);

}  // namespace throttle
