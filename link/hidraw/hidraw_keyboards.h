#pragma once
// USB (HID) keyboards with lock LEDs and their hidraw nodes, found through sysfs: from each
// keyboard's event device up to its HID device, whose hidraw/ folder names the node.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ledlink {

struct HidrawKeyboard {
  std::string hidraw;    // /dev/hidrawN
  std::string event;     // /dev/input/eventN, the keyboard's input device
  std::string inputDir;  // its sysfs input device (…/input/inputN), for its LED class devices
  std::string name;
};

std::vector<HidrawKeyboard> FindHidrawKeyboards(const std::string& sysRoot = "/sys",
                                                const std::string& devRoot = "/dev");

// The LEDs the kernel holds for the keyboard, as EVIOCGLED gives them (LED_NUML bit 0, ...):
// through its event device, or where that cannot be opened, from the LED class devices of its
// input device (world-readable). Nothing when neither can be read.
std::optional<std::uint32_t> ReadKernelLeds(const HidrawKeyboard& keyboard);

}  // namespace ledlink
