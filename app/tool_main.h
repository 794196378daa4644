#pragma once
// The one main of both programs: the command line is read into typed settings through the
// tool's option table first (an error is one line on stderr and status 2; --help and
// --version answer on stdout),
// before any terminal is looked at; `PROGRAM --compile ...` only compiles; otherwise the terminal
// is checked, the LED link opened and the tool's run played on the terminal. However the run
// ends, the terminal is given back first, then the LEDs, and only then is the one line for
// stderr (if any) written, so it lands on a sane terminal.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

#include "platform/error_text.h"
#include "console/ports.h"
#include "link/link.h"
#include "app/compile_driver.h"
#include "app/tool_options.h"
#include "app/tool_settings.h"
#include "platform/run_error.h"

namespace app {

// A tool's run over the console and link it was built on.
class ToolRun {
 public:
  virtual ~ToolRun() = default;
  // The exit status; console::Interrupted, ledlink::LinkError and platform::RunError may pass
  // through.
  virtual int Run() = 0;
  // What the run-error handler does for an error nobody expected; the status to end with.
  virtual int EndWithInternalError() = 0;
  // The file or run-time error the run's termination handler ended it with, if any.
  virtual const platform::RunError* EndedBy() const { return nullptr; }
};

// A tool's run flow as a ToolRun: both tools' flows have Run(), EndWithRunError(code) and
// EndedBy().
template <typename Flow>
class FlowRun : public ToolRun {
 public:
  template <typename... Args>
  explicit FlowRun(Args&&... args) : flow_(std::forward<Args>(args)...) {}
  int Run() override { return flow_.Run(); }
  int EndWithInternalError() override { return flow_.EndWithRunError(platform::kInternalError); }
  const platform::RunError* EndedBy() const override {
    return flow_.EndedBy() ? &*flow_.EndedBy() : nullptr;
  }

 private:
  Flow flow_;
};

struct ToolEntry {
  // Starts every stderr line: "k7rload", "svqload".
  std::string program;
  // Whose texts the error table gives.
  platform::Tool tool;
  // The version the title line shows, for --version.
  std::string screenVersion;
  // The options the command line may hold; --help and --version are answered from it.
  const ToolDescription* description = nullptr;
  // --compile; with `image` given (--check FILE), what compiled is kept there too.
  std::function<int(const ToolSettings&, std::ostream& out, std::ostream& err,
                    std::optional<CompiledImage>* image)>
      compileOnly;
  std::function<std::unique_ptr<ToolRun>(console::Console&, ledlink::Link&, const ToolSettings&)>
      makeRun;
  // PROGRAM --dump IMAGE: reads an image file; like --compile, no terminal and no link.
  std::function<int(const ToolSettings&, std::ostream& out, std::ostream& err)> dump;
  // The machine --check looks at; this one when empty.
  std::function<ledlink::ProbeEnv()> machine;
};

int ToolMain(int argc, char** argv, const ToolEntry& tool);

}  // namespace app
