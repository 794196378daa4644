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

namespace throttle {
namespace {

class ThrottleRun : public app::ToolRun {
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

int CompileOnlyMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err,
                    std::optional<app::CompiledImage>* image) {
  int imageLast = formats::kThrottleImageLast128;
  if (const auto memory = cl.Value("memory")) {
    if (*memory == "128") {
      imageLast = formats::kThrottleImageLast128;
    } else if (*memory == "256") {
      imageLast = formats::kThrottleImageLast256;
    } else {
      err << "svqload: --memory must be 128 or 256\n";
      return 1;
    }
  }
  const auto output = cl.Value("output");
  if (output && output->empty()) {
    err << "svqload: --output needs a file name\n";
    return 1;
  }
  const app::CompileOnlyTool tool{
      platform::Tool::Throttle,
      ".ADV",
      lang::ErrorReporter::Keep::Last,
      nullptr,
      [imageLast](const std::string& source, lang::ErrorReporter& reporter,
                  const lang::StatementObserver& onStatement) -> std::optional<app::CompiledImage> {
        CompileInput in;
        in.sourceName = source;
        in.throttleImageLast = imageLast;
        in.onStatement = onStatement;
        const auto r = Compile(in, reporter);
        if (!r.hasImage) return std::nullopt;
        const auto sent = r.Sent();
        return app::CompiledImage{{sent.begin(), sent.end()},
                                  r.SummaryLine(source),
                                  static_cast<std::size_t>(r.fillIndex)};
      },
      imageLast + 4,
      3};
  if (cl.Has("card") && !image)
    return app::CardMain(tool, app::ThrottleCardTool(&kThrottleMacros), cl, out, err);
  return app::CompileOnlyMain(tool, cl, out, err, image);
}

int DumpMain(const platform::CommandLine& cl, std::ostream& out, std::ostream& err) {
  std::optional<int> imageLast;
  if (const auto memory = cl.Value("memory"))
    imageLast = *memory == "256" ? formats::kThrottleImageLast256 : formats::kThrottleImageLast128;
  return app::DumpMain(
      "svqload",
      [imageLast](const std::vector<std::uint8_t>& bytes, const platform::CommandLine&,
                  std::ostream& o) { return DumpThrottleImage(bytes, imageLast, o); },
      cl, out, err);
}

int Main(int argc, char** argv) {
  return app::ToolMain(
      argc, argv,
      {"svqload", platform::Tool::Throttle, kVersion, &app::ThrottleDescription(), CompileOnlyMain,
       [](console::Console& con, ledlink::Link& link, const platform::CommandLine& cl) {
         return std::make_unique<ThrottleRun>(con, link, cl);
       },
       DumpMain, nullptr});
}

}  // namespace throttle
