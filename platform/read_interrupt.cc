#include "platform/read_interrupt.h"

namespace platform {
namespace {

// Set once by the owner of the signal handlers; a read anywhere below must reach it.
ReadInterruptCheck g_check = nullptr;

}  // namespace

void SetReadInterruptCheck(ReadInterruptCheck check) { g_check = check; }

void CheckReadInterrupt() {
  if (g_check) g_check();
}

}  // namespace platform
