// Compile speed of the throttle compiler on large valid sources that use 400 macros. Prints
// MB/s per source size; the figures should stay level as the size grows. A minimal tokenizer
// on the same text prints beside it as the reference.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/reference_tokenizer.h"
#include "throttle_compiler/compile.h"
#include "throttle_compiler/keywords.h"

namespace {

// Appends every piece (g++ 12 warns falsely about "literal" + std::string at -O3).
template <typename... Pieces>
void Append(std::string& s, const Pieces&... pieces) {
  (s.append(pieces), ...);
}

// 400 macros: 380 whole GAME statements, 20 key strings.
std::string MacroFile() {
  std::string s = "REM four hundred definitions\r\n";
  for (int i = 0; i < 380; ++i)
    Append(s, "G", std::to_string(i), "=GAME ", std::to_string(1 + i % 2), " ",
           std::to_string(20 + i % 170), "\r\n");
  // KEYS0 goes to HM, which takes no release string.
  Append(s, "KEYS0=SHF a b\r\n");
  for (int i = 1; i < 20; ++i) Append(s, "KEYS", std::to_string(i), "=SHF a b /R CTL c\r\n");
  return s;
}

// About `bytes` of source, statements as users write them (few comments): macro uses and plain
// statements (GAME is the one statement a program may repeat), then every control.
std::string Source(std::size_t bytes) {
  std::string s = "MDEF BENCH\r\n";
  for (int i = 0; s.size() < bytes; ++i) {
    Append(s, "G", std::to_string(i % 380), " G", std::to_string((i * 7) % 380), " GAME 2 ",
           std::to_string(30 + i % 100), " G", std::to_string((i * 13) % 380));
    if (i % 25 == 0) s.append("   REM the game of the day");
    s.append("\r\n");
    Append(s, "GAME 1 ", std::to_string(20 + i % 150), " gAmE 2 ", std::to_string(40 + i % 90),
           "\r\n");
  }
  s += "GAME 1 60\r\nTHR 4 4 a b c d e f\r\nBTN MT KEYS1\r\n";
  const char* controls[] = {"HM", "HU", "HR", "HD", "HL", "UP", "W4", "W6", "W5",
                            "DN", "W1", "W2", "W3", "LB", "MB", "UB", "TG"};
  int k = 0;
  for (const char* c : controls) Append(s, "BTN ", c, " KEYS", std::to_string(k++), "\r\n");
  s.append("EOF\r\n");
  return s;
}

void BM_CompileThrottleSource(benchmark::State& state) {
  std::string name = "svq_bench_";
  name.append(std::to_string(::getpid()));
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  const std::string source = Source(static_cast<std::size_t>(state.range(0)));
  std::ofstream(dir / "bench.mdf", std::ios::binary) << MacroFile();
  std::ofstream(dir / "bench.adv", std::ios::binary) << source;

  throttle_compiler::CompileInput input;
  input.sourceName = "BENCH.ADV";
  input.baseDir = dir.string();
  input.throttleImageLast = 252;
  for (auto _ : state) {
    lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
    const auto r = throttle_compiler::Compile(input, reporter);
    if (reporter.ErrorFlag()) {
      state.SkipWithError(reporter.Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(r.image.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
  std::filesystem::remove_all(dir);
}
// The same source through the least a lexer must do, for the ratio to the compiler.
void BM_ReferenceTokenizer(benchmark::State& state) {
  std::string name = "svq_ref_";
  name.append(std::to_string(::getpid()));
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  const std::string source = Source(static_cast<std::size_t>(state.range(0)));
  std::ofstream(dir / "bench.adv", std::ios::binary) << source;
  const std::string_view tables[] = {throttle_compiler::kKeywordTable};
  lang::ReferenceTokenizer tokenizer(tables);
  const std::string path = (dir / "bench.adv").string();
  for (auto _ : state) {
    const long hits = tokenizer.CountKeywords(path);
    if (hits < 0) {
      state.SkipWithError("cannot read the source");
      break;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
  std::filesystem::remove_all(dir);
}

// Both on the same text in turns, for a ratio the machine's wandering speed cannot skew:
// times_reference is the compiler's time over the tokenizer's.
void BM_AgainstReference(benchmark::State& state) {
  std::string name = "svq_side_";
  name.append(std::to_string(::getpid()));
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "bench.mdf", std::ios::binary) << MacroFile();
  std::ofstream(dir / "bench.adv", std::ios::binary)
      << Source(static_cast<std::size_t>(state.range(0)));
  throttle_compiler::CompileInput input;
  input.sourceName = "BENCH.ADV";
  input.baseDir = dir.string();
  input.throttleImageLast = 252;
  const std::string_view tables[] = {throttle_compiler::kKeywordTable};
  lang::ReferenceTokenizer tokenizer(tables);
  const std::string path = (dir / "bench.adv").string();
  tokenizer.RunInTurns(
      state,
      [&] {
        lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
        benchmark::DoNotOptimize(throttle_compiler::Compile(input, reporter).image.data());
      },
      path);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_CompileThrottleSource)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceTokenizer)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AgainstReference)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
