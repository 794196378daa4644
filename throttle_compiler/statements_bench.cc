// The statement compilers' own cost, apart from the lexer's: a source's tokens are read once
// with the lexer, then handed out again from memory through the lexer's reference hook, once to
// the whole compile and once to a loop that only takes them. The difference of the two is what
// the statements, key strings and image cost; ns_per_statement prints it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/token_reference.h"
#include "throttle_compiler/compile.h"
#include "throttle_compiler/keywords.h"
#include "throttle_compiler/lexer.h"
#include "throttle_compiler/macro_store.h"

namespace {

using throttle_compiler::ThrottleToken;
namespace kw = throttle_compiler::kw;

// GAME statements (the one a program may repeat) with every rate, then every control once with
// press and release strings, toggles and up/middle/down parts, the throttle and MT.
std::string Source(std::size_t bytes) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) {
    s += "GAME " + std::to_string(1 + i % 2) + " " + std::to_string(20 + i % 170) + "\r\n";
  }
  s += "GAME 1 60\r\nTHR 4 4 a b c d e f\r\nBTN MT SHF a b /R CTL c\r\nBTN HM SHF a b\r\n"
       "BTN HU /T a b /R c /T d\r\nBTN HR /U a /M b /D c\r\nBTN UP x\r\nBTN DN /P y /R z\r\n"
       "RKR LB /A q\r\nBTN W1 ALT F1 F2\r\nBTN 2 /N 5\r\nEOF\r\n";
  return s;
}

class Replay final : public lang::TokenReference<ThrottleToken> {
 public:
  explicit Replay(const std::vector<ThrottleToken>& tokens) : tokens_(tokens) {}
  void GetNextToken(ThrottleToken& token) override {
    if (back_) {
      back_ = false;
      return;
    }
    token = tokens_[next_ < tokens_.size() ? next_++ : tokens_.size() - 1];
  }
  void PutTokenBack() override { back_ = true; }
  long LineCount() const override { return static_cast<long>(next_); }
  lang::Location Resolve(const lang::TokenPos&) const override { return {}; }

 private:
  const std::vector<ThrottleToken>& tokens_;
  std::size_t next_ = 0;
  bool back_ = false;
};

// Every token of the source as the lexer delivers it, up to and with EOF. Without macros and
// keys the tokens do not depend on who reads them; a token put back is handed out once more.
std::vector<ThrottleToken> ReadTokens(const std::string& dir, long& statements) {
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
  throttle_compiler::MacroStore macros;
  throttle_compiler::ThrottleLexer lexer(reporter, lang::NoKeyPending, macros, dir);
  reporter.BeginCompile(lexer);
  lexer.SetSource("BENCH.ADV");
  std::vector<ThrottleToken> tokens;
  statements = 0;
  do {
    lexer.GetNextToken();
    tokens.push_back(lexer.Current());
    if (lexer.Current().TokenID >= kw::kGAME && lexer.Current().TokenID <= kw::kTHR) ++statements;
  } while (!lexer.Current().Is(kw::kEOF));
  reporter.EndCompile();
  return tokens;
}

void BM_StatementSide(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("svq_statements_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "bench.adv", std::ios::binary)
      << Source(static_cast<std::size_t>(state.range(0)));
  long statements = 0;
  const std::vector<ThrottleToken> tokens = ReadTokens(dir.string(), statements);
  const lang::ReferenceLexerFactory<ThrottleToken> replay = [&](const lang::ReferenceSetup&) {
    return std::make_unique<Replay>(tokens);
  };
  throttle_compiler::CompileInput input;
  input.sourceName = "BENCH.ADV";
  input.baseDir = dir.string();
  input.throttleImageLast = 252;
  input.referenceLexer = replay;

  using Clock = std::chrono::steady_clock;
  double compiling = 0, taking = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
      const auto r = throttle_compiler::Compile(input, reporter);
      if (reporter.ErrorFlag()) {
        state.SkipWithError(reporter.Text().c_str());
        break;
      }
      benchmark::DoNotOptimize(r.image.data());
    }
    const auto t1 = Clock::now();
    {
      lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
      throttle_compiler::MacroStore macros;
      throttle_compiler::ThrottleLexer lexer(reporter, lang::NoKeyPending, macros, dir.string());
      lexer.UseReference(replay);
      lexer.SetSource("BENCH.ADV");
      do lexer.GetNextToken();
      while (!lexer.Current().Is(kw::kEOF));
    }
    const auto t2 = Clock::now();
    compiling += std::chrono::duration<double>(t1 - t0).count();
    taking += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ns_per_statement"] = (compiling - taking) / n / statements * 1e9;
  state.counters["taking_ms"] = taking / n * 1e3;
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_StatementSide)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
