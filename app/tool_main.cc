#include "app/tool_main.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "console/interrupt.h"
#include "console/terminal/terminal.h"
#include "app/doctor.h"
#include "app/output_check.h"
#include "app/run_error_line.h"
#include "config/tool_config.h"
#include "platform/run_error.h"
#include "platform/shown_text.h"

namespace app {
namespace {

// What command-line tools end with when they were called wrongly.
constexpr int kUsageStatus = 2;

// What ended the run, decided while the terminal is still ours and told once it is restored.
struct Ending {
  int status = 0;
  std::string line;  // for stderr; empty: nothing to say
};

Ending RunOnTerminal(const ToolEntry& entry, console::TerminalSession& session, ledlink::Link& link,
                     const ToolSettings& settings) {
  console::Console con{session.screen(), link.keys(), session.clock(), session.tone()};
  const auto run = entry.makeRun(con, link, settings);
  try {
    const int status = run->Run();
    if (const platform::RunError* error = run->EndedBy())
      return {status, RunErrorLine(entry.program, entry.tool, *error)};
    return {status, {}};
  } catch (const console::Interrupted& e) {
    return {console::InterruptExitStatus(e.signal), {}};
  } catch (const ledlink::LinkError& e) {
    return {1, entry.program + ": " + e.what()};
  } catch (const platform::RunError& e) {
    // Only CV.CFG is read before the run-error handler is in place; the run-time system's
    // own short report is all there is then.
    return {e.Code(),
            entry.program + ": Runtime error " + std::to_string(e.Code()) + ": " + e.what()};
  } catch (const std::exception&) {
    const int status = run->EndWithInternalError();
    return {status, RunErrorLine(entry.program, entry.tool, status)};
  }
}

// --check [FILE]: FILE is compiled as --compile would (its summary, or its error on stderr,
// comes first), then the doctor looks at the machine. The status is the machine's alone: the
// question --check answers is whether a run could find a path, and a FILE that does not
// compile changes nothing about that.
int Check(const ToolEntry& entry, const ToolSettings& settings) {
  DoctorInput in;
  in.env = entry.machine ? entry.machine() : ledlink::ProbeEnv::ThisMachine();
  if (!settings.Param(1).empty()) {
    std::optional<CompiledImage> image;
    entry.compileOnly(settings, std::cout, std::cerr, &image);
    if (image) {
      in.imageBytes = image->bytes.size();
      in.fileName = image->summary.substr(0, image->summary.find(' '));
    }
  }
  try {
    config::ToolConfig cfg;
    config::ReadConfig(cfg);
    in.ledDelayMs = cfg.LedDelay;
  } catch (const platform::RunError&) {
    // An unreadable CV.CFG is the run's to report; the times assume no DLDELAY.
  }
  return RunDoctor(in, std::cout);
}

// What the modes that print (--help, --compile, --dump, --check, --card) printed must have
// arrived: a full disk or a closed pipe behind stdout is one line and a failed status, not
// success.
int Delivered(const ToolEntry& entry, int status) {
  errno = 0;
  std::cout.flush();
  const bool outFailed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
  const int outErrno = errno;
  const bool errFailed = !std::cerr || std::fflush(stderr) != 0 || std::ferror(stderr);
  if (!outFailed && !errFailed) return status;
  if (!errFailed) {
    const platform::RunError e(platform::kDiskWrite, "write stdout", "stdout",
                               platform::FileErrorCause(outErrno ? outErrno : EIO, true));
    std::cerr << RunErrorLine(entry.program, entry.tool, e) << std::endl;
  }
  return status != 0 ? status : platform::kDiskWrite;
}

// The modes that print and end without a terminal, and the refusals that come before any
// mode; nothing when the run goes on to the terminal.
std::optional<int> PrintingMode(const ToolEntry& entry, const ToolSettings& settings) {
  if (settings.help) {
    WriteHelp(*entry.description, std::cout);
    return 0;
  }
  if (settings.version) {
    WriteVersion(*entry.description, entry.screenVersion, std::cout);
    return 0;
  }
  if (const auto refusal = CheckOutputs(entry.program, entry.tool, settings)) {
    std::cerr << refusal->line << '\n';
    return refusal->status;
  }
  switch (settings.mode) {
    case kCompileMode:
    // --card compiles as --compile does; the tool's compile-only path draws the card after it.
    case kCardMode:
      return entry.compileOnly(settings, std::cout, std::cerr, nullptr);
    case kDumpMode:
      if (entry.dump) return entry.dump(settings, std::cout, std::cerr);
      break;
    case kCheckMode:
      return Check(entry, settings);
    case kRunMode:
      break;
  }
  return std::nullopt;
}

}  // namespace

int ToolMain(int argc, char** argv, const ToolEntry& entry) {
  ToolSettings settings;
  try {
    settings = ReadSettings(*entry.description, argc, argv);
  } catch (const platform::UsageError& e) {
    std::cerr << platform::ShownText(entry.program + ": " + e.what()) << '\n';
    return kUsageStatus;
  }
  if (const auto status = PrintingMode(entry, settings)) return Delivered(entry, *status);

  if (auto refusal = console::TerminalSession::Check(entry.program)) {
    std::cerr << *refusal << '\n';
    return 1;
  }
  Ending ending;
  {
    console::TerminalSession session;
    std::unique_ptr<ledlink::Link> link;
    try {
      link = ledlink::Link::Open(settings.link, session.clock(), session.keys());
    } catch (const ledlink::LinkError& e) {
      session.Restore();
      std::cerr << platform::ShownText(entry.program + ": " + e.what()) << '\n';
      return 1;
    }
    console::InstallInterruptHandlers();
    try {
      ending = RunOnTerminal(entry, session, *link, settings);
    } catch (...) {
      // Even a failure while ending must not leave the terminal raw or the LEDs switched.
      ending = {platform::kInternalError, {}};
    }
    session.Restore();
    link.reset();  // the LEDs the user had; a sim fault is told on the restored terminal
  }
  if (!ending.line.empty()) std::cerr << platform::ShownText(ending.line) << '\n';
  return ending.status;
}

}  // namespace app
