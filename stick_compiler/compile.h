#pragma once
// The one way into the stick compiler: a source in, an image (or the language's diagnostic)
// out. The run flow, --compile, the fuzz target, the benchmark and the tests all come through
// here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/tool_config.h"
#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/statement_record.h"
#include "lang/token_reference.h"
#include "stick_compiler/token.h"

namespace stick_compiler {

struct CompileInput {
  // Upper-cased DOS name, found without regard to case; macro files come from its directory.
  std::string sourceName;
  // Where relative DOS names are found.
  std::string baseDir = ".";
  // The stick side's settings as CV.CFG gave them; USE changes them, the image builder reads
  // them. Null: the defaults.
  config::ToolConfig* config = nullptr;
  // CV.CFG's throttle type was HBX.
  bool hbxThrottle = false;
  // What the stick said at the download prompt; unknown in a compile-only run. A program for
  // the HBX throttle needs a stick that said it supports it.
  std::optional<bool> stickSupportsHbx;
  lang::KeyPending keyPending = lang::NoKeyPending;
  // Told after each statement, and once more for what the image builder adds, so that the
  // last estimateAfter is the figure of the summary line. Empty: nobody listens.
  lang::StatementObserver onStatement;
  // Tests: a plain lexer to read the source with instead of the compiler's own.
  lang::ReferenceLexerFactory<Token> referenceLexer;
};

struct CompileResult {
  // StickImage bytes 0 .. FillIndex - 1; empty when an error was reported.
  std::vector<std::uint8_t> image;
  // The start-up values stand until a compile changes them.
  int fillIndex = 0;
  int byteEstimate = 122;
  long lineCount = 0;
  bool hbxThrottle = false;
  bool zrkThrottle = false;
  bool throttleDigital = false;

  bool HasImage() const { return !image.empty(); }
  // "JET1.K7R Used 310 of 1024 Available Bytes"
  std::string SummaryLine(const std::string& sourceName) const;
};

// Errors go to `reporter`, with the line the lexer reached. A file error passes through as
// platform::RunError while `reporter` is still compiling and remembers that line, so the
// caller's handler records its text as the language would.
CompileResult Compile(const CompileInput& input, lang::ErrorReporter& reporter);

}  // namespace stick_compiler
