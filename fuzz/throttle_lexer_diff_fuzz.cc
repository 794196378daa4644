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

std::string Describe(const throttle_compiler::ThrottleToken& t, const lang::Location& where) {
  std::string s = "[" + t.TokenGroup.Str() + "] id " + std::to_string(t.TokenID) + " num " +
                  std::to_string(t.TokenNumVal) + " code " + std::to_string(t.TokenCharCode) +
                  " char " + std::to_string(t.TokenIsChar) + " isnum " +
                  std::to_string(t.TokenIsNum) + " shf " + std::to_string(t.TokenShift) + " ctl " +
                  std::to_string(t.TokenCtl) + " alt " + std::to_string(t.TokenAlt) + " pos " +
                  std::to_string(t.Pos.line) + "/" + std::to_string(t.Pos.offset) + "/" +
                  std::to_string(t.Pos.expansion) + " at " + std::to_string(where.at.line) + ":" +
                  std::to_string(where.at.column);
  for (const auto& n : where.notes)
    s += " | " + n.text + " " + std::to_string(n.place.line) + ":" + std::to_string(n.place.column);
  return s;
}

const lang::Location kNoPlace;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fuzz::CarvedInput in = fuzz::Carve(bytes);
  auto& dir = fuzz::ScratchDir::ForProcess();
  dir.Clear();
  dir.Write("FUZZ.ADV", in.source);
  for (const auto& m : in.macros) dir.Write(m.baseName + ".MDF", m.text);
  // The last byte chooses whether a key is waiting, and how often a token is put back.
  const unsigned choice = size ? static_cast<unsigned char>(bytes.back()) : 0;
  const bool keys = choice % 7 == 0;
  const unsigned putBackEvery = 2 + choice % 5;
  try {
    Reading fast(dir.path(), in, false, keys), plain(dir.path(), in, true, keys);
    // A macro naming itself makes a chain of notes as long as the tokens read on its line: places
    // are compared for the first tokens, so an input costs at most a few million notes.
    for (unsigned n = 0; n < 4000; ++n) {
      const bool placed = n < 500;
      if (n % putBackEvery == 1) {
        fast.lexer.PutTokenBack();
        plain.lexer.PutTokenBack();
      }
      fast.lexer.GetNextToken();
      plain.lexer.GetNextToken();
      const std::string a = Describe(fast.lexer.Current(), placed ? fast.lexer.Where() : kNoPlace);
      const std::string b =
          Describe(plain.lexer.Current(), placed ? plain.lexer.Where() : kNoPlace);
      FUZZ_CHECK(a == b, "token " + std::to_string(n) + ":\n  own   " + a + "\n  plain " + b);
      FUZZ_CHECK(fast.reporter.Text() == plain.reporter.Text(),
                 "reports: " + fast.reporter.Text() + " / " + plain.reporter.Text());
      FUZZ_CHECK(fast.lexer.LineCount() == plain.lexer.LineCount(), "line counts");
      if (fast.lexer.Current().Is(throttle_compiler::kw::kEOF) &&
          fast.lexer.Current().Pos.offset < 0)
        break;
    }
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(e.Code() < platform::kInternalError, "run-time error " + std::to_string(e.Code()));
  }
  return 0;
}
