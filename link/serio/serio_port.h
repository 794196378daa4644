#pragma once
// A port of the kernel's serio bus as sysfs shows it (/sys/bus/serio/devices/serioN): what it
// is, which driver holds it, and how it is handed from one driver to another (its drvctl file,
// which binds the driver whose name is written to it). Both roots can be moved, so the tests
// run against a tree of plain files and never touch the machine's own keyboard.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/ports.h"

namespace ledlink {

struct SerioRoots {
  std::string sys = "/sys";
  std::string dev = "/dev";
};

inline constexpr const char* kAtkbdDriver = "atkbd";
inline constexpr const char* kSerioRawDriver = "serio_raw";

// The description the i8042 driver gives its keyboard port ("i8042 AUX port" is the mouse's).
inline constexpr const char* kI8042KeyboardDescription = "i8042 KBD port";

bool SerioBusPresent(const SerioRoots& roots);
// The driver has registered with the serio bus (for serio_raw: its module is loaded).
bool SerioDriverAvailable(const SerioRoots& roots, const std::string& driver);
// The ports whose description names the i8042 keyboard port, in name order.
std::vector<std::string> FindI8042KeyboardPorts(const SerioRoots& roots);

class SerioPort {
 public:
  SerioPort(SerioRoots roots, std::string name)
      : roots_(std::move(roots)), name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  const SerioRoots& roots() const { return roots_; }
  std::string Dir() const;
  std::string DrvctlPath() const;
  std::string DriverLinkPath() const;

  bool Exists() const;
  std::string Description() const;
  // The name of the driver bound to the port; empty when none is.
  std::string Driver() const;

  // Writes the driver's name to drvctl and waits on `clock` until the port is bound to it. A
  // pending signal does not cut the wait short: the keyboard is also given back this way while
  // a signal unwinds the run. Throws LinkError when the write is refused or the bind does not
  // show within `timeoutUs`.
  void Bind(const std::string& driver, std::int64_t timeoutUs, console::Clock& clock) const;

  // /dev/serio_rawN of the port once serio_raw holds it; empty while there is none.
  std::string RawDevicePath() const;
  // The port's input event device (/dev/input/eventN) while atkbd holds it; empty otherwise.
  std::string EventDevicePath() const;

  // The lock LEDs of the port's keyboard in the bit order of the set-LEDs byte: from its
  // event device (EVIOCGLED), else from the LED class files of its input device; nothing when
  // neither can be read.
  std::optional<std::uint8_t> ReadLeds() const;
  // Sets them through the event device (EV_LED events), else through the LED class files.
  // False when neither could be written.
  bool WriteLeds(std::uint8_t state) const;

 private:
  std::string InputDeviceDir() const;

  SerioRoots roots_;
  std::string name_;
};

}  // namespace ledlink
