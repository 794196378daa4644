/*
 * Lends a PS/2 keyboard port from atkbd to serio_raw for each transfer and gives it back
 * afterwards. SerioLink::Open() checks root, bus, port and driver, locks the port and first
 * returns it to atkbd if needed. A channel then reports its transfers to the link, where
 * TransferBegins() leads to Take() and TransferEnds() to GiveBack(). LED states arrive in Write(),
 * which uses the raw wire while wire_ is set and the spaced kernel side otherwise. away_ says that
 * the port may be off atkbd, and must stay in step with what the guardian has been told.
 */
#include "link/serio/serio_link.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "console/interrupt.h"
#include "link/link_error.h"

namespace ledlink {
namespace {

constexpr const char* kOtherPaths = "use --link=evdev or --link=console";

// Holds the port for this run and its guardian: a flock on the port's sysfs directory, shared
// with the guardian by the fork, so it lasts until the keyboard is back on atkbd.
platform::UniqueFd LockPort(const SerioPort& port, std::int64_t waitUs, console::Clock& clock) {
  platform::UniqueFd fd(open(port.Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd)
    throw LinkError("--link=serio: cannot open " + port.Dir() + ": " + std::strerror(errno) + ".");
  // The lock is tried before the deadline is looked at, so a wait of 0 still makes one attempt.
  const std::int64_t until = clock.NowUs() + waitUs;
  for (;;) {
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK && errno != EINTR) return fd;  // no locks here: go without
    if (clock.NowUs() >= until)
      throw LinkError("--link=serio: " + port.name() +
                      " is busy: another run of k7rload or svqload is using it.");
    clock.DelayMs(10);
  }
}

}  // namespace

// The way of one channel's LED states: the keyboard model is given this object as its sink, and
// the sink passes each state to SerioLink::Write().
struct SerioLink::ChannelParts : public LedSink {
  explicit ChannelParts(SerioLink& l) : link(l), keyboard(*this) {}
  void ShowLeds(std::uint8_t state, LedPath) override { link.Write(state); }
  SerioLink& link;
  KeyboardModel keyboard;
};

// Turns a failed write into a LinkError for states sent through the spacer. The places that
// restore the user's LEDs call port_.WriteLeds() directly, so a failure there does not raise this
// error.
void SerioLink::KernelSide::ShowLeds(std::uint8_t state, LedPath) {
  if (!port.WriteLeds(state))
    throw LinkError("serio: setting the keyboard LEDs through " + port.EventDevicePath() +
                    " failed.");
}

std::unique_ptr<SerioLink> SerioLink::Open(SerioOptions o, console::Clock& clock,
                                           console::KeySource& terminalKeys) {
  if (!o.root)
    throw LinkError(
        "--link=serio needs root: it hands the keyboard's port from atkbd to serio_raw "
        "for each transfer; run it as root, or " +
        std::string(kOtherPaths) + ".");
  if (!SerioBusPresent(o.roots))
    throw LinkError("--link=serio: this system has no serio bus (" + o.roots.sys +
                    "/bus/serio), so no PS/2 port to write to; " + kOtherPaths + ".");
  std::string name = o.port;
  if (name.empty()) {
    const auto ports = FindI8042KeyboardPorts(o.roots);
    if (ports.empty())
      throw LinkError(
          "--link=serio: no i8042 keyboard port found; this path needs a keyboard on a "
          "PS/2 port (a USB keyboard has none): " +
          std::string(kOtherPaths) + ".");
    name = ports.front();
  }
  SerioPort port(o.roots, name);
  if (!port.Exists())
    throw LinkError("--link=serio: there is no port " + name + " (" + port.Dir() + ").");
  if (!SerioDriverAvailable(o.roots, kSerioRawDriver))
    throw LinkError("--link=serio: serio_raw is not available; load it with `modprobe serio_raw`.");
  // An unbound port passes this test as well, as does one on serio_raw; the description check
  // below then decides whether it may be taken.
  const auto usable = [](const std::string& d) {
    return d == kAtkbdDriver || d == kSerioRawDriver || d.empty();
  };
  if (!usable(port.Driver()))
    throw LinkError("--link=serio: " + name + " is busy: the driver " + port.Driver() +
                    " holds it, not atkbd (name the keyboard's port: --link=serio:serioN).");
  // A port no keyboard driver holds is given to atkbd only when it is the i8042 keyboard's:
  // the mouse's port without psmouse, or one a user gave serio_raw, is not ours to take.
  const std::string description = port.Description();
  if (port.Driver() != kAtkbdDriver && description.rfind(kI8042KeyboardDescription, 0) != 0)
    throw LinkError(
        "--link=serio: " + name + " is not a keyboard's port (\"" + description + "\", " +
        (port.Driver().empty() ? std::string("no driver holds it") : "serio_raw holds it") +
        "); name the keyboard's port (--link=serio:serioN), or give none and the i8042 "
        "keyboard port is taken.");

  platform::UniqueFd lockFd = LockPort(port, o.lockWaitUs, clock);
  std::ostream& notices = o.notices ? *o.notices : std::cerr;
  try {
    // Read again now that the lock is held: a run that was still using the port during the wait
    // may have given it back meanwhile.
    const std::string driver = port.Driver();
    if (driver != kAtkbdDriver) {
      if (driver == kSerioRawDriver)
        notices << "serio: " << name << " was left on serio_raw by a run that did not end; "
                << "giving it back to atkbd first.\n";
      else
        notices << "serio: no driver holds " << name << "; giving it to atkbd first.\n";
      notices.flush();
      port.Bind(kAtkbdDriver, o.bindTimeoutUs, clock);
    }
    return std::unique_ptr<SerioLink>(
        new SerioLink(std::move(port), std::move(lockFd), std::move(o), clock, terminalKeys));
  } catch (const LinkError& e) {
    // The inner messages start with "serio: ", so the prefix makes "--link=serio: ...", the same
    // form as the errors thrown above.
    throw LinkError(std::string("--link=") + e.what());
  }
}

SerioLink::SerioLink(SerioPort port, platform::UniqueFd lockFd, SerioOptions options,
                     console::Clock& clock, console::KeySource& terminalKeys)
    : port_(std::move(port)),
      lockFd_(std::move(lockFd)),
      options_(std::move(options)),
      clock_(clock),
      keys_(terminalKeys),
      kernelSide_(port_),
      spacer_(clock, kernelSide_) {
  if (!options_.traceFile.empty()) {
    trace_.open(options_.traceFile, std::ios::out | std::ios::trunc);
    if (!trace_) throw LinkError("serio: cannot write the trace file " + options_.traceFile + ".");
  }
  // Started last, so a trace file that cannot be written ends the constructor before there is a
  // guardian. It gets the lock's descriptor to keep the port locked until it has finished.
  guardian_ = std::make_unique<SerioGuardian>(port_, lockFd_.Get());
}

SerioLink::~SerioLink() {
  // Passing true keeps a failed bind from throwing out of the destructor; away_ then stays set,
  // and Release(false) below leaves the port to the guardian.
  if (away_) GiveBack(true);
  if (changedOutside_ && userLeds_) {
    try {
      if (const auto end = spacer_.lastWriteEndUs())
        clock_.SleepUntilUs(*end + spacer_.spacingUs());
    } catch (...) {
      // Unwinding from a signal: the clock will not sleep; the LEDs are set all the same.
    }
    port_.WriteLeds(*userLeds_);
  }
  guardian_->Release(!away_);
  // Closing this descriptor does not free the lock while the guardian still has its own copy,
  // because a flock belongs to the open file both share.
  lockFd_.Reset();
}

std::unique_ptr<LedChannel> SerioLink::NewChannel(Controller) {
  // The parts are held by pointer, so the keyboard model handed to the channel keeps its address
  // when the vector grows. The channel is also given this link as its observer, so the link has to
  // outlive it.
  channels_.push_back(std::make_unique<ChannelParts>(*this));
  ChannelParts& parts = *channels_.back();
  auto channel = std::make_unique<LedChannel>(clock_, parts.keyboard, parts.keyboard);
  channel->SetTransferObserver(this);
  return channel;
}

void SerioLink::Trace(const std::string& line) {
  if (trace_.is_open()) trace_ << line << '\n';
}

std::string SerioLink::AwaitRawDevice() const {
  // The bind can be done before the device node exists, so both the path and the file are polled
  // every millisecond. The path is still empty at the deadline if no raw device was found, and the
  // message then says /dev/serio_rawN.
  const std::int64_t until = clock_.NowUs() + options_.deviceTimeoutUs;
  for (;;) {
    const std::string path = port_.RawDevicePath();
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec)) return path;
    if (clock_.NowUs() >= until)
      throw LinkError("serio: serio_raw took " + port_.name() + " but its device " +
                      (path.empty() ? std::string("/dev/serio_rawN") : path) + " did not appear.");
    clock_.DelayMs(1);
  }
}

void SerioLink::TransferBegins() { Take(); }

void SerioLink::TransferEnds(bool unwinding) { GiveBack(unwinding); }

void SerioLink::Take() {
  if (wire_) return;
  // Once a state has been written outside a transfer, the LEDs no longer show the user's own
  // setting, so the value saved earlier is kept.
  if (!changedOutside_) userLeds_ = port_.ReadLeds();
  // The guardian is told before the port moves, so a run that dies during the bind is covered. If
  // Taking() throws, away_ is still false and the port has not been touched.
  guardian_->Taking();
  away_ = true;
  try {
    port_.Bind(kSerioRawDriver, options_.bindTimeoutUs, clock_);
    const std::string path = AwaitRawDevice();
    platform::UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
      // Saved at once, since building the message may change errno.
      const int err = errno;
      throw LinkError("serio: cannot open " + path + ": " +
                      (err == EBUSY ? std::string("the port is busy") : std::strerror(err)) + ".");
    }
    wire_ = std::make_unique<RawKeyboard>(std::move(fd), port_.name(), clock_, options_.timing);
  } catch (...) {
    // With true, a second failure while binding back is swallowed and the caller gets the error
    // that stopped the transfer.
    GiveBack(true);
    throw;
  }
  transferStartUs_ = clock_.NowUs();
  Trace("# transfer begins on " + port_.name());
}

void SerioLink::GiveBack(bool unwinding) {
  // The counters belong to the wire, so they are added to the totals and traced before it is
  // destroyed. Resetting it ahead of the bind also lets go of the raw device and sends later
  // writes to the kernel side.
  if (wire_) {
    const WireStats& s = wire_->stats();
    total_.writes += s.writes;
    total_.wireUs += s.wireUs;
    total_.maxWriteUs = std::max(total_.maxWriteUs, s.maxWriteUs);
    total_.resends += s.resends;
    total_.strayBytes += s.strayBytes;
    Trace("# transfer ends: " + std::to_string(s.writes) + " writes in " +
          std::to_string(clock_.NowUs() - transferStartUs_) + " us, acknowledged in " +
          std::to_string(s.wireUs) + " us (longest " + std::to_string(s.maxWriteUs) + " us), " +
          std::to_string(s.resends) + " resends, " + std::to_string(s.strayBytes) + " other bytes");
    wire_.reset();
  }
  // Makes a repeated call harmless, such as the destructor's after a normal end of transfer.
  if (!away_) return;
  try {
    port_.Bind(kAtkbdDriver, options_.bindTimeoutUs, clock_);
  } catch (...) {
    // The guardian still thinks the keyboard away and gives it back when we end.
    if (!unwinding) throw;
    return;
  }
  // Cleared only after the bind has succeeded; clearing it earlier would make the destructor tell
  // the guardian that the keyboard is back when it may not be.
  away_ = false;
  guardian_->GaveBack();
  Trace("# back on atkbd");
  if (!userLeds_) return;
  // atkbd makes a new input device; the console usually sets its LEDs by itself.
  const std::int64_t until = clock_.NowUs() + options_.deviceTimeoutUs;
  // ReadLeds() gives nothing until the new input device can be read. At the deadline the loop just
  // ends and the write below is still tried.
  while (!port_.ReadLeds() && clock_.NowUs() < until) {
    // A signal on its way out must not cut this short: the user's LEDs go back all the same.
    if (unwinding)
      clock_.SleepThroughSignalsUntilUs(clock_.NowUs() + 1000);
    else
      clock_.DelayMs(1);
  }
  if (port_.WriteLeds(*userLeds_)) Trace("# restored leds " + std::to_string(*userLeds_));
}

void SerioLink::Write(std::uint8_t state) {
  // Three lock LEDs, so only the low three bits count: 9 becomes 1.
  state &= 7;
  if (wire_) {
    // Taken before the write, so a trace line holds the start within the transfer, the state and
    // the time the write took: "1200 5 900" is state 5, begun at 1200 us and done 900 us later.
    const std::int64_t at = clock_.NowUs() - transferStartUs_;
    const std::int64_t took = wire_->SetLeds(state);
    Trace(std::to_string(at) + " " + std::to_string(state) + " " + std::to_string(took));
    return;
  }
  // The user's LEDs are read before the first change, unless Take() has saved them already. The
  // flag is set ahead of the write, so the destructor restores them even if that write throws.
  if (!changedOutside_ && !userLeds_) userLeds_ = port_.ReadLeds();
  changedOutside_ = true;
  spacer_.ShowLeds(state, LedPath::Bios);
}

std::unique_ptr<Link> OpenSerioLink(const LinkOptions& options, console::Clock& clock,
                                    console::KeySource& terminalKeys) {
  SerioOptions o;
  o.port = options.device;
  // The effective uid counts, as in ProbeEnv; an empty device name makes Open() look for the i8042
  // keyboard port.
  o.root = geteuid() == 0;
  o.traceFile = options.serioTrace;
  return SerioLink::Open(std::move(o), clock, terminalKeys);
}

}  // namespace ledlink
