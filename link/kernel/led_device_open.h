#pragma once
// Opening a kernel LED device the way its backend drives it, and proving it is one: an input
// device with the three lock LEDs (EVIOCGBIT) for evdev, a virtual console whose LED flags can
// be read and set (KDGKBLED, KDSKBLED with the flags it has) for console. A wrong device
// (/dev/null, a regular file) fails here, before anything is drawn, not at the first LED write.
#include <string>

#include "platform/unique_fd.h"

namespace ledlink {

// The open descriptor, or none with `error` set to the errno of what failed or to
// kNotLedDevice (link_probe.h).
platform::UniqueFd OpenLedDevice(const std::string& backend, const std::string& path, int& error);

}  // namespace ledlink
