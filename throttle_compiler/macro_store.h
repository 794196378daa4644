#pragma once
// The throttle macro store: the shared store with the throttle's rules (401 slots, any name
// found in the keyword table text reserved, 10 000 expansions on a line reported).
#include <string>

#include "lang/diagnostics.h"
#include "lang/macro_store.h"

namespace throttle_compiler {

extern const lang::MacroRules kThrottleMacros;

class MacroStore : public lang::MacroStore {
 public:
  static constexpr int kLastSlot = 400;
  static constexpr std::size_t kNameMax = 16;
  static constexpr std::size_t kTextMax = 80;

  MacroStore();
};

// Reads `name` + ".MDF" (upper-cased, trimmed, in the directory of `sourceName`) into the store,
// line by line until its end or an error. Does nothing when an error is already recorded.
// File errors throw platform::RunError.
void ReadMacroFile(const std::string& name, const std::string& sourceName,
                   const std::string& baseDir, MacroStore& store, lang::ErrorReporter& reporter);

// The directory part of a DOS source name, separator kept ("C:\GAMES\" of "C:\GAMES\MAIN.ADV").
std::string SourceDirectory(const std::string& sourceName);

}  // namespace throttle_compiler
