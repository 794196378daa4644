#pragma once
// The simulated link: a keyboard controller and keyboard model, a BIOS flag byte model, and a
// simulated controller per Controller that decodes only the LED states reaching the keyboard
// model. Built by Link::Open for --link=sim, or directly by tests on virtual time:
//   console::TestConsole tc;
//   ledlink::SimLink sim(tc.clock, tc.keys);            // answers ENTER 0.5 s after each prompt
//   ... run the flow with sim.keys() and sim.NewChannel(...) ...
//   EXPECT_TRUE(sim.LastReception(ledlink::Controller::Stick).ok());
// A fault in what the controller received (broken phase, wrong check byte, too short) is kept
// in the reception; --sim-out is then not written and the Link reports the fault in Describe()
// and FaultLine().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/link.h"

namespace ledlink {

struct SimOptions {
  int answer = console::kEnter;  // or console::kBackspace
  std::int64_t answerDelayUs = 500'000;
  std::string outFile;    // empty: not written
  std::string traceFile;  // empty: not written
  // Put the kernel AT keyboard driver's merging of close LED requests between the keyboard
  // controller and the keyboard, and optionally the kernel backends' spacing in front of it.
  bool kernelMerging = false;
  bool kernelSpacing = false;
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
