#pragma once
// The stick language compiler as the stick tool drives it. One object holds every table of one
// compilation, so a process can run any number of them.
//
// Public surface used by the run flow and the compile-only command line; the implementation
// keeps its lexer, macro store, block table and image state behind it.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "config/tool_config.h"
#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/statement_record.h"
#include "lang/token_reference.h"
#include "stick_compiler/token.h"

namespace stick_compiler {

class StickCompiler {
 public:
  // `reporter`: the stick tool's ReportError (first error kept); `keys`: the key-pending checks
  // (end of statement, modifier folding); `stickConfig`: the stick side's settings, which USE
  // overrides and the image builder reads; `baseDir`: where relative DOS names are found.
  StickCompiler(lang::ErrorReporter& reporter, lang::KeyPending keys,
                config::ToolConfig& stickConfig, std::string baseDir = ".");
  ~StickCompiler();
  StickCompiler(const StickCompiler&) = delete;
  StickCompiler& operator=(const StickCompiler&) = delete;

  // Start-up state of every table (ByteEstimate 122, Rate 1, flags clear, image zeroed).
  void InitCompiler();
  void ClearMacroStore();
  // Tests: the tokens of FetchNext come from the lexer `make` gives (a plain reading of the
  // source to hold this compiler's own lexer to).
  void UseReferenceLexer(lang::ReferenceLexerFactory<Token> make);
  // The statement loop over the source `sourceName` (upper-cased DOS name; found without regard
  // to case; macro files come from its directory). File errors throw platform::RunError.
  void FetchNext(const std::string& sourceName);
  // Told after each statement of FetchNext with the estimate before and after it.
  void SetStatementObserver(lang::StatementObserver observer);
  // Lays out the image after a compile without error.
  void BuildStickImage();

  // Read by the run flow.
  bool HbxThrottle = false;
  bool ZrkThrottle = false;
  bool ThrottleDigital = false;
  int ByteEstimate() const;
  int FillIndex() const;
  // StickImage bytes 0 .. FillIndex - 1.
  std::span<const std::uint8_t> Image() const;
  long LineCount() const;
  // The lines and token positions the reporter reads while compiling.
  const lang::PositionSource& Positions() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace stick_compiler
