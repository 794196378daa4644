#pragma once
// A keyboard nobody types at: waits for a key sleep to their deadline and end without one.
#include <cstdint>
#include <stdexcept>

#include "console/ports.h"

namespace test_support {

class NoKeys : public console::KeySource {
 public:
  explicit NoKeys(console::Clock& clock) : clock_(clock) {}
  bool Pending() override { return false; }
  bool WaitPendingUntil(std::int64_t deadlineUs) override {
    if (deadlineUs != console::kForever) clock_.SleepUntilUs(deadlineUs);
    return false;
  }
  int Read() override { throw std::logic_error("nobody types at this keyboard"); }

 private:
  console::Clock& clock_;
};

}  // namespace test_support
