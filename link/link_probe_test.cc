#include "link/link_probe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "console/test_console.h"
#include "link/kernel/led_device_open.h"
#include "link/link.h"
#include "testing/scratch_dir.h"

namespace ledlink {
namespace {

// A device named on the command line is opened and proved to be what its backend drives when
// the link opens, before any screen: a wrong one ends the run there, with what to do.
TEST(LinkOpen, ANamedDeviceThatIsNoLedDeviceFailsAtOnceWithAdvice) {
  const test_support::ScratchDir dir("led_open");
  dir.Write("event0", "not a device");
  const std::string file = dir.Path("event0");
  const std::string sim = "; use --link=sim to try without a controller.";
  const std::pair<std::string, std::string> cases[] = {
      {"evdev:/dev/null",
       "evdev /dev/null: not an input device with lock LEDs; name the event device of a keyboard "
       "with LEDs (--check lists them)" +
           sim},
      {"evdev:" + file, "evdev " + file +
                            ": not an input device with lock LEDs; name the event device of a "
                            "keyboard with LEDs (--check lists them)" +
                            sim},
      {"console:/dev/null",
       "console /dev/null: not a virtual console; name a virtual console, such as /dev/tty0" + sim},
      {"console:" + file, "console " + file +
                              ": not a virtual console; name a virtual console, such as /dev/tty0" +
                              sim},
      {"evdev:" + dir.Path("gone"), "evdev " + dir.Path("gone") + ": not found" + sim},
  };
  console::TestConsole tc;
  for (const auto& [link, line] : cases) {
    LinkOptions options;
    options.backend = link.substr(0, link.find(':'));
    options.device = link.substr(link.find(':') + 1);
    try {
      Link::Open(options, tc.clock, tc.keys);
      ADD_FAILURE() << link << " was taken";
    } catch (const LinkError& e) {
      EXPECT_EQ(std::string(e.what()), line);
    }
  }
  for (const char* backend : {"evdev", "console"}) {
    int error = 0;
    EXPECT_FALSE(OpenLedDevice(backend, "/dev/null", error).Valid()) << backend;
    EXPECT_EQ(error, kNotLedDevice) << backend;
  }
}

TEST(LinkProbe, TheFixFitsTheUserAndTheDevice) {
  ProbeEnv env;
  env.uid = 1000;
  env.user = "carol";
  env.groups = {"carol"};
  env.memberOf = {"carol"};
  std::string owner = "input";
  env.groupOf = [&owner](const std::string&) { return owner; };
  const std::string udev =
      "install the udev rule 70-k7rload.rules in /etc/udev/rules.d and run sudo udevadm trigger";
  struct Case {
    const char* backend;
    int error;
    const char* owner;
    std::vector<std::string> memberOf;
    unsigned uid;
    std::string fix;
  };
  const Case cases[] = {
      {"evdev",
       EACCES,
       "input",
       {"carol"},
       1000,
       "sudo usermod -aG input carol, then log in again; or " + udev},
      {"evdev",
       EACCES,
       "plugdev",
       {"carol"},
       1000,
       "sudo usermod -aG plugdev carol, then log in again; or " + udev},
      {"evdev",
       EACCES,
       "input",
       {"carol", "input"},
       1000,
       "log in again: carol joined the group input after this session began"},
      {"evdev", EACCES, "root", {"carol"}, 1000, udev + ", or run as root"},
      {"evdev", EPERM, "", {"carol"}, 1000, udev + ", or run as root"},
      {"evdev", EACCES, "input", {"root"}, 0, ""},
      {"evdev", ENOENT, "input", {"carol"}, 1000, ""},
      {"console", EACCES, "tty", {"carol"}, 1000, "run as root (sudo)"},
      {"console", EACCES, "tty", {"root"}, 0, ""},
      {"console",
       kNotLedDevice,
       "tty",
       {"carol"},
       1000,
       "name a virtual console, such as /dev/tty0"},
  };
  for (const auto& c : cases) {
    owner = c.owner;
    env.memberOf = c.memberOf;
    env.uid = c.uid;
    EXPECT_EQ(FixFor(env, c.backend, "/dev/input/event3", c.error), c.fix)
        << c.backend << " " << c.error << " " << c.owner;
  }
}

}  // namespace
}  // namespace ledlink
