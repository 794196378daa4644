/*
 * Checks the texts a user sees when an LED device cannot be used. The first test drives
 * Link::Open() with paths that are no LED device, plus one that does not exist, and compares the
 * whole LinkError line. The second feeds FixFor() invented users and groups through a ProbeEnv, so
 * it needs neither real accounts nor real devices. Both compare complete strings, so a message
 * reworded in the probe code has to be changed here as well.
 */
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
  // A plain file can be opened, so the error has to come from the check made after the open.
  dir.Write("event0", "not a device");
  const std::string file = dir.Path("event0");
  const std::string sim = "; use --link=sim to try without a controller.";
  // Each pair is the --link value and the full line expected for it. The last has no advice
  // between the reason and the sim hint, because FixFor() returns nothing for ENOENT.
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
    // "evdev:/dev/null" splits at its first colon into the backend "evdev" and the device
    // "/dev/null".
    options.backend = link.substr(0, link.find(':'));
    options.device = link.substr(link.find(':') + 1);
    try {
      Link::Open(options, tc.clock, tc.keys);
      // Reached only when Open() did not throw; ADD_FAILURE() records that and lets the remaining
      // cases run.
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

// The fix for an event device never puts the user in a group that reads keys (the device's
// own, such as input): it is the k7rload group, which the udev rule lets write LEDs alone.
TEST(LinkProbe, TheFixFitsTheUserAndTheDevice) {
  ProbeEnv env;
  env.user = "carol";
  // The device's owning group is input, yet no expected line tells the user to join it.
  env.groupOf = [](const std::string&) { return std::string("input"); };
  // Captured by reference, so the loop below can make the group come and go without replacing the
  // function.
  bool groupThere = true;
  env.groupExists = [&groupThere](const std::string& g) { return g == "k7rload" && groupThere; };
  const std::string udev =
      "install the udev rule 70-k7rload.rules in /etc/udev/rules.d and run sudo udevadm trigger";
  const std::string gives = "it may write keyboards' LEDs, never read their keys";
  struct Case {
    const char* backend;
    int error;
    std::vector<std::string> groups;    // this session's
    std::vector<std::string> memberOf;  // the user database's
    unsigned uid;
    bool groupThere;
    std::string fix;
  };
  // The second case shows that EPERM counts like EACCES and that being in input changes nothing.
  // The fourth and fifth differ only in whether this session already has k7rload, which turns the
  // advice from a new login to the udev rule. Root gets no advice when denied.
  const Case cases[] = {
      {"evdev",
       EACCES,
       {"carol"},
       {"carol"},
       1000,
       true,
       "sudo usermod -aG k7rload carol, then log in again (" + gives + "); or run as root"},
      {"evdev",
       EPERM,
       {"carol", "input"},
       {"carol", "input"},
       1000,
       true,
       "sudo usermod -aG k7rload carol, then log in again (" + gives + "); or run as root"},
      {"evdev",
       EACCES,
       {"carol"},
       {"carol"},
       1000,
       false,
       "sudo groupadd --system k7rload && sudo usermod -aG k7rload carol, " + udev +
           ", then log in again (" + gives + "); or run as root"},
      {"evdev",
       EACCES,
       {"carol"},
       {"carol", "k7rload"},
       1000,
       true,
       "log in again: carol joined the group k7rload after this session began"},
      {"evdev",
       EACCES,
       {"carol", "k7rload"},
       {"carol", "k7rload"},
       1000,
       true,
       udev + ", or run as root"},
      {"evdev", EACCES, {"root"}, {"root"}, 0, true, ""},
      {"evdev", ENOENT, {"carol"}, {"carol"}, 1000, true, ""},
      {"console", EACCES, {"carol"}, {"carol"}, 1000, true, "run as root (sudo)"},
      {"console", EACCES, {"root"}, {"root"}, 0, true, ""},
      {"console",
       kNotLedDevice,
       {"carol"},
       {"carol"},
       1000,
       true,
       "name a virtual console, such as /dev/tty0"},
  };
  for (const auto& c : cases) {
    env.groups = c.groups;
    env.memberOf = c.memberOf;
    env.uid = c.uid;
    groupThere = c.groupThere;
    // The same path serves the console rows too, since FixFor() does not look at it.
    EXPECT_EQ(FixFor(env, c.backend, "/dev/input/event3", c.error), c.fix)
        << c.backend << " " << c.error << " " << c.groups.size() << c.memberOf.size();
  }
}

}  // namespace
}  // namespace ledlink
