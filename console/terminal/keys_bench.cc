// What reading keys costs: a Pending() check with nothing typed, decoding a burst, and the
// CPU time a wait at a prompt burns while it sleeps (the CPU column of BM_IdleWait should
// stay in microseconds however long the wait).
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "console/real_clock.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/keys.h"
#include "console/terminal/tty.h"
#include "platform/unique_fd.h"

namespace console {
namespace {

struct Pty {
  Pty() {
    int m = -1, s = -1;
    if (openpty(&m, &s, nullptr, nullptr, nullptr) == 0) {
      master.Reset(m);
      slave.Reset(s);
    }
    tty = std::make_unique<TerminalTty>(slave.Get());
    tty->EnterKeyMode();
  }
  platform::UniqueFd master, slave;
  std::unique_ptr<TerminalTty> tty;
};

void BM_PendingNoKey(benchmark::State& state) {
  Pty pty;
  MonotonicClock clock;
  TerminalKeys keys(pty.slave.Get(), clock, true);
  for (auto _ : state) benchmark::DoNotOptimize(keys.Pending());
}
BENCHMARK(BM_PendingNoKey);

void BM_DecodeBurst(benchmark::State& state) {
  std::string burst;
  for (int i = 0; i < 100; ++i) burst += "a\x1b[A\r\x7f\x1b[15~\xc3\xa9";
  for (auto _ : state) {
    TerminalKeyDecoder d;
    for (unsigned char b : burst) d.Feed(b);
    while (d.HasCode()) benchmark::DoNotOptimize(d.PopCode());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * burst.size()));
}
BENCHMARK(BM_DecodeBurst);

void BM_IdleWait(benchmark::State& state) {
  Pty pty;
  MonotonicClock clock;
  TerminalKeys keys(pty.slave.Get(), clock, true);
  for (auto _ : state) keys.WaitPendingUntil(clock.NowUs() + state.range(0) * 1000);
}
BENCHMARK(BM_IdleWait)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace console

BENCHMARK_MAIN();
