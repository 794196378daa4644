#include "throttle/throttle_tool.h"

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "console/interrupt.h"
#include "console/terminal.h"
#include "link/link.h"
#include "platform/command_line.h"
#include "platform/run_error.h"
#include "throttle/compile_only.h"
#include "throttle/run_flow.h"

namespace throttle {
namespace {

// What ended the run, decided while the terminal is still ours and told once it is restored.
struct Ending {
  int status = 0;
  std::optional<std::string> line;  // for stderr
};

Ending RunOnTerminal(console::TerminalSession& session, ledlink::Link& link,
                     const platform::CommandLine& cl) {
  console::Console con{session.screen(), link.keys(), session.clock(), session.tone()};
  RunFlow flow(con, link, ".", cl);
  try {
    return {flow.Run(), std::nullopt};
  } catch (const console::Interrupted& e) {
    return {console::InterruptExitStatus(e.signal), std::nullopt};
  } catch (const ledlink::LinkError& e) {
    return {1, std::string("svqload: ") + e.what()};
  } catch (const platform::RunError& e) {
    // Only CV.CFG is read before the termination handler is in place; the run-time system's
    // short report is all there is then.
    return {e.Code(), "svqload: Runtime error " + std::to_string(e.Code()) + ": " + e.what()};
  } catch (const std::exception&) {
    return {flow.RecordInternalError(), std::nullopt};
  }
}

}  // namespace

int Main(int argc, char** argv) {
  const auto cl = platform::ParseCommandLine(argc, argv, {"output", "memory"});
  if (cl.Has("compile")) return throttle::CompileOnlyMain(cl, std::cout, std::cerr);

  if (auto refusal = console::TerminalSession::Check("svqload")) {
    std::cerr << *refusal << '\n';
    return 1;
  }
  Ending ending;
  {
    console::TerminalSession session;
    std::unique_ptr<ledlink::Link> link;
    try {
      link = ledlink::Link::Open(cl, session.clock(), session.keys());
    } catch (const ledlink::LinkError& e) {
      session.Restore();
      std::cerr << "svqload: " << e.what() << '\n';
      return 1;
    }
    console::InstallInterruptHandlers();
    try {
      ending = RunOnTerminal(session, *link, cl);
    } catch (...) {
      // Even a failure while ending must not leave the terminal raw or the LEDs switched.
      ending = {platform::kInternalError, std::nullopt};
    }
    session.Restore();
    link.reset();  // the LEDs the user had; a sim fault is told on the restored terminal
  }
  if (ending.line) std::cerr << *ending.line << '\n';
  return ending.status;
}

}  // namespace throttle
