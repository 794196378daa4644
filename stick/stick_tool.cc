/*
 * Plugs the stick compiler, the interactive download flow and the image dump into the shared tool
 * main. Main passes them as callbacks. For compiling, one set of hooks serves both the card driver
 * and the compile-only driver, and the hooks share a configuration and a compile input that live
 * for one call of CompileOnly.
 */
#include "stick/stick_tool.h"

#include <memory>

#include "app/tool_main.h"
#include "platform/run_error.h"
#include "stick/run_flow.h"
#include "stick/title_screen.h"
#include "app/card_driver.h"
#include "app/compile_driver.h"
#include "app/image_dump.h"
#include "stick/image_dump.h"
#include "config/tool_config.h"
#include "stick_compiler/compile.h"
#include "stick_compiler/macro_store.h"

namespace stick {
namespace {

// The estimate's limit: past it the stick's memory has run out.
constexpr int kStickEstimateLimit = 1000;

// A caller that passes `image` gets the plain compile even in card mode; the card path is taken
// only when the pointer is null.
int CompileOnly(const app::ToolSettings& settings, std::ostream& out, std::ostream& err,
                std::optional<app::CompiledImage>* image) {
  config::ToolConfig cfg;
  stick_compiler::CompileInput in;
  in.config = &cfg;
  // The hooks hold `cfg` and `in` by reference, which works because both drivers are called before
  // this function returns. The settings hook fills what Compile then reads through `in`, so it has
  // to run first.
  const app::CompileOnlyTool tool{
      platform::Tool::Stick,
      ".K7R",
      lang::ErrorReporter::Keep::First,
      [&] { config::ReadStickConfig(cfg, in.hbxThrottle); },
      [&](const std::string& source, lang::ErrorReporter& reporter,
          const lang::StatementObserver& onStatement) -> std::optional<app::CompiledImage> {
        in.sourceName = source;
        in.onStatement = onStatement;
        auto r = stick_compiler::Compile(in, reporter);
        if (!r.HasImage()) return std::nullopt;
        // Taken before the move below, after which the vector's size can no longer be relied on.
        const std::size_t used = r.image.size();
        return app::CompiledImage{std::move(r.image), r.SummaryLine(source), used};
      },
      kStickEstimateLimit};
  if (settings.mode == app::kCardMode && !image)
    return app::CardMain(tool, app::StickCardTool(&stick_compiler::kStickMacros), settings, out,
                         err);
  return app::CompileOnlyMain(tool, settings, out, err, image);
}

int Dump(const app::ToolSettings& settings, std::ostream& out, std::ostream& err) {
  return app::DumpMain(
      "k7rload",
      [](const std::vector<std::uint8_t>& bytes, const app::ToolSettings&, std::ostream& o) {
        return DumpStickImage(bytes, o);
      },
      settings, out, err);
}

}  // namespace

int Main(int argc, char** argv) {
  return app::ToolMain(
      argc, argv,
      {"k7rload", platform::Tool::Stick, kVersion, &app::StickDescription(), CompileOnly,
       [](console::Console& con, ledlink::Link& link, const app::ToolSettings& settings) {
         // Of the settings, the interactive run gets only the parameters.
         return std::make_unique<app::FlowRun<RunFlow>>(con, link, settings.params);
       },
       Dump, nullptr});
}

}  // namespace stick
