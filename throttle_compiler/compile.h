#pragma once
// The one way into the throttle compiler: a source in, an image (or the language's diagnostic)
// out. The run flow, --compile, the fuzz target, the benchmark and the tests all come through
// here.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "formats/throttle_layout.h"
#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/statement_record.h"
#include "lang/token_reference.h"
#include "throttle_compiler/lexer.h"

namespace throttle_compiler {

struct CompileInput {
  // Upper-cased DOS name, found without regard to case; macro files come from its directory.
  std::string sourceName;
  // Where relative DOS names are found.
  std::string baseDir = ".";
  // The last image index the throttle's memory allows (124 or 252).
  int throttleImageLast = formats::kThrottleImageLast128;
  lang::KeyPending keyPending = lang::NoKeyPending;
  // Told after each statement, and once more for the MT row and the image layout after the
  // last one, whose estimateAfter is the image's size (FillIndex). Empty: nobody listens.
  lang::StatementObserver onStatement;
  // Tests: a plain lexer to read the source with instead of the compiler's own.
  lang::ReferenceLexerFactory<ThrottleToken> referenceLexer;
};

struct CompileResult {
  // The whole buffer; bytes 0 .. throttleImageLast are what a download sends after the start
  // byte. Zero when an error was reported.
  std::array<std::uint8_t, 253> image{};
  bool hasImage = false;
  int throttleImageLast = formats::kThrottleImageLast128;
  // The start-up values stand until a compile changes them.
  int fillIndex = 0;
  int gameType = 0;
  bool hatUsed = false;
  long lineCount = 0;
  // The running size estimate and the line at which it first passed the memory (0: never).
  int byteEstimate = 26;
  long overflowLine = 0;

  std::span<const std::uint8_t> Sent() const {
    return std::span<const std::uint8_t>(image).first(
        static_cast<std::size_t>(throttleImageLast + 1));
  }
  // "JET1.ADV Used 97 of 128 Available Bytes"
  std::string SummaryLine(const std::string& sourceName) const;
};

// Errors go to `reporter` (every report replaces the text), with the line the lexer reached.
// A file error passes through as platform::RunError while `reporter` is still compiling and
// remembers that line, so the caller's handler records its text as the language would.
CompileResult Compile(const CompileInput& input, lang::ErrorReporter& reporter);

}  // namespace throttle_compiler
