#include "link/sim/sim_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "link/kernel/kernel_spacing.h"
#include "link/keyboard_model.h"
#include "link/sim/sim_controller.h"
#include "link/sim/sim_keys.h"
#include "platform/output_file.h"
#include "platform/run_error.h"

namespace ledlink {
namespace {

const char* NameOf(Controller c) { return c == Controller::Stick ? "stick" : "throttle"; }

// One controller's --sim-trace file. It is created when the first transfer to that controller
// begins, so a run that never sends to the throttle leaves no throttle trace, and it is written
// beside its name and put in place at the end of every transfer and restore: a run cut short
// still leaves what the controller saw, and an earlier trace is never left half-overwritten.
class SimTrace {
 public:
  explicit SimTrace(std::string path) : path_(std::move(path)) {}
  // Throws platform::RunError when the file cannot be created.
  void Open() {
    if (!path_.empty() && !file_) file_ = std::make_unique<platform::OutputFile>(path_, false);
  }
  void Line(const std::string& line) {
    if (file_) file_->Write(line + '\n');
  }
  void PutInPlace() {
    if (file_) file_->Commit();
  }

 private:
  std::string path_;
  std::unique_ptr<platform::OutputFile> file_;
};

// What the controller sees: every state that reaches the keyboard, written to the trace too.
class SimEyes : public LedSink {
 public:
  SimEyes(console::Clock& clock, SimController& controller, SimTrace& trace)
      : clock_(clock), controller_(controller), trace_(trace), startUs_(clock.NowUs()) {}

  void ShowLeds(std::uint8_t state, LedPath path) override {
    trace_.Line(std::to_string(clock_.NowUs() - startUs_) +
                (path == LedPath::Kbc ? " kbc " : " bios ") + std::to_string(state & 7));
    controller_.SeeLeds(state);
    lastPath_ = path;
    changed_ = true;
  }
  void TransferBegins() {
    trace_.Open();
    startUs_ = clock_.NowUs();
    controller_.TransferBegins();
  }
  void TransferEnds() {
    controller_.TransferEnds();
    Flush();
  }
  void Restored(std::uint8_t leds) {
    changed_ = false;
    trace_.Line("# restored leds " + std::to_string(leds));
    Flush();
  }

  // Whether a state reached the keyboard since the user's LEDs were last put back.
  bool changed() const { return changed_; }
  LedPath lastPath() const { return lastPath_; }

 private:
  void Flush() { trace_.PutInPlace(); }

  console::Clock& clock_;
  SimController& controller_;
  SimTrace& trace_;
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
  SimChannelParts(console::Clock& clock, SimController& controller, SimTrace& trace,
                  const SimOptions& options, std::string outFile,
                  std::optional<platform::RunError>& outError)
      : outFile(std::move(outFile)),
        outError(outError),
        userLeds(options.userLeds),
        eyes(clock, controller, trace),
        merging(clock, eyes),
        spacing(clock, options.kernelMerging ? static_cast<LedSink&>(merging) : eyes),
        keyboard(options.kernelSpacing   ? static_cast<LedSink&>(spacing)
                 : options.kernelMerging ? static_cast<LedSink&>(merging)
                                         : static_cast<LedSink&>(eyes),
                 userLeds.value_or(0)) {}

  // An earlier run's image must not stand for this transfer when it fails. Only a file (or a
  // link) goes: /dev/null is written as it is, and removing it would break the machine.
  void TransferBegins() override {
    // First the trace, which may fail: then the earlier image is still there.
    eyes.TransferBegins();
    struct stat st {};
    if (!outFile.empty() && ::lstat(outFile.c_str(), &st) == 0 &&
        (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      ::unlink(outFile.c_str());
  }
  void TransferEnds(bool unwinding) override {
    // A request the kernel model still holds belongs to the transfer that just ended.
    merging.RunDue(true);
    eyes.TransferEnds();
    if (!unwinding) {
      RestoreUserLeds();
      // The image arrived whole but could not be written: the run ends with that file error,
      // after the LEDs are back, as any other file error ends it.
      if (outError) {
        const platform::RunError e = *outError;
        outError.reset();
        throw e;
      }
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
  std::optional<platform::RunError>& outError;
  std::optional<std::uint8_t> userLeds;
  SimEyes eyes;
  AtkbdMergeModel merging;
  SpacedLedSink spacing;
  KeyboardModel keyboard;
};

struct ControllerSide {
  std::unique_ptr<SimController> controller;
  std::string outFile;
  // What writing outFile last failed with, for the transfer's end to throw.
  std::optional<platform::RunError> outError;
  std::unique_ptr<SimTrace> trace;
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

}  // namespace

ControllerSide& SimLink::Impl::SideOf(Controller which) {
  auto it = sides.find(which);
  if (it != sides.end()) return it->second;
  ControllerSide& side = sides[which];
  const bool stickPresent = sides.count(Controller::Stick) > 0;
  const int memory = options.answer == console::kBackspace ? 256 : 128;
  side.controller = std::make_unique<SimController>(which, memory);
  side.outFile = FileFor(options.outFile, which, stickPresent);
  side.trace = std::make_unique<SimTrace>(FileFor(options.traceFile, which, stickPresent));
  SimTrace* trace = side.trace.get();
  const std::string outFile = side.outFile;
  std::optional<platform::RunError>* outError = &side.outError;
  side.controller->SetOnFinished([trace, outFile, outError](const SimReception& r) {
    if (!r.fault.empty()) {
      trace->Line("# fault: " + r.fault);
      trace->PutInPlace();
      return;
    }
    if (outFile.empty()) return;
    try {
      platform::WriteOutputFile(outFile, r.image);
    } catch (const platform::RunError& e) {
      *outError = e;
    }
  });
  return side;
}

SimLink::SimLink(console::Clock& clock, console::KeySource& terminalKeys, SimOptions options)
    : impl_(std::make_unique<Impl>(clock, terminalKeys, std::move(options))) {}

// The Link outlives its channels, so this is the last word on the LEDs, also after a signal.
SimLink::~SimLink() {
  for (auto& entry : impl_->sides) {
    for (auto& parts : entry.second.channels) {
      try {
        parts->RestoreUserLeds();
      } catch (...) {
        // A sleeping kernel model refuses after a signal; nothing more can be put back then.
      }
    }
    // What came after the last transfer (the BIOS path's closing pulse) goes in as well.
    try {
      entry.second.trace->PutInPlace();
    } catch (...) {
      // The trace is the run's record of the LEDs; a disk that fills at the very end loses
      // only its last lines.
    }
  }
}

console::KeySource& SimLink::keys() { return impl_->keys; }

std::unique_ptr<LedChannel> SimLink::NewChannel(Controller which) {
  ControllerSide& side = impl_->SideOf(which);
  side.channels.push_back(std::make_unique<SimChannelParts>(
      impl_->clock, *side.controller, *side.trace, impl_->options, side.outFile, side.outError));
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
