#pragma once
// The run's LED link, chosen by the typed settings app/ reads from the command line:
//   --link=sim               a simulated controller behind a keyboard model (no hardware)
//   --link=evdev[:DEVICE]    a keyboard's input device, or without DEVICE every keyboard with
//                            lock LEDs at once (as the console drives them)
//   --link=console[:TTY]     the Linux virtual console's LED and lock-flag ioctls (/dev/tty0)
//   --link=serio[:serioN]    the PS/2 keyboard line itself, taken from atkbd for each transfer
//                            (root only; never chosen unless named; see serio/serio_link.h)
//   --link=hidraw[:NODE]     a USB keyboard's LED report through its hidraw node, one
//                            acknowledged write per state (never chosen unless named)
//   no --link                the console when it can be set, else a keyboard's input device (the
//                            rule is DefaultPaths(), shared with --check), else LinkError
//
// link/ holds what every backend shares: the LED channel (a byte as four LED states), the
// transfer's pacing, the keyboard model the channels talk to, the probes --check prints, and
// the backend table (link_open.cc), the one place a backend is named. Each backend lives in its
// folder: sim/ (the simulated controller), kernel/ (evdev and console and the kernel driver's
// pacing), serio/ (the raw PS/2 line and its guardian), hidraw/ (USB keyboards' LED reports).
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "console/ports.h"
#include "link/led_channel.h"
#include "link/link_error.h"
#include "link/link_probe.h"

// The namespace is ledlink, not link: POSIX declares a function link() in <unistd.h>.
namespace ledlink {

enum class Controller { Stick, Throttle };

// What the command line asks of the link, already checked against the option table.
struct LinkOptions {
  std::string backend;  // a name of Backends(); empty: the first default path that opens
  std::string device;   // what followed "backend:"; empty: the backend's own default
  // --link=sim: the controller's answer at every download prompt (--sim-answer); with None it
  // never answers and the tool waits for the user's key.
  enum class SimAnswer { Enter, Backspace, None };
  SimAnswer simAnswer = SimAnswer::Enter;
  // The user's lock LEDs (--sim-leds, bit 0 Scroll, 1 Num, 2 Caps): the keyboard starts with
  // them and gets them back after each transfer and when the link goes. Num Lock alone by
  // default: what most users have at their keyboard while they run the tools.
  std::uint8_t simUserLeds = kNumLock;
  // --sim-out: the image bytes received after the start byte; a second controller of the same
  // run writes FILE.throttle. Empty: not written.
  std::string simOut;
  // --sim-trace: one line per LED write, "# restored leds N" after the user's LEDs were put
  // back; likewise FILE.throttle for the second controller. Empty: not written.
  std::string simTrace;
  // --serio-trace: one line per LED write on the wire and its acknowledgement.
  std::string serioTrace;
};

class Link {
 public:
  // Throws LinkError with the one line for stderr when no backend can be had. Call it before
  // the first screen is drawn.
  static std::unique_ptr<Link> Open(const LinkOptions& options, console::Clock& clock,
                                    console::KeySource& terminalKeys);

  // Restores the LEDs the user had and hands LED control back; safe during unwinding.
  virtual ~Link() = default;

  // The keys the tool reads from now on: with the sim, the terminal's keys plus what the
  // simulated controller types at the download prompts; otherwise the terminal's keys.
  virtual console::KeySource& keys() = 0;

  // A channel to one controller. k7rload takes a Stick channel for the stick side and a
  // Throttle channel for the setup side; the Link outlives its channels.
  virtual std::unique_ptr<LedChannel> NewChannel(Controller which) = 0;

  // A short name for messages: "sim", "evdev /dev/input/event3", "console /dev/tty0",
  // "serio serio0".
  virtual std::string Describe() const = 0;
};

// One row of the backend table: the only place the --link names are written. Help texts and
// error messages read them from here.
struct BackendInfo {
  const char* name;    // the --link value
  const char* device;  // what may follow "name:"; empty when nothing may
  const char* description;
  std::unique_ptr<Link> (*open)(const LinkOptions& options, console::Clock& clock,
                                console::KeySource& terminalKeys);
  // Every path of this kind the machine offers and whether this user may use it; nothing is
  // written and no keyboard is taken.
  std::vector<PathReport> (*probe)(const ProbeEnv& env);
  // How long a download of `bytes` image bytes takes on it, with DLDELAY `ledDelayMs`.
  std::int64_t (*downloadMs)(std::size_t bytes, int ledDelayMs);
};

std::span<const BackendInfo> Backends();

}  // namespace ledlink
