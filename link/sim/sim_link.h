#pragma once
// The simulated link: a keyboard controller and keyboard model, a BIOS flag byte model, and a
// simulated controller per Controller that decodes only the LED states reaching the keyboard
// model. Built by Link::Open for --link=sim, or directly by tests on virtual time:
//   console::TestConsole tc;
//   ledlink::SimLink sim(tc.clock, tc.keys);            // answers ENTER 0.5 s after each prompt
//   ... run the flow with sim.keys() and sim.NewChannel(...) ...
//   EXPECT_TRUE(sim.LastReception(ledlink::Controller::Stick).ok());
// A fault in what the controller received (broken phase, wrong check byte, too short) is kept
// in the reception; --sim-out is then not written and FaultLine() names the fault. A reception
// still open when the tool ends its transfer stays cut short. Both files are written beside
// their names and put in place whole; a trace is created when its controller's first transfer
// begins, and a file that cannot be written ends that transfer with platform::RunError.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/link.h"
#include "link/sim/sim_keys.h"

namespace ledlink {

struct SimOptions {
  int answer = console::kEnter;  // or console::kBackspace, or kNoAnswer (sim_keys.h)
  std::int64_t answerDelayUs = 500'000;
  std::string outFile;    // empty: not written
  std::string traceFile;  // empty: not written
  // Put the kernel AT keyboard driver's merging of close LED requests between the keyboard
  // controller and the keyboard, and optionally the kernel backends' spacing in front of it.
  bool kernelMerging = false;
  bool kernelSpacing = false;
  // The lock LEDs the user had (bit 0 Scroll, 1 Num, 2 Caps Lock). When set, every keyboard
  // starts with them and the link puts them back as the kernel backends do: when a transfer
  // ends (also while unwinding) and, if they changed since, when the link goes. Each time the
  // state goes through the keyboard model by the path the channel last used, and the trace
  // shows that write and then "# restored leds N". Unset, the keyboard starts dark and nothing
  // is put back, so a trace holds the transfers' states alone.
  std::optional<std::uint8_t> userLeds;
};

// One image as the simulated controller received it.
struct SimReception {
  std::vector<std::uint8_t> image;  // bytes after the start byte
  std::size_t expected = 0;         // length the controller expects; 0 while not yet known
  bool complete = false;            // all expected bytes arrived
  std::string fault;                // empty while nothing is wrong
  bool ok() const { return complete && fault.empty(); }
};

class SimLink : public Link {
 public:
  SimLink(console::Clock& clock, console::KeySource& terminalKeys, SimOptions options = {});
  ~SimLink() override;

  console::KeySource& keys() override;
  std::unique_ptr<LedChannel> NewChannel(Controller which) override;
  std::string Describe() const override;

  // What the controller received, one entry per start byte it found.
  const std::vector<SimReception>& Receptions(Controller which) const;
  // The last reception, or an empty one (not complete) when none began.
  SimReception LastReception(Controller which) const;
  // One line naming every fault seen (incomplete receptions included); empty when all is well.
  std::string FaultLine() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ledlink
