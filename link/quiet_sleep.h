#pragma once
// Sleeping until a deadline while unwinding from a signal: the clock refuses to sleep then
// (console::Interrupted), but the LEDs a link puts back must still keep their spacing.
#include <cstdint>

#include "console/ports.h"

namespace ledlink {

void SleepUntilEvenInterrupted(console::Clock& clock, std::int64_t deadlineUs);

}  // namespace ledlink
