// Wall time of whole transfers over the simulated link on the real monotonic clock, beside
// their floor: the sum of the waits a transfer must make (50 ms before the start byte, 10 ms
// after every even-indexed image byte, LedDelay before every LED write).
#include <chrono>
#include <cstdio>
#include <vector>

#include "console/real_clock.h"
#include "console/screen.h"
#include "link/link.h"
#include "link/sim/sim_link.h"
#include "testing/link_test_support.h"
#include "testing/no_keys.h"
#include "link/transfer.h"

namespace {

// Times in milliseconds for one transfer; ok tells whether the simulated controller got the image
// complete and without a fault.
struct Result {
  double wallMs;
  double floorMs;
  bool ok;
};

template <typename Send>
Result Run(ledlink::Controller which, std::int16_t ledDelay, bool bios, int imageBytes, Send send) {
  console::MonotonicClock clock;
  test_support::NoKeys keys(clock);
  ledlink::SimOptions options;
  options.answer = console::kBackspace;  // a 256-byte throttle takes the 253-byte image
  ledlink::SimLink sim(clock, keys, options);
  auto channel = sim.NewChannel(which);
  channel->LedDelay = ledDelay;
  channel->UseBiosLeds = bios;
  // (imageBytes + 1) / 2 counts the even indices, and each byte, the start byte included, takes
  // four LED writes. For 1000 bytes at LedDelay 5 that is 50 + 5000 + 20020 = 25070 ms. The BIOS
  // path adds 10 ms for its opening pulse.
  const double floorMs = 50.0 + 10.0 * ((imageBytes + 1) / 2) + 4.0 * (imageBytes + 1) * ledDelay +
                         (bios ? 10.0 : 0.0);
  // Only the transfer is timed: building the link and reading the reception stay outside the two
  // clock readings.
  const auto start = std::chrono::steady_clock::now();
  send(*channel);
  const auto end = std::chrono::steady_clock::now();
  const double wallMs = std::chrono::duration<double, std::milli>(end - start).count();
  return {wallMs, floorMs, sim.LastReception(which).ok()};
}

}  // namespace

int main() {
  const auto stickImage = test_support::StickImageOf(1000);
  const auto throttleImage = test_support::ThrottleImageOf(252);
  std::printf("%-26s %8s %10s %10s %8s %s\n", "transfer", "LedDelay", "wall ms", "floor ms",
              "over %", "received");
  bool allWithin = true;
  for (bool bios : {false, true}) {
    for (std::int16_t delay : {std::int16_t{0}, std::int16_t{5}}) {
      const Result s = Run(ledlink::Controller::Stick, delay, bios, 1000, [&](auto& ch) {
        ledlink::TransferStickImage(ch, ledlink::NoProgress(), stickImage);
      });
      // The last index 252 means 253 bytes; the count given to Run must match what is sent, or the
      // floor is wrong.
      const Result t = Run(ledlink::Controller::Throttle, delay, bios, 253, [&](auto& ch) {
        ledlink::TransferThrottleImage(ch, ledlink::NoProgress(), throttleImage, 252);
      });
      for (const auto& [name, r] :
           {std::pair{bios ? "stick 1000 bytes, bios" : "stick 1000 bytes, kbc", s},
            std::pair{bios ? "throttle 253 bytes, bios" : "throttle 253 bytes, kbc", t}}) {
        const double over = 100.0 * (r.wallMs - r.floorMs) / r.floorMs;
        // One slow or faulty run clears this for good. Against the throttle's floor of 1320 ms at
        // delay 0 over kbc, the excess must stay under 13.2 ms.
        allWithin = allWithin && over < 1.0 && r.ok;
        std::printf("%-26s %8d %10.1f %10.1f %8.3f %s\n", name, delay, r.wallMs, r.floorMs, over,
                    r.ok ? "ok" : "FAULT");
      }
    }
  }
  std::printf("%s\n", allWithin ? "all within 1% of the floor" : "NOT all within 1% of the floor");
  // The exit status carries the verdict, so a script need not read the table.
  return allWithin ? 0 : 1;
}
