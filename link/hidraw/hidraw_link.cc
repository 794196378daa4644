/*
 * Finds a USB keyboard's hidraw node, shows LED states on it as output reports and puts the user's
 * own LEDs back afterwards. A channel's state comes through ChannelParts to Write, on to the
 * spacer, and by ReportWriter to Send, which writes the report and times it. SaveOnce has to run
 * before the first report, because saved_ also supplies the LEDs a state does not name. changed_
 * marks a restore as owed; RestoreNow pays it by calling Send directly, past the spacer.
 */
#include "link/hidraw/hidraw_link.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console/interrupt.h"
#include "link/kernel/evdev_device.h"
#include "link/link_error.h"
#include "link/quiet_sleep.h"
#include "platform/unique_fd.h"

namespace ledlink {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOtherPaths = "use --link=evdev or --link=console";

// Two decimals, rounded: 1'200'000 us gives "1.20", and 1'004'000 us gives "1.00".
std::string Seconds(std::int64_t us) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(us) / 1e6);
  return text;
}

std::string ListOf(const std::vector<HidrawKeyboard>& keyboards) {
  std::string list;
  for (const auto& k : keyboards)
    list += (list.empty() ? "" : ", ") + k.hidraw + " (" +
            (k.name.empty() ? std::string("a keyboard") : k.name) + ", " + k.event + ")";
  return list;
}

// With no device named, exactly one keyboard must be found. A named device is compared as path
// text, so another spelling of the same node does not match.
HidrawKeyboard Choose(const HidrawOptions& o) {
  const auto keyboards = FindHidrawKeyboards(o.sysRoot, o.devRoot);
  if (o.device.empty()) {
    if (keyboards.empty())
      throw LinkError(
          "--link=hidraw: no USB keyboard with lock LEDs has a hidraw node here (a PS/2 "
          "keyboard has none): " +
          std::string(kOtherPaths) + ".");
    if (keyboards.size() > 1)
      throw LinkError("--link=hidraw: " + std::to_string(keyboards.size()) +
                      " USB keyboards with lock LEDs: " + ListOf(keyboards) +
                      "; name the one the controller is behind: --link=hidraw:/dev/hidrawN.");
    return keyboards.front();
  }
  for (const auto& k : keyboards)
    if (k.hidraw == o.device) return k;
  // Only the last path component is looked up, /dev/hidraw4 as class/hidraw/hidraw4, to tell
  // another device's hidraw node from a path that is none. With ec a failed lookup counts as
  // absent instead of throwing.
  std::error_code ec;
  const std::string node = fs::path(o.device).filename().string();
  if (fs::exists(fs::path(o.sysRoot) / "class/hidraw" / node, ec))
    throw LinkError("--link=hidraw: " + o.device + " is not the node of a keyboard with lock LEDs" +
                    (keyboards.empty() ? std::string() : "; those are: " + ListOf(keyboards)) +
                    ".");
  throw LinkError(
      "--link=hidraw: " + o.device + " is not a hidraw node" +
      (keyboards.empty() ? std::string() : "; the keyboards' nodes: " + ListOf(keyboards)) + ".");
}

}  // namespace

// What the guardian needs to put the LEDs back, laid out before its fork.
struct HidrawLink::RescuePlan {
  // Fixed arrays, so that Run can pass the paths to open in the forked process without the heap.
  char node[PATH_MAX];
  char event[PATH_MAX];
  HidLedReport report;
  std::uint32_t savedLeds;

  // In the guardian: the kernel's LEDs as they are now when its event device answers, else
  // those the tool saved; system calls only.
  static void Run(const void* p, bool taken) {
    if (!taken) return;
    const auto& plan = *static_cast<const RescuePlan*>(p);
    std::uint32_t leds = plan.savedLeds;
    // In the forked guardian: UniqueFd's close is the plain system call.
    if (const platform::UniqueFd ev(open(plan.event, O_WRONLY | O_NOCTTY | O_CLOEXEC)); ev) {
      // Four bytes hold LED codes 0 to 31, code n at bit n of leds: Num Lock (0) and Kana (4) give
      // 0x11.
      unsigned char bits[4] = {};
      if (ioctl(ev.Get(), EVIOCGLED(sizeof bits), bits) >= 0)
        leds = std::uint32_t{bits[0]} | std::uint32_t{bits[1]} << 8 | std::uint32_t{bits[2]} << 16 |
               std::uint32_t{bits[3]} << 24;
    }
    std::uint8_t out[kMaxLedReportBytes + 1];
    const std::size_t len = FillLedReport(plan.report, LedStateFromEvdevBits(leds), leds, out);
    // Each try opens the node anew, and a short write counts as a failure. Five failures sleep 5 x
    // 100 ms, about half a second in all.
    for (int attempt = 0; attempt < 5; ++attempt) {
      platform::UniqueFd fd(open(plan.node, O_WRONLY | O_NOCTTY | O_CLOEXEC));
      if (fd) {
        const ssize_t n = write(fd.Get(), out, len);
        fd.Reset();
        if (n == static_cast<ssize_t>(len)) return;
      }
      // Real time, not the link's clock: this runs in the guardian after the tool is gone,
      // where a clock object of the tool's (a test's virtual one, too) means nothing.
      timespec ts{0, 100'000'000};
      nanosleep(&ts, nullptr);
    }
  }
};

struct HidrawLink::ChannelParts : public LedSink {
  explicit ChannelParts(HidrawLink& l) : link(l), keyboard(*this) {}
  // LedDelay is read for each state, so a change to it during a transfer applies from the next
  // state on.
  void ShowLeds(std::uint8_t state, LedPath) override {
    link.Write(state, channel ? channel->LedDelay : 0);
  }
  HidrawLink& link;
  KeyboardModel keyboard;
  // Not owned: the caller of NewChannel owns the channel. Null until NewChannel has built it,
  // since the channel needs keyboard first.
  LedChannel* channel = nullptr;
};

void HidrawLink::ReportWriter::ShowLeds(std::uint8_t state, LedPath) { link_.Send(state); }

std::unique_ptr<HidrawLink> HidrawLink::Open(HidrawOptions o, console::Clock& clock,
                                             console::KeySource& terminalKeys) {
  HidrawKeyboard keyboard = Choose(o);
  int error = 0;
  auto node = o.open(keyboard.hidraw, error);
  if (!node) {
    const std::string fix = HidrawFix(o.uid, o.user, keyboard.hidraw, error);
    throw LinkError("--link=hidraw: " + keyboard.hidraw + ": " +
                    (error == EACCES || error == EPERM ? std::string("no write access")
                                                       : std::strerror(error)) +
                    (fix.empty() ? "" : "; " + fix) + ".");
  }
  const auto descriptor = node->ReportDescriptor();
  if (descriptor.empty())
    throw LinkError("--link=hidraw: cannot read the report descriptor of " + keyboard.hidraw + ".");
  const auto report = FindLedOutputReport(descriptor);
  if (!report)
    throw LinkError("--link=hidraw: " + keyboard.hidraw + " (" + keyboard.name +
                    ") has no LED output report with Num, Caps and Scroll Lock; " + kOtherPaths +
                    ".");
  // Only tests that the LEDs can be read; SaveOnce reads the value afresh. Without this check
  // KernelLeds could fall back to 0, and the restore would switch the user's LEDs off.
  if (!o.kernelLeds(keyboard))
    throw LinkError("--link=hidraw: cannot read the LEDs the kernel holds for " + keyboard.event +
                    " (neither through it nor from its LED class devices); load the "
                    "input_leds module, or run as root.");
  return std::unique_ptr<HidrawLink>(new HidrawLink(std::move(keyboard), std::move(node), *report,
                                                    std::move(o), clock, terminalKeys));
}

HidrawLink::HidrawLink(HidrawKeyboard keyboard, std::unique_ptr<HidrawNode> node,
                       HidLedReport report, HidrawOptions options, console::Clock& clock,
                       console::KeySource& terminalKeys)
    : keyboard_(std::move(keyboard)),
      node_(std::move(node)),
      report_(report),
      options_(std::move(options)),
      clock_(clock),
      keys_(terminalKeys),
      writer_(*this),
      spacer_(clock, writer_, kHidrawGapUs) {}

// Nothing may be thrown out of here. If the restore fails, changed_ stays true, and Release is
// told that the LEDs are not back.
HidrawLink::~HidrawLink() {
  try {
    RestoreNow(true);
  } catch (...) {
    // A keyboard that has gone takes no report; the guardian tries once more.
  }
  if (guardian_) guardian_->Release(!changed_);
}

std::unique_ptr<LedChannel> HidrawLink::NewChannel(Controller) {
  // Held by pointer, so the parts keep their address when the vector grows: the channel refers to
  // parts.keyboard. They live as long as the link, so a channel must not be used after it.
  channels_.push_back(std::make_unique<ChannelParts>(*this));
  ChannelParts& parts = *channels_.back();
  auto channel = std::make_unique<LedChannel>(clock_, parts.keyboard, parts.keyboard);
  parts.channel = channel.get();
  channel->SetTransferObserver(this);
  return channel;
}

std::uint32_t HidrawLink::KernelLeds() const {
  if (const auto leds = options_.kernelLeds(keyboard_)) return *leds;
  return saved_.value_or(0);
}

// Called by TransferBegins and by Write, so a state written outside a transfer is covered too.
// Later calls return at once, which keeps the link to one guardian.
void HidrawLink::SaveOnce() {
  if (saved_) return;
  saved_ = KernelLeds();
  shown_ = LedStateFromEvdevBits(*saved_);
  if (!options_.guardian) return;
  plan_ = std::make_unique<RescuePlan>();
  // The terminating zero needs a place as well: the longest path that passes has PATH_MAX - 1
  // characters.
  if (keyboard_.hidraw.size() >= PATH_MAX || keyboard_.event.size() >= PATH_MAX)
    throw LinkError("hidraw: the path of " + keyboard_.hidraw + " is too long.");
  std::memcpy(plan_->node, keyboard_.hidraw.c_str(), keyboard_.hidraw.size() + 1);
  std::memcpy(plan_->event, keyboard_.event.c_str(), keyboard_.event.size() + 1);
  plan_->report = report_;
  plan_->savedLeds = *saved_;
  // Made last, with the plan full: the forked process works from its own copy and sees no later
  // change to plan_.
  guardian_ =
      std::make_unique<ExitGuardian>(GuardianRescue{RescuePlan::Run, plan_.get()}, -1, "hidraw");
}

void HidrawLink::TransferBegins() { SaveOnce(); }

void HidrawLink::TransferEnds(bool unwinding) { RestoreNow(unwinding); }

void HidrawLink::Write(std::uint8_t state, std::int16_t ledDelayMs) {
  SaveOnce();
  state &= 7;
  // A LedDelay of 25 gives 25'000 us; 0, 5 or a negative one gives the least gap of 10'000 us.
  spacer_.SetSpacingUs(std::max<std::int64_t>(kHidrawGapUs, std::int64_t{ledDelayMs} * 1000));
  // Both marks are set before the report goes out, so a kill or a failed write in between still
  // leads to a restore.
  if (!changed_ && guardian_) guardian_->Taking();
  changed_ = true;
  // A controller takes the data bits when Caps Lock changes: a first state the keyboard
  // already shows goes out after its other Caps Lock phase.
  if (state == shown_) spacer_.ShowLeds(state ^ kCapsLock, LedPath::Kbc);
  // With Num Lock shown and asked for again, Num and Caps go out first, then Num alone, both
  // through the spacer.
  spacer_.ShowLeds(state, LedPath::Kbc);
}

void HidrawLink::Send(std::uint8_t state) {
  const auto bytes = BuildLedReport(report_, state, saved_.value_or(0));
  const std::int64_t start = clock_.NowUs();
  const int error = node_->Write(bytes);
  const std::int64_t took = clock_.NowUs() - start;
  if (error != 0)
    throw LinkError("hidraw " + keyboard_.hidraw + ": the keyboard took no LED report (" +
                    std::strerror(error) + "); the transfer is ended.");
  // Known only once the write has returned; exactly 1'000'000 us still passes. After either error
  // shown_ keeps the last state taken in time.
  if (took > kHidrawWriteLimitUs)
    throw LinkError("hidraw " + keyboard_.hidraw + ": the keyboard took " + Seconds(took) +
                    " s to take an LED report (more than 1 s); the transfer is ended.");
  shown_ = state;
}

void HidrawLink::RestoreNow(bool unwinding) {
  if (!saved_ || !changed_) return;
  // Send bypasses the spacer, so the gap after the last state has to be waited out here.
  WaitOutLastGap(spacer_, clock_, unwinding);
  // What the kernel holds now: a lock key pressed during the run counts.
  const std::uint32_t leds = KernelLeds();
  // Set before Send, which takes the LEDs other than the three locks, such as Kana, from saved_.
  saved_ = leds;
  Send(LedStateFromEvdevBits(leds));
  // Tells the spacer of a write it did not make, so that the next transfer's first state can keep
  // its gap from it.
  spacer_.NoteWriteEnd();
  // Reached only when Send has not thrown; otherwise the destructor finds the restore still owed
  // and tries again.
  changed_ = false;
  if (guardian_) guardian_->GaveBack();
}

std::unique_ptr<Link> OpenHidrawLink(const LinkOptions& options, console::Clock& clock,
                                     console::KeySource& terminalKeys) {
  HidrawOptions o;
  o.device = options.device;
  const ProbeEnv env = ProbeEnv::ThisMachine();
  o.uid = env.uid;
  o.user = env.user;
  return HidrawLink::Open(std::move(o), clock, terminalKeys);
}

}  // namespace ledlink
