/*
 * Checks the text and exit status of RunDoctor against a made-up machine on disk. FakeMachine lays
 * out sysfs and device files in a scratch directory, and its As method wraps them in a ProbeEnv
 * for one user, with a check callback that plays the kernel's permission answers instead of real
 * file modes. The tests pass that environment through Doctor, which returns the report as a
 * string, and Tidy turns scratch paths back into /dev paths. Tests that take hardware away remove
 * it from disk before asking for the report.
 */
#include "app/doctor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "testing/scratch_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A machine as sysfs and /dev show it: the PS/2 keyboard (event3), a USB keyboard with LEDs
// (event5, its HID device's node hidraw0), a mouse without LEDs (event7), the console, and the
// i8042 keyboard and mouse ports.
class FakeMachine {
 public:
  // With serioRaw false the drivers/serio_raw directory is left out, which is how sysfs looks
  // while that module is not loaded. The whole tree is built here, since As only hands out paths
  // into it.
  explicit FakeMachine(bool serioRaw = true) : dir_("doctor") {
    // The last argument is sysfs's hexadecimal LED bit mask: 7 sets three bits, 1f sets five, and
    // 0 gives the mouse none, so event7 is absent from the full reports expected below.
    Keyboard("event3", "AT Translated Set 2 keyboard", "0011", "7");
    Keyboard("event5", "USB Keyboard", "0003", "1f");
    Keyboard("event7", "USB Optical Mouse", "0003", "0");
    Make("dev/tty0", "");
    Port("serio0", "i8042 KBD port", "atkbd");
    Port("serio1", "i8042 AUX port", "psmouse");
    fs::create_directories(dir_.Path("sys/bus/serio/drivers/atkbd"));
    if (serioRaw) fs::create_directories(dir_.Path("sys/bus/serio/drivers/serio_raw"));
  }

  // The kernel's rule for this fake: root opens everything; the event devices belong to group
  // input, and the udev rule lets the group k7rload write them; the console only to root.
  ledlink::ProbeEnv As(unsigned uid, std::string user, std::vector<std::string> groups,
                       std::vector<std::string> memberOf) const {
    ledlink::ProbeEnv env;
    env.sysRoot = dir_.Path("sys");
    env.devRoot = dir_.Path("dev");
    env.uid = uid;
    env.user = std::move(user);
    env.groups = std::move(groups);
    env.memberOf = std::move(memberOf);
    env.groupOf = [](const std::string& path) {
      return path.find("/input/") != std::string::npos ? "input" : "tty";
    };
    // The lambda copies env before check is assigned, so the copy carries an empty check and not
    // itself. It also freezes uid, groups and groupOf: these must be filled in first, and changing
    // them on the returned environment does not change its answers.
    env.check = [env](const std::string& backend, const std::string& path) {
      // Answers are errno values, 0 for access. Only groups, the ones this session holds, decide
      // here; memberOf does not count, so a group joined after login still gives EACCES.
      if (env.root()) return 0;
      if (backend == "evdev" &&
          (std::count(env.groups.begin(), env.groups.end(), env.groupOf(path)) > 0 ||
           std::count(env.groups.begin(), env.groups.end(), "k7rload") > 0))
        return 0;
      // Refused to a user other than root: the console, serio and hidraw, and the event devices
      // without one of the two groups.
      return EACCES;
    };
    return env;
  }

  std::string Dev(const std::string& rel) const { return dir_.Path("dev/" + rel); }
  void Remove(const std::string& rel) const { fs::remove_all(dir_.Path(rel)); }

 private:
  // Parent directories are made on the way, so callers may name files in any order. Text gets a
  // trailing newline as sysfs attributes have, while an empty text leaves an empty file that
  // stands for a device node.
  void Make(const std::string& rel, const std::string& text) const {
    fs::create_directories(fs::path(dir_.Path(rel)).parent_path());
    dir_.Write(rel, text + (text.empty() ? "" : "\n"));
  }
  void Keyboard(const std::string& node, const std::string& name, const std::string& bus,
                const std::string& leds) const {
    std::string d = "sys/class/input/" + node + "/device/";
    if (node == "event5") {
      // As sysfs links them: eventN/device is the input device in its HID device's input/.
      const std::string hid = "sys/devices/usb1/1-1/1-1:1.0/0003:0627:0001.0001/";
      // Two levels up from input5 is the HID device, whose hidraw directory holds hidraw0; this
      // shared parent is what ties event5 to its raw node.
      d = hid + "input/input5/";
      fs::create_directories(dir_.Path(hid + "hidraw/hidraw0"));
      // The directory that holds the link has to exist before the link is made. The attributes
      // written below go straight to the real directory through d.
      fs::create_directories(dir_.Path("sys/class/input/" + node));
      fs::create_directory_symlink(dir_.Path(d), dir_.Path("sys/class/input/" + node + "/device"));
      Make("dev/hidraw0", "");
    }
    Make(d + "name", name);
    Make(d + "id/bustype", bus);
    Make(d + "capabilities/led", leds);
    // Only a keyboard on bus 0011 gets a phys path, which ties event3 to the same serio0 that Port
    // sets up.
    if (bus == "0011") Make(d + "phys", "isa0060/serio0/input0");
    Make("dev/input/" + node, "");
  }
  void Port(const std::string& name, const std::string& description,
            const std::string& driver) const {
    const std::string d = "sys/bus/serio/devices/" + name;
    Make(d + "/description", description);
    fs::create_directories(dir_.Path("sys/bus/serio/drivers/" + driver));
    // The target is relative to the directory holding the link: from sys/bus/serio/devices/serio0,
    // ../../drivers/atkbd leads to sys/bus/serio/drivers/atkbd.
    fs::create_directory_symlink("../../drivers/" + driver, dir_.Path(d + "/driver"));
  }

  test_support::ScratchDir dir_;
};

std::string Doctor(const DoctorInput& in, int* status = nullptr) {
  std::ostringstream out;
  const int s = RunDoctor(in, out);
  if (status) *status = s;
  return out.str();
}

// Device paths under the fake root read as on a real machine.
std::string Tidy(std::string text, const FakeMachine& m) {
  const std::string root = m.Dev("");
  // Searching from the front again after each replacement comes to an end because "/dev/" is
  // shorter than the scratch root and cannot contain it.
  for (auto at = text.find(root); at != std::string::npos; at = text.find(root))
    text.replace(at, root.size(), "/dev/");
  return text;
}

// Never the group input, whose members read every key pressed.
constexpr const char* kUsermod =
    "sudo usermod -aG k7rload bob, then log in again (it may write keyboards' LEDs, never read "
    "their keys); or run as root";

TEST(Doctor, EachPathItsUseAndFixForRootAMemberOfK7rloadAndAUserWithoutAccess) {
  // The whole report is compared, so the order of the lines is checked along with their wording.
  // The lines for sim and the mouse's port read alike for all three users and are therefore built
  // once.
  const FakeMachine m;
  struct Case {
    const char* who;
    ledlink::ProbeEnv env;
    int status;
    std::string text;
  };
  const std::string sim =
      "  sim (a simulated keyboard controller, keyboard and controller (no hardware)): usable\n";
  const std::string aux =
      "  serio:serio1 (i8042 AUX port, driver psmouse): not usable (not the keyboard's port)\n";
  const std::string hidraw =
      "  hidraw:/dev/hidraw0 (USB Keyboard, keyboard /dev/input/event5; the fast path for USB "
      "adapters, taken only when named): ";
  // Gives the hidraw line for a user without write access. Membership in k7rload does not help
  // here, so alice and bob get the same advice.
  const auto writeOnly = [&](const std::string& user) {
    return hidraw + "not usable (no write access); fix: give " + user +
           " write access only (reading the node would give the key presses): sudo setfacl -m "
           "u:" +
           user + ":w /dev/hidraw0 (again after the keyboard is plugged in anew), or run as root\n";
  };
  // Root gets the console although event3 is usable as well. Alice, refused the console, gets
  // event3, the first of two usable keyboards. Bob has sim alone, which does not count as a path,
  // so his status is 1.
  const Case cases[] = {
      {"root", m.As(0, "root", {"root"}, {"root"}), 0,
       "LED paths on this machine for root (root):\n" + sim +
           "  evdev:/dev/input/event3 (AT Translated Set 2 keyboard, on the i8042 port): usable\n"
           "  evdev:/dev/input/event5 (USB Keyboard): usable\n"
           "  console:/dev/tty0 (the Linux virtual console): usable, taken without --link\n"
           "  serio:serio0 (i8042 KBD port, driver atkbd): usable\n" +
           aux + hidraw + "usable\n" + "A run without --link uses --link=console:/dev/tty0.\n"},
      {"k7rload", m.As(1000, "alice", {"alice", "k7rload"}, {"alice", "k7rload"}), 0,
       "LED paths on this machine for alice:\n" + sim +
           "  evdev:/dev/input/event3 (AT Translated Set 2 keyboard, on the i8042 port): usable, "
           "taken without --link\n"
           "  evdev:/dev/input/event5 (USB Keyboard): usable\n"
           "  console:/dev/tty0 (the Linux virtual console): not usable (permission denied); "
           "fix: run as root (sudo)\n"
           "  serio:serio0 (i8042 KBD port, driver atkbd): not usable (needs root); fix: run as "
           "root (sudo)\n" +
           aux + writeOnly("alice") +
           "A run without --link uses --link=evdev:/dev/input/event3.\n"},
      {"nobody", m.As(1001, "bob", {"bob"}, {"bob"}), 1,
       "LED paths on this machine for bob:\n" + sim +
           "  evdev:/dev/input/event3 (AT Translated Set 2 keyboard, on the i8042 port): not "
           "usable (permission denied); fix: " +
           kUsermod +
           "\n"
           "  evdev:/dev/input/event5 (USB Keyboard): not usable (permission denied); fix: " +
           kUsermod +
           "\n"
           "  console:/dev/tty0 (the Linux virtual console): not usable (permission denied); "
           "fix: run as root (sudo)\n"
           "  serio:serio0 (i8042 KBD port, driver atkbd): not usable (needs root); fix: run as "
           "root (sudo)\n" +
           aux + writeOnly("bob") +
           "A run without --link finds no usable LED path: apply a fix above, or try the tools "
           "with --link=sim.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    // Starting at -1 makes the test fail if no status is handed back, since only 0 and 1 are
    // expected.
    int status = -1;
    const std::string text = Tidy(Doctor({c.env, "", {}, 0}, &status), m);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(status, c.status);
  }
}

TEST(Doctor, AGroupJoinedSinceThisLoginNeedsOnlyANewLogin) {
  const FakeMachine m;
  // groups lacks k7rload and memberOf has it, so the check still refuses the keyboard, but the
  // advice shrinks from usermod to a new login.
  const auto text = Doctor({m.As(1001, "bob", {"bob"}, {"bob", "k7rload"}), "", {}, 0});
  EXPECT_NE(text.find("(USB Keyboard): not usable (permission denied); fix: log in again: bob "
                      "joined the group k7rload after this session began\n"),
            std::string::npos)
      << text;
}

// The rule of a run without --link over what the probes found: the console first (it hands
// the keyboard driver whole LED states by itself), then the keyboards (the i8042 one before
// others); serio and sim never.
TEST(Doctor, TheDefaultIsTheConsoleElseTheFirstUsableKeyboard) {
  const FakeMachine m;
  auto rootOnUsb = m.As(0, "root", {"root"}, {"root"});
  // The check from As would open everything to root, so it is replaced by one that refuses the
  // console and event3, which leaves event5 as the first usable keyboard. The lambda holds m by
  // reference, so m must outlive the environment.
  rootOnUsb.check = [&m](const std::string& backend, const std::string& path) {
    return backend == "console" || path == m.Dev("input/event3") ? EACCES : 0;
  };
  EXPECT_NE(Doctor({rootOnUsb, "", {}, 0}).find("uses --link=evdev:" + m.Dev("input/event5")),
            std::string::npos);

  auto consoleOnly = rootOnUsb;
  // The opposite case: every backend but the console is refused, so the choice falls on the
  // console with no keyboard to compete.
  consoleOnly.check = [](const std::string& backend, const std::string&) {
    return backend == "console" ? 0 : EACCES;
  };
  EXPECT_NE(Doctor({consoleOnly, "", {}, 0}).find("uses --link=console:" + m.Dev("tty0")),
            std::string::npos);

  // The device files stay on disk while the sysfs entries go, so the empty evdev and serio results
  // show that both are listed from sysfs. dev/tty0 stays too, hence the console is still the
  // default.
  m.Remove("sys/class/input");
  m.Remove("sys/bus/serio/devices/serio0");
  m.Remove("sys/bus/serio/devices/serio1");
  const auto bare = Tidy(Doctor({m.As(0, "root", {"root"}, {"root"}), "", {}, 0}), m);
  EXPECT_NE(bare.find("  evdev (no keyboard with lock LEDs): not usable (none found); fix: plug "
                      "in a PS/2 keyboard"),
            std::string::npos)
      << bare;
  // A kind with nothing found still gets one line in place of its devices; for serio that line
  // offers no fix.
  EXPECT_NE(bare.find("  serio (no serio ports): not usable (none found)\n"), std::string::npos)
      << bare;
  EXPECT_NE(bare.find("uses --link=console:/dev/tty0.\n"), std::string::npos) << bare;
}

TEST(Doctor, SerioWantsRootAndSerioRaw) {
  // Without the serio_raw directory root lacks only the module. A user lacks both, and the report
  // names the missing root right while folding the module load into the same fix.
  const FakeMachine noRaw(false);
  const auto asRoot = Doctor({noRaw.As(0, "root", {"root"}, {"root"}), "", {}, 0});
  EXPECT_NE(asRoot.find("serio:serio0 (i8042 KBD port, driver atkbd): not usable (serio_raw is "
                        "not loaded); fix: sudo modprobe serio_raw\n"),
            std::string::npos)
      << asRoot;
  const auto asUser = Doctor({noRaw.As(1000, "alice", {"input"}, {"input"}), "", {}, 0});
  EXPECT_NE(asUser.find("serio:serio0 (i8042 KBD port, driver atkbd): not usable (needs root); "
                        "fix: run as root (sudo), after sudo modprobe serio_raw\n"),
            std::string::npos)
      << asUser;
}

// Kernel paths: 4 LED writes per byte (the start byte too), each 65 ms or DLDELAY apart; sim
// and serio: 50 ms, 10 ms after every second byte, DLDELAY before every write.
TEST(Doctor, EachPathGivesTheDownloadTimeOfTheFile) {
  const FakeMachine m;
  // Membership in input opens the event devices but not the console, serio or hidraw, so times are
  // checked both on usable lines and on lines that carry a fix.
  const auto env = m.As(1000, "alice", {"input"}, {"input"});
  // kernel is the time expected for evdev and the console, paced the one for sim and serio; hidraw
  // has a pace of its own.
  struct Case {
    std::size_t bytes;
    int ledDelay;
    const char* kernel;
    const char* paced;
    const char* hidraw;
  };
  // For 125 bytes, 126 go out with the start byte: 4 x 126 x 65 = 32760 ms, 50 + 10 x 63 = 680 ms
  // and 50 + 504 x 12 = 6098 ms. With DLDELAY 100 the same 504 writes take 50400 ms on the kernel
  // paths, 50400 + 680 = 51080 ms on the paced ones and 50 + 504 x 102 = 51458 ms on hidraw.
  const Case cases[] = {
      // 4 x 1001 x 65 ms; 50 + 10 x 500 ms; 50 + 4 x 1001 x (10 + 2) ms
      {1000, 0, "about 4 min 20 s", "about 5.1 s", "about 48 s"},
      {125, 0, "about 33 s", "about 0.7 s", "about 6.1 s"},
      {253, 0, "about 1 min 6 s", "about 1.3 s", "about 12 s"},
      // DLDELAY above 65 ms paces every kind
      {125, 100, "about 50 s", "about 51 s", "about 51 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto text = Doctor({env, "JET1.K7R", c.bytes, c.ledDelay});
    // Each expected piece runs from the device's description to the end of its line, so the time
    // has to follow the status or the fix on that same line and cannot be matched from another
    // device.
    for (const auto& [path, time] :
         {std::pair{"(AT Translated Set 2 keyboard, on the i8042 port): usable, taken without "
                    "--link; JET1.K7R downloads in ",
                    c.kernel},
          {"(the Linux virtual console): not usable (permission denied); fix: run as root "
           "(sudo); JET1.K7R downloads in ",
           c.kernel},
          {"(i8042 KBD port, driver atkbd): not usable (needs root); fix: run as root (sudo); "
           "JET1.K7R downloads in ",
           c.paced},
          {"(no hardware)): usable; JET1.K7R downloads in ", c.paced},
          {"/dev/hidraw0 (again after the keyboard is plugged in anew), or run as root; JET1.K7R "
           "downloads in ",
           c.hidraw}})
      EXPECT_NE(text.find(std::string(path) + time + "\n"), std::string::npos)
          << path << time << "\n"
          << text;
  }
  // Only where a download could go, now or after the fix.
  EXPECT_EQ(Doctor({env, "JET1.K7R", 100, 0}).find("(not the keyboard's port); JET1"),
            std::string::npos);
  // Without imageBytes no line speaks of a download, not even for the usable paths.
  EXPECT_EQ(Doctor({env, "", {}, 0}).find("downloads"), std::string::npos);
}

TEST(Doctor, DurationsReadAsAUserSaysThem) {
  // Several values sit at the rounding edges: below 10 s one decimal is kept, so 9949 gives 9.9,
  // while 9999 gives 10 without a decimal. 59500 rounds to 60 whole seconds and turns into 1 min 0
  // s. An hour stays 60 min.
  const std::pair<std::int64_t, const char*> cases[] = {{0, "about 0.0 s"},
                                                        {680, "about 0.7 s"},
                                                        {9'949, "about 9.9 s"},
                                                        {9'999, "about 10 s"},
                                                        {59'499, "about 59 s"},
                                                        {59'500, "about 1 min 0 s"},
                                                        {260'260, "about 4 min 20 s"},
                                                        {3'600'000, "about 60 min 0 s"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(DurationText(ms), text) << ms;
}

}  // namespace
}  // namespace app
