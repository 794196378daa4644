#include "link/kernel/led_device_open.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "link/link_probe.h"

namespace ledlink {
namespace {

// An input device is opened for writing only: the tools never read it, and the access they
// are given (the k7rload group's write-only ACL of the udev rule) lets nobody read the key
// presses. EVIOCGBIT, EVIOCGLED and EVIOCGRAB work on such a descriptor (the VM bench's
// evdev_writeonly case proves it on a real kernel).
platform::UniqueFd OpenForWriting(const std::string& backend, const std::string& path) {
  if (backend != "console")
    return platform::UniqueFd(open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  platform::UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!fd && (errno == EACCES || errno == EPERM))
    fd.Reset(open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  return fd;
}

bool TestBit(const unsigned char* bits, unsigned bit) { return (bits[bit / 8] >> (bit % 8)) & 1; }

// EVIOCGBIT needs no read access beyond the descriptor; any other file answers ENOTTY.
int CheckEvdev(int fd) {
  unsigned char types[(EV_MAX + 8) / 8] = {};
  unsigned char leds[(LED_MAX + 8) / 8] = {};
  if (ioctl(fd, EVIOCGBIT(0, sizeof types), types) < 0)
    return errno == ENOTTY || errno == EINVAL ? kNotLedDevice : errno;
  if (!TestBit(types, EV_LED)) return kNotLedDevice;
  if (ioctl(fd, EVIOCGBIT(EV_LED, sizeof leds), leds) < 0) return kNotLedDevice;
  for (const unsigned led : {LED_NUML, LED_CAPSL, LED_SCROLLL})
    if (!TestBit(leds, led)) return kNotLedDevice;
  return kDeviceUsable;
}

// Setting the flags it already has proves we may change them.
int CheckConsole(int fd) {
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) < 0 || ioctl(fd, KDSKBLED, static_cast<unsigned long>(flags)) < 0)
    return errno == ENOTTY || errno == EINVAL ? kNotLedDevice : errno;
  return kDeviceUsable;
}

}  // namespace

platform::UniqueFd OpenLedDevice(const std::string& backend, const std::string& path, int& error) {
  platform::UniqueFd fd = OpenForWriting(backend, path);
  if (!fd) {
    error = errno;
    return fd;
  }
  error = backend == "console" ? CheckConsole(fd.Get()) : CheckEvdev(fd.Get());
  if (error != kDeviceUsable) fd.Reset();
  return fd;
}

}  // namespace ledlink
