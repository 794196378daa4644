#pragma once
// The throttle statements: GAME, BTN/RKR, THR, MDEF and EOF, read one after another until the
// end of the source, an error, or a key pressed on the keyboard.
#include <functional>
#include <string>

#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "throttle_compiler/compile_tables.h"
#include "throttle_compiler/key_sequence.h"
#include "throttle_compiler/lexer.h"
#include "throttle_compiler/macro_store.h"
#include "throttle_compiler/run_state.h"

namespace throttle_compiler {

class StatementCompiler {
 public:
  StatementCompiler(ThrottleLexer& lexer, KeySequenceCompiler& keySequences, ThrottleTables& tables,
                    RunState& run, MacroStore& macros, lang::ErrorReporter& reporter,
                    lang::KeyPending keys, std::string baseDir)
      : lexer_(lexer),
        seq_(keySequences),
        tables_(tables),
        run_(run),
        macros_(macros),
        reporter_(reporter),
        keys_(keys),
        baseDir_(std::move(baseDir)) {}

  // The statement loop over the lexer's source. Does not complete the MT row.
  void CompileStatements();
  void EndControlRow();

  // Called after each statement with the line its keyword stood on.
  std::function<void(long line, bool end)> onStatement;

 private:
  void GameStatement(ThrottleLexer& lexer, RunState& run);
  void ButtonStatement();
  void ThrStatement();
  void MdefStatement();
  void GeneralDefinition();
  void DefinitionPart();
  void UpDownDefinition();
  // Reads a THR step count; false (reported) when it is no number or above 255.
  bool ReadStepCount(const char* notNumber, const char* tooLarge, int& count);
  // Out of the statements' way: the message's string is built only when one is reported.
  [[gnu::cold, gnu::noinline]] void Report(const char* message);
  [[gnu::cold, gnu::noinline]] void ReportAboutWord(const char* message);

  ThrottleLexer& lexer_;
  KeySequenceCompiler& seq_;
  ThrottleTables& tables_;
  RunState& run_;
  MacroStore& macros_;
  lang::ErrorReporter& reporter_;
  lang::KeyPending keys_;
  std::string baseDir_;
};

}  // namespace throttle_compiler
