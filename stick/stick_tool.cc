#include "stick/stick_tool.h"

#include <memory>

#include "link/tool_main.h"
#include "platform/run_error.h"
#include "stick/run_flow.h"
#include "stick_compiler/compile_only.h"

namespace stick {
namespace {

class StickRun : public ledlink::ToolRun {
 public:
  StickRun(console::Console& con, ledlink::Link& link, const platform::CommandLine& cl)
      : tool_(con, link, cl) {}
  int Run() override { return tool_.Run(); }
  int EndWithInternalError() override { return tool_.EndWithRunError(platform::kInternalError); }
  const platform::RunError* EndedBy() const override {
    return tool_.EndedBy() ? &*tool_.EndedBy() : nullptr;
  }

 private:
  StickTool tool_;
};

}  // namespace

int Main(int argc, char** argv) {
  return ledlink::ToolMain(
      argc, argv,
      {"k7rload", console::Tool::Stick, stick_compiler::CompileOnlyMain,
       [](console::Console& con, ledlink::Link& link, const platform::CommandLine& cl) {
         return std::make_unique<StickRun>(con, link, cl);
       }});
}

}  // namespace stick
