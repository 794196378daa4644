/*
 * Drives the LEDs through ioctls on an open virtual console, either by its lock flags or directly.
 * Once set directly, the LEDs stop following the flags until Restore hands control back. Save must
 * come before ShowLeds on the BIOS path, because it fetches the default flags which that path
 * writes back.
 */
#include "link/kernel/console_device.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/link_error.h"

namespace ledlink {
namespace {

// A value above 7 is no LED state: it tells KDSETLED to let the LEDs follow the lock flags again.
constexpr unsigned long kGiveLedsBack = 0xFF;

}  // namespace

std::uint8_t ConsoleLeds::ReadFlags() {
  char flags = 0;
  if (ioctl(fd_.Get(), KDGKBLED, &flags) < 0)
    throw LinkError("Cannot read the lock flags of " + path_ + ": " + std::strerror(errno) + ".");
  return static_cast<std::uint8_t>(flags);
}

std::uint8_t ConsoleLeds::ReadLeds() {
  char leds = 0;
  if (ioctl(fd_.Get(), KDGETLED, &leds) < 0)
    throw LinkError("Cannot read the LEDs of " + path_ + ": " + std::strerror(errno) + ".");
  return static_cast<std::uint8_t>(leds) & 7;
}

KernelLedDevice::Saved ConsoleLeds::Save() {
  const std::uint8_t flags = ReadFlags();
  // KDSKBLED sets the default flags along with the present ones, so these bits must go back in:
  // flags 0x25 leave 0x20 here, and state 2 is then written as 0x22.
  defaultFlags_ = flags & 0x70;
  return {ReadLeds(), flags};
}

void ConsoleLeds::ShowLeds(std::uint8_t state, LedPath path) {
  state &= 7;
  const bool flags = path == LedPath::Bios;
  const unsigned long arg = flags ? (defaultFlags_ | state) : state;
  if (ioctl(fd_.Get(), flags ? KDSKBLED : KDSETLED, arg) < 0)
    throw LinkError("Setting the keyboard LEDs through " + path_ +
                    " failed: " + std::strerror(errno) + ".");
}

void ConsoleLeds::Restore(const Saved& saved) {
  const bool flagsBack = ioctl(fd_.Get(), KDSKBLED, static_cast<unsigned long>(saved.flags)) == 0;
  // Runs even when the flags could not be set, so one failure does not also leave the LEDs
  // detached.
  const bool controlBack = ioctl(fd_.Get(), KDSETLED, kGiveLedsBack) == 0;
  if (!flagsBack || !controlBack)
    throw LinkError("Giving the keyboard LEDs back to " + path_ +
                    " failed: " + std::strerror(errno) + ".");
}

}  // namespace ledlink
