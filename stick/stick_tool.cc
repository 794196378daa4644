#include "stick/stick_tool.h"

#include <iostream>
#include <memory>
#include <string>

#include "console/interrupt.h"
#include "console/terminal.h"
#include "link/link.h"
#include "link/sim_link.h"
#include "platform/command_line.h"
#include "platform/run_error.h"
#include "stick/run_flow.h"
#include "stick_compiler/compile_only.h"

namespace stick {
namespace {

struct Outcome {
  int status = 0;
  std::string stderrLine;  // shown once the terminal is back as it was
};

// Declaration order is destruction order in reverse: the tool goes first (its channels
// belong to the link), then the link (the user's LEDs come back), then the terminal.
Outcome RunOnTerminal(const platform::CommandLine& cl) {
  console::TerminalSession session;
  std::unique_ptr<ledlink::Link> link;
  try {
    link = ledlink::Link::Open(cl, session.clock(), session.keys());
  } catch (const ledlink::LinkError& e) {
    return {1, e.what()};
  }
  console::Console con{session.screen(), link->keys(), session.clock(), session.tone()};
  StickTool tool(con, *link, cl);
  Outcome out;
  try {
    out.status = tool.Run();
  } catch (const platform::RunError& e) {
    // Met before the termination handler was in place (the throttle side reading CV.CFG):
    // the run-time system's own short report.
    out = {e.Code(), "Runtime error " + std::to_string(e.Code()) + ": " + e.what()};
  } catch (const console::Interrupted& e) {
    out.status = console::InterruptExitStatus(e.signal);
  } catch (const ledlink::LinkError& e) {
    out = {1, e.what()};
  } catch (const std::exception&) {
    out.status = tool.EndWithRunError(platform::kInternalError);
  }
  if (out.stderrLine.empty())
    if (auto* sim = dynamic_cast<ledlink::SimLink*>(link.get()); sim && !sim->FaultLine().empty())
      out.stderrLine = "k7rload: simulated controller: " + sim->FaultLine();
  return out;
}

}  // namespace

int Main(int argc, char** argv) {
  const auto cl = platform::ParseCommandLine(argc, argv, {"output", "memory"});
  if (cl.Has("compile")) return stick_compiler::CompileOnlyMain(cl, std::cout, std::cerr);
  if (auto refusal = console::TerminalSession::Check("k7rload")) {
    std::cerr << *refusal << '\n';
    return 1;
  }
  Outcome out;
  try {
    out = RunOnTerminal(cl);
  } catch (const console::Interrupted& e) {
    out.status = console::InterruptExitStatus(e.signal);
  }
  if (!out.stderrLine.empty()) std::cerr << out.stderrLine << '\n';
  return out.status;
}

}  // namespace stick
