#include "link/hidraw/hidraw_keyboards.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "link/kernel/evdev_device.h"
#include "platform/unique_fd.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;

// The input LED class devices (inputN::NAME), by EVIOCGLED bit.
constexpr const char* kLedClassNames[] = {"numlock", "capslock", "scrolllock", "compose",
                                          "kana",    "sleep",    "suspend",    "mute",
                                          "misc",    "mail",     "charging"};

}  // namespace

std::vector<HidrawKeyboard> FindHidrawKeyboards(const std::string& sysRoot,
                                                const std::string& devRoot) {
  std::vector<HidrawKeyboard> found;
  const fs::path classInput = fs::path(sysRoot) / "class/input";
  for (const auto& k : FindLedKeyboards(classInput.string(), devRoot + "/input")) {
    if (k.ps2) continue;
    std::error_code ec;
    // eventN/device is the input device inputM, which sits in the HID device's input/ folder.
    const fs::path input = fs::canonical(classInput / fs::path(k.path).filename() / "device", ec);
    if (ec) continue;
    const fs::path hid = input.parent_path().parent_path();
    std::vector<std::string> nodes;
    for (const auto& e : fs::directory_iterator(hid / "hidraw", ec))
      nodes.push_back(e.path().filename().string());
    std::sort(nodes.begin(), nodes.end());
    for (const auto& node : nodes) {
      const std::string path = (fs::path(devRoot) / node).string();
      if (std::any_of(found.begin(), found.end(),
                      [&](const HidrawKeyboard& h) { return h.hidraw == path; }))
        continue;
      found.push_back({path, k.path, input.string(), k.name});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const HidrawKeyboard& a, const HidrawKeyboard& b) { return a.hidraw < b.hidraw; });
  return found;
}

std::optional<std::uint32_t> ReadKernelLeds(const HidrawKeyboard& keyboard) {
  // EVIOCGLED needs no read access: a write-only descriptor answers it, and the key presses
  // stay unread.
  platform::UniqueFd fd(open(keyboard.event.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd) {
    unsigned char bits[8] = {};
    const int r = ioctl(fd.Get(), EVIOCGLED(sizeof bits), bits);
    fd.Reset();
    if (r >= 0)
      return std::uint32_t{bits[0]} | std::uint32_t{bits[1]} << 8 | std::uint32_t{bits[2]} << 16 |
             std::uint32_t{bits[3]} << 24;
  }
  const fs::path input(keyboard.inputDir);
  const std::string prefix = input.filename().string() + "::";
  std::uint32_t leds = 0;
  bool any = false;
  for (std::size_t bit = 0; bit < std::size(kLedClassNames); ++bit) {
    std::ifstream in(input / (prefix + kLedClassNames[bit]) / "brightness");
    int brightness = 0;
    if (!(in >> brightness)) continue;
    any = true;
    if (brightness > 0) leds |= 1u << bit;
  }
  if (!any) return std::nullopt;
  return leds;
}

}  // namespace ledlink
