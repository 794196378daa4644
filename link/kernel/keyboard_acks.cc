/*
 * Reads the i8042 keyboard interrupt count and uses it to pace LED writes. AckedLedSink::ShowLeds
 * first settles the previous write through AwaitLast, then notes the count, writes, and leaves
 * that count for the next call to wait on. A wait that times out or cannot read the count drops
 * the counter, and later writes go through unheld.
 */
#include "link/kernel/keyboard_acks.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ledlink {
namespace {

constexpr unsigned long kAcksPerState = 2;  // after 0xED and after the LED byte

class ProcInterrupts : public InterruptCounter {
 public:
  explicit ProcInterrupts(std::string path) : path_(std::move(path)) {}
  std::optional<std::uint64_t> Count() override {
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return KeyboardInterruptsIn(text.str());
  }

 private:
  std::string path_;
};

}  // namespace

std::optional<std::uint64_t> KeyboardInterruptsIn(const std::string& procInterruptsText) {
  std::istringstream lines(procInterruptsText);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string irq;
    if (!(words >> irq) || irq != "1:" || line.find("i8042") == std::string::npos) continue;
    std::uint64_t sum = 0;
    std::string w;
    // The per-CPU counts end at the first word that is not all digits, such as IO-APIC.
    while (words >> w && w.find_first_not_of("0123456789") == std::string::npos)
      sum += std::strtoull(w.c_str(), nullptr, 10);
    return sum;
  }
  return std::nullopt;
}

std::unique_ptr<InterruptCounter> OpenKeyboardInterrupts(const std::string& path) {
  auto counter = std::make_unique<ProcInterrupts>(path);
  if (!counter->Count()) return nullptr;
  return counter;
}

void AckedLedSink::AwaitLast() {
  if (!counter_ || !pendingFrom_) return;
  const std::uint64_t want = *pendingFrom_ + kAcksPerState;
  // Cleared before the wait, so a write is waited for once, whatever the outcome.
  pendingFrom_.reset();
  const std::int64_t deadline = clock_.NowUs() + kAckTimeoutUs;
  bool waited = false;
  for (;;) {
    const auto now = counter_->Count();
    if (!now) break;
    if (*now >= want) {
      if (waited) ++waits;
      return;
    }
    if (clock_.NowUs() >= deadline) break;
    waited = true;
    clock_.SleepUntilUs(clock_.NowUs() + kPollUs);
  }
  counter_.reset();
}

void AckedLedSink::ShowLeds(std::uint8_t state, LedPath path) {
  AwaitLast();
  // Taken before the write, so interrupts that arrive while the device call is still running count
  // towards its two.
  const auto before = counter_ ? counter_->Count() : std::nullopt;
  device_.ShowLeds(state, path);
  pendingFrom_ = before;
}

}  // namespace ledlink
