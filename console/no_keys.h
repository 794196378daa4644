#pragma once
// The keyboard of a compile with no screen: nobody can type, so nothing ever waits on a key.
#include <cstdint>
#include <stdexcept>

#include "console/ports.h"

namespace console {

class NoKeys : public KeySource {
 public:
  bool Pending() override { return false; }
  bool WaitPendingUntil(std::int64_t) override { return false; }
  int Read() override { throw std::logic_error("compile-only mode reads no keys"); }
};

}  // namespace console
