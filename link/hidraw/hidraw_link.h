#pragma once
// --link=hidraw[:/dev/hidrawN]: a USB keyboard's LED output report, written straight to its
// hidraw node. Behind a USB-to-PS/2 adapter each report becomes the set-LEDs command on the
// adapter's PS/2 side. A write returns once the keyboard took the report (its SET_REPORT
// completed): that is the state's acknowledgement. The next state follows a least gap after
// it (10 ms, or `LedDelay` when larger) for the adapter to send the command and the state and
// take the keyboard's two acknowledgements. A write that fails or takes longer than 1 s ends
// the transfer.
//
// No driver is taken away: the keyboard types as usual. A hidraw write leaves the kernel's LED
// state as it was, so the user's LEDs come back by writing the kernel's state back through the
// node: after each transfer, on every way out, and after SIGKILL by a guardian process.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/ports.h"
#include "link/exit_guardian.h"
#include "link/hidraw/hid_led_report.h"
#include "link/hidraw/hidraw_keyboards.h"
#include "link/hidraw/hidraw_node.h"
#include "link/kernel/kernel_spacing.h"
#include "link/keyboard_model.h"
#include "link/link.h"

namespace ledlink {

inline constexpr std::int64_t kHidrawGapUs = 10'000;
inline constexpr std::int64_t kHidrawWriteLimitUs = 1'000'000;

struct HidrawOptions {
  std::string sysRoot = "/sys";
  std::string devRoot = "/dev";
  std::string device;  // /dev/hidrawN; empty: the one USB keyboard with lock LEDs
  std::function<std::unique_ptr<HidrawNode>(const std::string& path, int& error)> open =
      OpenHidrawNode;
  std::function<std::optional<std::uint32_t>(const HidrawKeyboard&)> kernelLeds = ReadKernelLeds;
  // For the fix line of a refused open.
  unsigned uid = 0;
  std::string user;
  bool guardian = true;
};

class HidrawLink : public Link, public TransferObserver {
 public:
  // Finds and opens the node and reads its LED report; throws LinkError with one line when
  // this path cannot be had.
  static std::unique_ptr<HidrawLink> Open(HidrawOptions options, console::Clock& clock,
                                          console::KeySource& terminalKeys);
  ~HidrawLink() override;

  console::KeySource& keys() override { return keys_; }
  std::unique_ptr<LedChannel> NewChannel(Controller which) override;
  std::string Describe() const override { return "hidraw " + keyboard_.hidraw; }

  void TransferBegins() override;
  void TransferEnds(bool unwinding) override;

  // One LED state from a channel whose `LedDelay` is `ledDelayMs`.
  void Write(std::uint8_t state, std::int16_t ledDelayMs);

  const HidrawKeyboard& keyboard() const { return keyboard_; }
  const HidLedReport& report() const { return report_; }
  pid_t guardianPid() const { return guardian_ ? guardian_->pid() : -1; }

 private:
  HidrawLink(HidrawKeyboard keyboard, std::unique_ptr<HidrawNode> node, HidLedReport report,
             HidrawOptions options, console::Clock& clock, console::KeySource& terminalKeys);
  struct ChannelParts;
  // Sends one report per state and holds it to the time limit.
  class ReportWriter : public LedSink {
   public:
    explicit ReportWriter(HidrawLink& link) : link_(link) {}
    void ShowLeds(std::uint8_t state, LedPath path) override;

   private:
    HidrawLink& link_;
  };
  struct RescuePlan;

  void SaveOnce();
  void Send(std::uint8_t state);
  void RestoreNow(bool unwinding);
  std::uint32_t KernelLeds() const;

  HidrawKeyboard keyboard_;
  std::unique_ptr<HidrawNode> node_;
  HidLedReport report_;
  HidrawOptions options_;
  console::Clock& clock_;
  console::KeySource& keys_;
  ReportWriter writer_;
  SpacedLedSink spacer_;
  std::optional<std::uint32_t> saved_;  // the kernel's LEDs before our first write
  std::uint8_t shown_ = 0;
  bool changed_ = false;  // the keyboard shows something else than the kernel holds
  std::unique_ptr<RescuePlan> plan_;
  std::unique_ptr<ExitGuardian> guardian_;
  std::vector<std::unique_ptr<ChannelParts>> channels_;
};

// The backend's entry: the device is the node (empty for the one found).
std::unique_ptr<Link> OpenHidrawLink(const LinkOptions& options, console::Clock& clock,
                                     console::KeySource& terminalKeys);

// `--check`: every USB keyboard's hidraw node, whether this user can write it, and the fix.
struct ProbeEnv;
std::vector<PathReport> ProbeHidraw(const ProbeEnv& env);
// A download on it: the pause before the start byte, and the gap plus the report's own time
// (about 2 ms on USB) for each state; the transfer's other pauses pass within the gaps.
std::int64_t HidrawDownloadMs(std::size_t bytes, int ledDelayMs);
// What to do when the node cannot be opened for writing; empty when nothing we know of helps.
std::string HidrawFix(unsigned uid, const std::string& user, const std::string& node, int error);
// Opens the node as the link would and reads its report: kDeviceUsable, kNotLedDevice (no LED
// output report) or the errno.
int CheckHidrawNode(const std::string& path);

}  // namespace ledlink
