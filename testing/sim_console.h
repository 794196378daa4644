#pragma once
// What a whole-run test plays a tool on: the simulated link over a test console, and the
// console the tool reads through it (the terminal keys plus what the controller types).
#include <string>
#include <vector>

#include "console/test_console.h"
#include "link/sim/sim_link.h"
#include "platform/command_line.h"

namespace test_support {

struct SimConsole {
  SimConsole(console::TestConsole& t, const ledlink::SimOptions& options)
      : sim(t.clock, t.keys, options), console{t.screen, sim.keys(), t.clock, t.tone} {}
  ledlink::SimLink sim;
  console::Console console;
};

// The command line of `program args...`, parsed as the tool's main does.
inline platform::CommandLine ToolCommandLine(const std::string& program,
                                             const std::vector<std::string>& args,
                                             std::initializer_list<std::string_view> valued) {
  std::vector<const char*> argv{program.c_str()};
  for (const auto& a : args) argv.push_back(a.c_str());
  return platform::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), valued);
}

}  // namespace test_support
