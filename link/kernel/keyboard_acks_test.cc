/*
 * Tests the reading of the interrupt table, the opening of a counter on a file, and the waiting in
 * AckedLedSink. For the waiting, SlowKeyboard stands behind the sink as its device and, through
 * CountOf, as its interrupt counter. Both run on one virtual clock, so the sink's own sleeps bring
 * the acknowledgements closer.
 */
#include "link/kernel/keyboard_acks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "console/test_console.h"

namespace ledlink {
namespace {

TEST(KeyboardInterrupts, TheI8042KeyboardLineSummedOverCpus) {
  const char* const header = "           CPU0       CPU1\n";
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::uint64_t> count;
  };
  // The first case adds 925 and 84 and leaves out the 7 of IRQ 12, though that line names i8042
  // too. The next two each meet just one of the two conditions, the IRQ number or the name.
  const Case cases[] = {
      {"x86, two CPUs",
       std::string(header) + "  0:         40          0   IO-APIC   2-edge      timer\n"
                             "  1:        925         84   IO-APIC   1-edge      i8042\n"
                             " 12:          7          0   IO-APIC  12-edge      i8042\n",
       1009},
      {"the mouse line alone",
       std::string(header) + " 12:          7          0   IO-APIC  12-edge      i8042\n",
       std::nullopt},
      {"IRQ 1 for something else",
       std::string(header) + "  1:          5          5   IO-APIC   1-edge      serial\n",
       std::nullopt},
      {"no interrupts at all", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyboardInterruptsIn(c.text), c.count) << c.what;
}

TEST(KeyboardInterrupts, OpenedOnlyWhereTheLineExists) {
  // The process id keeps test runs that share a temporary directory off each other's file.
  const std::string path = ::testing::TempDir() + "interrupts_" + std::to_string(getpid());
  // The unnamed stream closes at the end of the statement, so the text is in the file before it is
  // opened for counting.
  std::ofstream(path) << "  1:   3   IO-APIC   1-edge      i8042\n";
  auto counter = OpenKeyboardInterrupts(path);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Count(), 3u);
  std::ofstream(path) << "  4:   3   IO-APIC   4-edge      ttyS0\n";
  EXPECT_EQ(OpenKeyboardInterrupts(path), nullptr);
  std::remove(path.c_str());
}

// A keyboard that acknowledges each state `ackAfterUs` after it was written.
struct SlowKeyboard : LedSink {
  explicit SlowKeyboard(console::VirtualClock& c) : clock(c) {}
  void ShowLeds(std::uint8_t, LedPath) override { writtenAtUs.push_back(clock.NowUs()); }
  std::optional<std::uint64_t> Count() {
    std::uint64_t n = 0;
    // Worked out afresh from the clock on each call: with a delay of 300'000, a write at 0 adds
    // nothing at 299'999 and its full share at 300'000.
    for (std::int64_t at : writtenAtUs)
      if (at + ackAfterUs <= clock.NowUs()) n += acksPerState;
    return n;
  }
  console::VirtualClock& clock;
  std::int64_t ackAfterUs = 0;
  std::uint64_t acksPerState = 2;
  std::vector<std::int64_t> writtenAtUs;
};
struct CountOf : InterruptCounter {
  explicit CountOf(SlowKeyboard& k) : kb(k) {}
  std::optional<std::uint64_t> Count() override { return kb.Count(); }
  SlowKeyboard& kb;
};

TEST(AckedLedSink, EachWriteWaitsForTheKeyboardToAcknowledgeThePrevious) {
  struct Case {
    const char* what;
    std::int64_t ackAfterUs;
    std::uint64_t acksPerState;
    std::int64_t secondWriteAtUs;  // the first write is at 0
    bool stillActive;
  };
  // In the last case the sink wants a count of 2 but sees 1 until the deadline; the second write
  // is then still made, and the sink goes inactive.
  const Case cases[] = {
      {"acknowledged at once", 0, 2, 0, true},
      {"the driver's work 300 ms late", 300'000, 2, 300'000, true},
      {"one interrupt only: not a keyboard we can hear", 0, 1, AckedLedSink::kAckTimeoutUs, false},
  };
  for (const Case& c : cases) {
    console::VirtualClock clock;
    SlowKeyboard kb(clock);
    kb.ackAfterUs = c.ackAfterUs;
    kb.acksPerState = c.acksPerState;
    AckedLedSink sink(clock, kb, std::make_unique<CountOf>(kb));
    sink.ShowLeds(4, LedPath::Kbc);
    sink.ShowLeds(0, LedPath::Kbc);
    ASSERT_EQ(kb.writtenAtUs.size(), 2u) << c.what;
    EXPECT_GE(kb.writtenAtUs[1], c.secondWriteAtUs) << c.what;
    // An acknowledgement is noticed only at a poll, so the write may come up to one interval late;
    // the bound allows two.
    EXPECT_LT(kb.writtenAtUs[1], c.secondWriteAtUs + 2 * AckedLedSink::kPollUs) << c.what;
    EXPECT_EQ(sink.active(), c.stillActive) << c.what;
  }
}

}  // namespace
}  // namespace ledlink
