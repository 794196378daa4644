#pragma once
// The throttle language compiler as the throttle tool drives it. One object holds every table
// of one compilation.
//
// Public surface used by the run flow and the compile-only command line; the implementation
// keeps its lexer, macro store, item table, key tables and image state behind it.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "lang/diagnostics.h"
#include "formats/throttle_layout.h"
#include "lang/key_pending.h"
#include "lang/statement_record.h"
#include "throttle_compiler/lexer.h"

namespace throttle_compiler {

class ThrottleCompiler {
 public:
  // `reporter`: the throttle tool's ReportError (every report replaces the text); `keys`: the
  // key-pending check at the end of a statement; `baseDir`: where relative DOS names are found.
  ThrottleCompiler(lang::ErrorReporter& reporter, lang::KeyPending keys, std::string baseDir = ".");
  ~ThrottleCompiler();
  ThrottleCompiler(const ThrottleCompiler&) = delete;
  ThrottleCompiler& operator=(const ThrottleCompiler&) = delete;

  // Start-up state: tables cleared, image zeroed, ThrottleImageLast 124, ThrottleSizeOpen.
  void Init();
  void ClearMacroStore();
  // Tests: the tokens of CompileThrottleSource come from the lexer `make` gives (a plain
  // reading of the source to hold this compiler's own lexer to).
  void UseReferenceLexer(lang::ReferenceLexerFactory<ThrottleToken> make);
  // The statement loop over `sourceName` (upper-cased DOS name, found without regard to case;
  // macro files from its directory), then CompleteMtRow when no error was reported.
  void CompileThrottleSource(const std::string& sourceName);
  void BuildThrottleImage();
  // Told after each statement of CompileThrottleSource with the estimate before and after it.
  void SetStatementObserver(lang::StatementObserver observer);

  // The memory size the first download answer fixes (shared with the throttle-side helpers).
  formats::ThrottleSize size;
  int ThrottleImageLast() const { return size.ThrottleImageLast; }

  // Read by the run flow and the result screens.
  std::span<const std::uint8_t, 253> ThrottleImage() const;
  int FillIndex() const;
  int GameType() const;
  bool HatUsed() const;
  long LineCount() const;
  // The lines and token positions the reporter reads while compiling.
  const lang::PositionSource& Positions() const;
  // The running size estimate and the line at which it first passed the memory (0: never).
  int ByteEstimate() const;
  long OverflowLine() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace throttle_compiler
