/*
 * Connects the throttle compiler, the image dump and the interactive flow to the shared app
 * driver. Main hands app::ToolMain the entry points, and CompileOnlyMain and DumpMain pass the
 * settings on to the app functions of the same names. Both get the image limit from ImageLastFor,
 * but only compiling falls back to 128 when no memory size is set.
 */
#include "throttle/throttle_tool.h"

#include <memory>

#include "app/tool_main.h"
#include "app/card_driver.h"
#include "app/compile_driver.h"
#include "app/image_dump.h"
#include "throttle/image_dump.h"
#include "throttle_compiler/compile.h"
#include "throttle_compiler/macro_store.h"
#include "throttle/run_flow.h"
#include "throttle/title_screen.h"

namespace throttle {
namespace {

// The last image index for the memory size the settings name.
int ImageLastFor(int memory) {
  // Any value other than 256 gets the 128 limit; nothing is rejected here.
  return memory == 256 ? formats::kThrottleImageLast256 : formats::kThrottleImageLast128;
}

}  // namespace

int CompileOnlyMain(const app::ToolSettings& settings, std::ostream& out, std::ostream& err,
                    std::optional<app::CompiledImage>* image) {
  const int imageLast = ImageLastFor(settings.compile.memory.value_or(128));
  // The closing imageLast + 4 and 3 match the figures in SummaryLine: a last index of 124 gives
  // 128 available bytes.
  const app::CompileOnlyTool tool{
      platform::Tool::Throttle,
      ".ADV",
      lang::ErrorReporter::Keep::Last,
      nullptr,
      [imageLast](const std::string& source, lang::ErrorReporter& reporter,
                  const lang::StatementObserver& onStatement) -> std::optional<app::CompiledImage> {
        throttle_compiler::CompileInput in;
        in.sourceName = source;
        in.throttleImageLast = imageLast;
        in.onStatement = onStatement;
        const auto r = throttle_compiler::Compile(in, reporter);
        if (!r.hasImage) return std::nullopt;
        // A view into r.image, so r has to outlive the reading of these bytes.
        const auto sent = r.Sent();
        return app::CompiledImage{{sent.begin(), sent.end()},
                                  r.SummaryLine(source),
                                  static_cast<std::size_t>(r.fillIndex)};
      },
      imageLast + 4,
      3};
  // With image given, card mode is passed over and the plain compile below fills it.
  if (settings.mode == app::kCardMode && !image)
    return app::CardMain(tool, app::ThrottleCardTool(&throttle_compiler::kThrottleMacros), settings,
                         out, err);
  return app::CompileOnlyMain(tool, settings, out, err, image);
}

int DumpMain(const app::ToolSettings& settings, std::ostream& out, std::ostream& err) {
  std::optional<int> imageLast;
  // Stays empty when no size was set, which keeps that case distinct from an explicit 128.
  if (settings.compile.memory) imageLast = ImageLastFor(*settings.compile.memory);
  return app::DumpMain(
      "svqload",
      [imageLast](const std::vector<std::uint8_t>& bytes, const app::ToolSettings&,
                  std::ostream& o) { return DumpThrottleImage(bytes, imageLast, o); },
      settings, out, err);
}

int Main(int argc, char** argv) {
  return app::ToolMain(
      argc, argv,
      {"svqload", platform::Tool::Throttle, kVersion, &app::ThrottleDescription(), CompileOnlyMain,
       [](console::Console& con, ledlink::Link& link, const app::ToolSettings& settings) {
         return std::make_unique<app::FlowRun<RunFlow>>(con, link, settings.params);
       },
       DumpMain, nullptr});
}

}  // namespace throttle
