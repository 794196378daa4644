#pragma once
// A read loop must not outlive a signal the run means to act on. How a run ends on a signal is
// decided above this library, so whoever installs the signal handlers also installs the check
// every read loop calls; without one the check does nothing.
namespace platform {

using ReadInterruptCheck = void (*)();

// `check` may throw to end the read; nullptr removes it.
void SetReadInterruptCheck(ReadInterruptCheck check);
namespace read_interrupt_detail {
// Set once by the owner of the signal handlers; a read anywhere below must reach it.
extern ReadInterruptCheck g_check;
}  // namespace read_interrupt_detail
// In line: a text reader asks at every line.
inline void CheckReadInterrupt() {
  if (read_interrupt_detail::g_check) read_interrupt_detail::g_check();
}

}  // namespace platform
