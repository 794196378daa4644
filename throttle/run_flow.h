#pragma once
// One svqload run from the title screen to the exit: the command line, the record check, the
// throttle's instruction steps, compiling, the transfer and the result. Everything it touches
// comes in from outside (console, link, working directory, command line), so whole runs play
// on virtual time in tests exactly as they do in a terminal.
#include <memory>
#include <optional>
#include <string>

#include "config/tool_config.h"
#include "lang/diagnostics.h"
#include "app/tool_ui.h"
#include "console/ports.h"
#include "link/led_channel.h"
#include "link/link.h"
#include "platform/run_error.h"
#include "throttle/result_screens.h"
#include "throttle/run_options.h"
#include "formats/throttle_layout.h"
#include "throttle_compiler/compile.h"

namespace throttle {

class RunFlow {
 public:
  // `params`: the DOS parameters, FILE first. `dir` is the current directory of the run: CV.CFG,
  // the record and relative source names are found there.
  RunFlow(console::Console& console, ledlink::Link& link, std::vector<std::string> params,
          std::string dir = ".");

  // The exit status. A file or run-time error once the run is under way ends it with its DOS
  // code, its text recorded as the run-error handler does and nothing drawn. A CV.CFG that
  // cannot be read comes before that handler and escapes as platform::RunError;
  // console::Interrupted and ledlink::LinkError pass through as well.
  int Run();

  // What the run-error handler does for `code`: the text recorded, the code returned.
  int EndWithRunError(int code);

  const lang::ErrorReporter& reporter() const { return reporter_; }
  // The file or run-time error the run ended with, for the line main prints afterwards.
  const std::optional<platform::RunError>& EndedBy() const { return endedBy_; }
  const config::ToolConfig& config() const { return cfg_; }
  const std::string& SourceName() const { return options_.SourceName; }
  bool UseBiosLeds() const { return channel_->UseBiosLeds; }
  bool AlreadyLoaded() const { return alreadyLoaded_; }

 private:
  void StartUp();
  void ReadCommandLine();
  void DownloadSteps();

  console::Console& con_;
  std::string dir_;
  std::vector<std::string> params_;
  config::ToolConfig cfg_;
  lang::ErrorReporter reporter_{lang::ErrorReporter::Keep::Last};
  // The memory size the first download answer fixes.
  formats::ThrottleSize size_;
  throttle_compiler::CompileResult compiled_;
  app::ToolUi ui_;
  std::unique_ptr<ledlink::LedChannel> channel_;
  RunOptions options_;
  std::uint32_t sourceStamp_ = 0;  // taken by the record check
  bool alreadyLoaded_ = false;
  std::optional<platform::RunError> endedBy_;
  // The image went out whole: only then does the record name the source.
  bool transferred_ = false;
};

}  // namespace throttle
