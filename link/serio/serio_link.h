#pragma once
// --link=serio[:serioN]: the LED states go straight onto the PS/2 keyboard line. For each
// transfer the keyboard's port is handed from atkbd to serio_raw, every state is written as
// 0xED and the state with the keyboard's acknowledgement of each, and right after the transfer
// the port goes back to atkbd and the user's LEDs are set again. Between transfers (the
// prompts, the controller's answers, the user's keys) the keyboard is the kernel's as usual.
// The only pacing is the transfer's own pauses and `LedDelay`: the wire's pace.
//
// A guardian process gives the keyboard back should the tool end without doing so itself
// (SIGKILL, a crash); a port found on serio_raw at the start (left so by such an end) is
// given back first, with one line on the notice stream.
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/ports.h"
#include "link/keyboard_model.h"
#include "link/kernel/kernel_spacing.h"
#include "link/link.h"
#include "link/serio/serio_guardian.h"
#include "link/serio/serio_port.h"
#include "link/serio/serio_wire.h"
#include "platform/unique_fd.h"

namespace ledlink {

struct SerioOptions {
  SerioRoots roots;
  std::string port;   // empty: the i8042 keyboard port
  bool root = false;  // the effective user is root
  WireTiming timing;
  std::int64_t bindTimeoutUs = 2'000'000;
  // How long /dev/serio_rawN, and after the give-back the keyboard's event device, may take
  // to appear.
  std::int64_t deviceTimeoutUs = 2'000'000;
  // A run killed a moment ago may still have its guardian giving the port back.
  std::int64_t lockWaitUs = 2'000'000;
  std::ostream* notices = nullptr;  // the one-line notices; std::cerr when null
  std::string traceFile;            // a line per LED write and per transfer, when not empty
};

class SerioLink : public Link, public TransferObserver {
 public:
  // Checks everything that can be checked without taking the keyboard and starts the
  // guardian; throws LinkError with one line when this path cannot be had.
  static std::unique_ptr<SerioLink> Open(SerioOptions options, console::Clock& clock,
                                         console::KeySource& terminalKeys);
  ~SerioLink() override;

  console::KeySource& keys() override { return keys_; }
  std::unique_ptr<LedChannel> NewChannel(Controller which) override;
  std::string Describe() const override { return "serio " + port_.name(); }

  void TransferBegins() override;
  void TransferEnds(bool unwinding) override;

  void Write(std::uint8_t state);

  const SerioPort& port() const { return port_; }
  bool taken() const { return wire_ != nullptr; }
  // The exchanges of every transfer so far.
  const WireStats& stats() const { return total_; }
  pid_t guardianPid() const { return guardian_->pid(); }

 private:
  SerioLink(SerioPort port, platform::UniqueFd lockFd, SerioOptions options, console::Clock& clock,
            console::KeySource& terminalKeys);
  struct ChannelParts;
  // Writes through the port's event device while atkbd holds it (the closing pulse of the
  // BIOS path comes after the transfer).
  struct KernelSide : LedSink {
    explicit KernelSide(const SerioPort& p) : port(p) {}
    void ShowLeds(std::uint8_t state, LedPath) override;
    const SerioPort& port;
  };

  void Take();
  void GiveBack(bool unwinding);
  std::string AwaitRawDevice() const;
  void Trace(const std::string& line);

  SerioPort port_;
  platform::UniqueFd lockFd_;
  SerioOptions options_;
  console::Clock& clock_;
  console::KeySource& keys_;
  std::unique_ptr<SerioGuardian> guardian_;
  std::unique_ptr<RawKeyboard> wire_;
  bool away_ = false;  // the port is (or may be) off atkbd
  std::optional<std::uint8_t> userLeds_;
  KernelSide kernelSide_;
  SpacedLedSink spacer_;
  bool changedOutside_ = false;
  WireStats total_;
  std::ofstream trace_;
  std::int64_t transferStartUs_ = 0;
  std::vector<std::unique_ptr<ChannelParts>> channels_;
};

// The backend's entry: the device is the port (empty for the keyboard port found); a trace
// file named in the options gets the trace.
std::unique_ptr<Link> OpenSerioLink(const LinkOptions& options, console::Clock& clock,
                                    console::KeySource& terminalKeys);

}  // namespace ledlink
