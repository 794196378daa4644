#include "link/sim/sim_link.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>

#include "link/kernel/kernel_spacing.h"
#include "link/keyboard_model.h"
#include "link/sim/sim_controller.h"
#include "link/sim/sim_keys.h"

namespace ledlink {
namespace {

const char* NameOf(Controller c) { return c == Controller::Stick ? "stick" : "throttle"; }

// What the controller sees: every state that reaches the keyboard, written to the trace too.
class SimEyes : public LedSink {
 public:
  SimEyes(console::Clock& clock, SimController& controller, std::ofstream* trace)
      : clock_(clock), controller_(controller), trace_(trace), startUs_(clock.NowUs()) {}

  void ShowLeds(std::uint8_t state, LedPath path) override {
    if (trace_ && *trace_)
      *trace_ << (clock_.NowUs() - startUs_) << (path == LedPath::Kbc ? " kbc " : " bios ")
              << static_cast<int>(state & 7) << '\n';
    controller_.SeeLeds(state);
    lastPath_ = path;
    changed_ = true;
  }
  void TransferBegins() {
    startUs_ = clock_.NowUs();
    controller_.TransferBegins();
  }
  void TransferEnds() {
    controller_.TransferEnds();
    Flush();
  }
  void Restored(std::uint8_t leds) {
    changed_ = false;
    if (trace_ && *trace_) *trace_ << "# restored leds " << static_cast<int>(leds) << '\n';
    Flush();
  }

  // Whether a state reached the keyboard since the user's LEDs were last put back.
  bool changed() const { return changed_; }
  LedPath lastPath() const { return lastPath_; }

 private:
  void Flush() {
    if (trace_) trace_->flush();
  }

  console::Clock& clock_;
  SimController& controller_;
  std::ofstream* trace_;
  std::int64_t startUs_;
  LedPath lastPath_ = LedPath::Kbc;
  bool changed_ = false;
};

// The set-LEDs exchange a channel makes, without its waits: the model answers at once.
void SetThroughController(KeyboardModel& keyboard, std::uint8_t leds) {
  keyboard.DisableInterrupts();
  keyboard.WriteData(kSetLedsCommand);
  keyboard.ReadData();
  keyboard.WriteData(leds);
  keyboard.ReadData();
  keyboard.EnableInterrupts();
}

// One channel's keyboard and what stands between it and the controller's eyes.
struct SimChannelParts : public TransferObserver {
  SimChannelParts(console::Clock& clock, SimController& controller, std::ofstream* trace,
                  const SimOptions& options, std::string outFile)
      : outFile(std::move(outFile)),
        userLeds(options.userLeds),
        eyes(clock, controller, trace),
        merging(clock, eyes),
        spacing(clock, options.kernelMerging ? static_cast<LedSink&>(merging) : eyes),
        keyboard(options.kernelSpacing   ? static_cast<LedSink&>(spacing)
                 : options.kernelMerging ? static_cast<LedSink&>(merging)
                                         : static_cast<LedSink&>(eyes),
                 userLeds.value_or(0)) {}

  // An earlier run's image must not stand for this transfer when it fails.
  void TransferBegins() override {
    if (!outFile.empty()) std::remove(outFile.c_str());
    eyes.TransferBegins();
  }
  void TransferEnds(bool unwinding) override {
    // A request the kernel model still holds belongs to the transfer that just ended.
    merging.RunDue(true);
    eyes.TransferEnds();
    if (!unwinding) {
      RestoreUserLeds();
      return;
    }
    try {
      RestoreUserLeds();
    } catch (...) {
      // The error already on its way out is the one that counts.
    }
  }

  // The BIOS path gets its flag byte back and brings the LEDs in line itself, as the BIOS
  // would; the keyboard-controller path (or a BIOS that saw nothing to change while the LEDs
  // differ) sends the state with a set-LEDs command.
  void RestoreUserLeds() {
    if (!userLeds || !eyes.changed()) return;
    const std::uint8_t leds = *userLeds & 7;
    const bool bios = eyes.lastPath() == LedPath::Bios;
    keyboard.WriteFlags(static_cast<std::uint8_t>(leds << 4));
    if (bios) keyboard.Poll();
    if (!bios || keyboard.leds() != leds) SetThroughController(keyboard, leds);
    merging.RunDue(true);
    eyes.Restored(leds);
  }

  std::string outFile;
  std::optional<std::uint8_t> userLeds;
  SimEyes eyes;
  AtkbdMergeModel merging;
  SpacedLedSink spacing;
  KeyboardModel keyboard;
};

struct ControllerSide {
  std::unique_ptr<SimController> controller;
  std::string outFile;
  std::unique_ptr<std::ofstream> trace;
  std::vector<std::unique_ptr<SimChannelParts>> channels;
};

}  // namespace

struct SimLink::Impl {
  Impl(console::Clock& c, console::KeySource& terminal, SimOptions o)
      : clock(c), options(std::move(o)), keys(c, terminal, options.answer, options.answerDelayUs) {}

  ControllerSide& SideOf(Controller which);

  console::Clock& clock;
  SimOptions options;
  SimKeys keys;
  std::map<Controller, ControllerSide> sides;
};

namespace {

// A Throttle channel in a run that also has a Stick channel (the stick tool's setup download)
// writes beside the stick's file, so the two never overwrite each other.
std::string FileFor(const std::string& file, Controller which, bool stickPresent) {
  if (file.empty()) return file;
  if (which == Controller::Throttle && stickPresent) return file + ".throttle";
  return file;
}

void WriteImage(const std::string& file, const std::vector<std::uint8_t>& image) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
}

}  // namespace

ControllerSide& SimLink::Impl::SideOf(Controller which) {
  auto it = sides.find(which);
  if (it != sides.end()) return it->second;
  ControllerSide& side = sides[which];
  const bool stickPresent = sides.count(Controller::Stick) > 0;
  const int memory = options.answer == console::kBackspace ? 256 : 128;
  side.controller = std::make_unique<SimController>(which, memory);
  side.outFile = FileFor(options.outFile, which, stickPresent);
  const std::string traceFile = FileFor(options.traceFile, which, stickPresent);
  if (!traceFile.empty()) {
    side.trace = std::make_unique<std::ofstream>(traceFile, std::ios::trunc);
    if (!*side.trace) throw LinkError("Cannot write the sim trace file " + traceFile + ".");
  }
  std::ofstream* trace = side.trace.get();
  const std::string outFile = side.outFile;
  side.controller->SetOnFinished([trace, outFile](const SimReception& r) {
    if (!r.fault.empty()) {
      if (trace) *trace << "# fault: " << r.fault << '\n' << std::flush;
      return;
    }
    if (!outFile.empty()) WriteImage(outFile, r.image);
  });
  return side;
}

SimLink::SimLink(console::Clock& clock, console::KeySource& terminalKeys, SimOptions options)
    : impl_(std::make_unique<Impl>(clock, terminalKeys, std::move(options))) {}

// The Link outlives its channels, so this is the last word on the LEDs, also after a signal.
SimLink::~SimLink() {
  for (auto& entry : impl_->sides)
    for (auto& parts : entry.second.channels) {
      try {
        parts->RestoreUserLeds();
      } catch (...) {
        // A sleeping kernel model refuses after a signal; nothing more can be put back then.
      }
    }
}

console::KeySource& SimLink::keys() { return impl_->keys; }

std::unique_ptr<LedChannel> SimLink::NewChannel(Controller which) {
  ControllerSide& side = impl_->SideOf(which);
  side.channels.push_back(std::make_unique<SimChannelParts>(
      impl_->clock, *side.controller, side.trace.get(), impl_->options, side.outFile));
  SimChannelParts& parts = *side.channels.back();
  auto channel = std::make_unique<LedChannel>(impl_->clock, parts.keyboard, parts.keyboard);
  channel->SetTransferObserver(&parts);
  return channel;
}

std::string SimLink::Describe() const { return "sim"; }

const std::vector<SimReception>& SimLink::Receptions(Controller which) const {
  static const std::vector<SimReception> kNone;
  auto it = impl_->sides.find(which);
  if (it == impl_->sides.end()) return kNone;
  // A request the kernel model still holds would reach the keyboard 50 ms later.
  for (auto& parts : it->second.channels) parts->merging.RunDue(true);
  return it->second.controller->receptions();
}

SimReception SimLink::LastReception(Controller which) const {
  const auto& all = Receptions(which);
  return all.empty() ? SimReception{} : all.back();
}

std::string SimLink::FaultLine() const {
  std::string line;
  for (const auto& [which, side] : impl_->sides) {
    const auto& receptions = Receptions(which);
    const int missing = side.controller->transfers() - static_cast<int>(receptions.size());
    if (missing > 0) {
      if (!line.empty()) line += "; ";
      line += std::string(NameOf(which)) + ": no start byte seen in " + std::to_string(missing) +
              (missing == 1 ? " transfer" : " transfers");
    }
    for (const SimReception& r : receptions) {
      std::string fault = r.fault;
      if (fault.empty() && !r.complete)
        fault = "received " + std::to_string(r.image.size()) + " of " +
                (r.expected ? std::to_string(r.expected) : std::string("an unknown number of")) +
                " bytes";
      if (fault.empty()) continue;
      if (!line.empty()) line += "; ";
      line += std::string(NameOf(which)) + ": " + fault;
    }
  }
  return line;
}

}  // namespace ledlink
