#include "stick/stick_tool.h"

#include <memory>

#include "app/tool_main.h"
#include "platform/run_error.h"
#include "stick/run_flow.h"
#include "stick/title_screen.h"
#include "app/compile_driver.h"
#include "config/tool_config.h"
#include "stick_compiler/compile.h"

namespace stick {
namespace {

class StickRun : public app::ToolRun {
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

int CompileOnly(const platform::CommandLine& cl, std::ostream& out, std::ostream& err,
                std::optional<app::CompiledImage>* image) {
  config::ToolConfig cfg;
  stick_compiler::CompileInput in;
  in.config = &cfg;
  const app::CompileOnlyTool tool{
      platform::Tool::Stick, ".K7R", lang::ErrorReporter::Keep::First,
      [&] { config::ReadStickConfig(cfg, in.hbxThrottle); },
      [&](const std::string& source, lang::ErrorReporter& reporter)
          -> std::optional<app::CompiledImage> {
        in.sourceName = source;
        auto r = stick_compiler::Compile(in, reporter);
        if (!r.HasImage()) return std::nullopt;
        return app::CompiledImage{std::move(r.image), r.SummaryLine(source)};
      }};
  return app::CompileOnlyMain(tool, cl, out, err, image);
}

}  // namespace

int Main(int argc, char** argv) {
  return app::ToolMain(
      argc, argv,
      {"k7rload", platform::Tool::Stick, kVersion, &app::StickDescription(), CompileOnly,
       [](console::Console& con, ledlink::Link& link, const platform::CommandLine& cl) {
         return std::make_unique<StickRun>(con, link, cl);
       },
       nullptr});
}

}  // namespace stick
