// The throttle lexer against the plain one on arbitrary text: a source and up to two macro
// files carved from one input, the macro files loaded first, then both lexers read the source
// token by token, with tokens put back now and then as the statement compilers do.
//
// Invariant: every token is the same in every field (text, keyword, number, key, flags, place)
// and resolves to the same place and macro notes, and the reporters agree after each token.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/carve.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/lexer_diff.h"
#include "fuzz/scratch_dir.h"
#include "lang/diagnostics.h"
#include "platform/run_error.h"
#include "throttle_compiler/keywords.h"
#include "throttle_compiler/lexer.h"
#include "throttle_compiler/macro_store.h"
#include "throttle_compiler/plain_lexer.h"

namespace {

struct Reading {
  Reading(const std::string& dir, const fuzz::CarvedInput& in, bool plain, bool keys)
      : lexer(
            reporter, [keys] { return keys; }, macros, dir) {
    reporter.BeginCompile(lexer);
    for (const auto& m : in.macros)
      throttle_compiler::ReadMacroFile(m.baseName, "FUZZ.ADV", dir, macros, reporter);
    reporter.ClearErrorFlag();
    if (plain) lexer.UseReference(throttle_compiler::PlainLexer::Factory());
    lexer.SetSource("FUZZ.ADV");
  }
  ~Reading() { reporter.Detach(lexer); }
  lang::ErrorReporter reporter{lang::ErrorReporter::Keep::Last};
  throttle_compiler::MacroStore macros;
  throttle_compiler::ThrottleLexer lexer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fuzz::CarvedInput in = fuzz::Carve(bytes);
  auto& dir = fuzz::ScratchDir::ForProcess();
  dir.Clear();
  dir.Write("FUZZ.ADV", in.source);
  for (const auto& m : in.macros) dir.Write(m.baseName + ".MDF", m.text);
  const fuzz::LexerDiffChoice choice = fuzz::ChoiceOf(bytes);
  try {
    Reading fast(dir.path(), in, false, choice.keyWaiting),
        plain(dir.path(), in, true, choice.keyWaiting);
    fuzz::CompareReadings(fast, plain, choice, throttle_compiler::kw::kEOF);
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(e.Code() < platform::kInternalError, "run-time error " + std::to_string(e.Code()));
  }
  return 0;
}
