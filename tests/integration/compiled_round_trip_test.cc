// Compile -> transfer -> decode: the example programs of both languages, compiled by the real
// compilers, sent over both LED paths, must arrive at the simulated controller byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/tool_config.h"
#include "lang/diagnostics.h"
#include "console/test_console.h"
#include "link/sim/sim_link.h"
#include "link/transfer.h"
#include "stick_compiler/compile.h"
#include "throttle_compiler/compile.h"

namespace ledlink {
namespace {

// Three parent_path steps lead from tests/integration/<this file> to the project root. The path is
// fixed when the test is compiled, so the source tree must still be there when it runs.
const std::string kExamples =
    (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples")
        .string();

// One fresh set for each compile and transfer, so an error flag or a key left by one example can't
// reach the next.
struct Side {
  console::TestConsole tc;
  config::ToolConfig cfg;
  lang::ErrorReporter reporter{lang::ErrorReporter::Keep::First};
};

TEST(CompiledRoundTrip, StickExamples) {
  for (const char* name : {"JET1.K7R", "HELO.K7R"}) {
    for (bool bios : {false, true}) {
      Side side;
      stick_compiler::CompileInput in;
      in.sourceName = name;
      in.baseDir = kExamples;
      in.config = &side.cfg;
      const auto compiled = stick_compiler::Compile(in, side.reporter);
      ASSERT_FALSE(side.reporter.ErrorFlag()) << name << ": " << side.reporter.Text();
      const auto& image = compiled.image;
      // An image cut down to almost nothing would still arrive equal to itself, so the size gets a
      // floor before the transfer.
      ASSERT_GT(image.size(), 97u) << name;

      SimLink sim(side.tc.clock, side.tc.keys);
      auto channel = sim.NewChannel(Controller::Stick);
      channel->UseBiosLeds = bios;
      TransferStickImage(*channel, ledlink::NoProgress(), image);
      const SimReception r = sim.LastReception(Controller::Stick);
      EXPECT_TRUE(r.ok()) << name << ": " << sim.FaultLine();
      EXPECT_EQ(r.image, std::vector<std::uint8_t>(image.begin(), image.end())) << name;
    }
  }
}

TEST(CompiledRoundTrip, ThrottleExamples) {
  // Which examples are written for the 256-byte throttle only: each of the others must compile
  // for both, so an example that stops compiling fails here instead of dropping out.
  const struct {
    const char* name;
    bool only256;
  } examples[] = {
      {"JET1.ADV", false}, {"HELI.ADV", false}, {"CARRIER.ADV", true}, {"RACER.ADV", false}};
  for (const auto& [name, only256] : examples) {
    // The index of the last image byte, not a count: 124 means 125 bytes and 252 means 253.
    for (int last : {124, 252}) {
      Side side;
      throttle_compiler::CompileInput in;
      in.sourceName = name;
      in.baseDir = kExamples;
      in.throttleImageLast = last;
      const auto compiled = throttle_compiler::Compile(in, side.reporter);
      // An example too large for the small memory must fail for that reason and no other. Its
      // image is not sent, so the loop goes on.
      if (only256 && last == 124) {
        EXPECT_NE(side.reporter.Text().find("Out of Memory"), std::string::npos)
            << name << " was written for the 256-byte throttle: " << side.reporter.Text();
        continue;
      }
      ASSERT_FALSE(side.reporter.ErrorFlag()) << name << ": " << side.reporter.Text();

      SimOptions options;
      // The simulated key press is picked from the same value that the transfer gets below; change
      // the two together.
      options.answer = last == 252 ? console::kBackspace : console::kEnter;
      SimLink sim(side.tc.clock, side.tc.keys, options);
      auto channel = sim.NewChannel(Controller::Throttle);
      TransferThrottleImage(*channel, ledlink::NoProgress(), compiled.image, last);
      const SimReception r = sim.LastReception(Controller::Throttle);
      EXPECT_TRUE(r.ok()) << name << " " << last << ": " << sim.FaultLine();
      const auto image = compiled.image;
      // Only the first last + 1 bytes count as sent, so with last at 124 the comparison stops
      // after 125 bytes.
      EXPECT_EQ(r.image, std::vector<std::uint8_t>(image.begin(), image.begin() + last + 1))
          << name;
    }
  }
}

}  // namespace
}  // namespace ledlink
