#pragma once
// One k7rload run from start-up to exit, on whatever console and link it is given: the real
// terminal and LEDs, or test doubles on virtual time.
#include <memory>
#include <optional>
#include <string>

#include "config/tool_config.h"
#include "lang/diagnostics.h"
#include "app/tool_ui.h"
#include "link/led_channel.h"
#include "link/link.h"
#include "platform/run_error.h"
#include "stick/run_options.h"
#include "stick/throttle_setup.h"
#include "stick_compiler/compile.h"

namespace stick {

class RunFlow {
 public:
  // `dir` is the current directory of the run: CV.CFG, the record files and relative source
  // names are found there.
  // `params`: the DOS parameters, FILE first.
  RunFlow(console::Console& console, ledlink::Link& link, std::vector<std::string> params,
          std::string dir = ".");

  // The exit status. A file or run-time error met once the run-error handler is in place
  // ends the run with its code (its text recorded, nothing drawn); one met before that, while
  // the throttle side reads CV.CFG, passes through as platform::RunError. console::Interrupted
  // and ledlink::LinkError pass through.
  int Run();

  // What the run-error handler does for `code`: the text recorded, the code returned.
  int EndWithRunError(int code);

  const lang::ErrorReporter& reporter() const { return reporter_; }
  // The file or run-time error the run ended with, for the line main prints afterwards.
  const std::optional<platform::RunError>& EndedBy() const { return endedBy_; }
  const RunOptions& options() const { return options_; }
  bool AlreadyLoaded() const { return alreadyLoaded_; }
  bool StickSupportsHbx() const { return stickSupportsHbx_; }

 private:
  struct StickSide {
    StickSide(console::Console& console, ledlink::Link& link);
    config::ToolConfig cfg;
    app::ToolUi helpers;
    std::unique_ptr<ledlink::LedChannel> channel;
  };

  int RunFromCommandLine();
  void DownloadSteps();
  void ThrottleSetupCheck();
  int Exit();

  console::Console& console_;
  std::vector<std::string> params_;
  std::string dir_;
  lang::ErrorReporter reporter_{lang::ErrorReporter::Keep::First};
  StickSide stick_;
  ThrottleSetupSide throttle_;
  // CV.CFG's throttle type; the compile may change it with USE.
  bool hbxThrottle_ = false;
  stick_compiler::CompileResult compiled_;
  RunOptions options_;
  std::optional<platform::RunError> endedBy_;
  bool alreadyLoaded_ = false;
  std::uint32_t sourceStamp_ = 0;  // taken by the record check
  // The stick image went out whole: only then does K7RLOAD.DAT name the source.
  bool transferred_ = false;
  bool stickSupportsHbx_ = false;
};

}  // namespace stick
