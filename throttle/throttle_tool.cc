#include "throttle/throttle_tool.h"

#include <memory>

#include "link/tool_main.h"
#include "throttle/compile_only.h"
#include "throttle/run_flow.h"

namespace throttle {
namespace {

class ThrottleRun : public ledlink::ToolRun {
 public:
  ThrottleRun(console::Console& con, ledlink::Link& link, const platform::CommandLine& cl)
      : flow_(con, link, ".", cl) {}
  int Run() override { return flow_.Run(); }
  int EndWithInternalError() override { return flow_.RecordInternalError(); }
  const platform::RunError* EndedBy() const override {
    return flow_.EndedBy() ? &*flow_.EndedBy() : nullptr;
  }

 private:
  RunFlow flow_;
};

}  // namespace

int Main(int argc, char** argv) {
  return ledlink::ToolMain(
      argc, argv,
      {"svqload", console::Tool::Throttle, throttle::CompileOnlyMain,
       [](console::Console& con, ledlink::Link& link, const platform::CommandLine& cl) {
         return std::make_unique<ThrottleRun>(con, link, cl);
       }});
}

}  // namespace throttle
