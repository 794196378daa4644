/*
 * Holds the process-wide pointer that SetReadInterruptCheck swaps and the inline
 * CheckReadInterrupt reads.
 */
#include "platform/read_interrupt.h"

namespace platform {
namespace read_interrupt_detail {

ReadInterruptCheck g_check = nullptr;

}  // namespace read_interrupt_detail

void SetReadInterruptCheck(ReadInterruptCheck check) { read_interrupt_detail::g_check = check; }

}  // namespace platform
