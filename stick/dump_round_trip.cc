/*
 * Compiles a stick source and passes its image to the shared app::ImageRoundTrip along with the
 * stick's dump and compile functions, so one compile helper serves source and dump alike.
 */
#include "stick/dump_round_trip.h"

#include "app/dump_program.h"
#include "platform/run_error.h"
#include "stick/image_dump.h"
#include "stick_compiler/compile.h"

namespace stick {
namespace {

// The image, or the recorded error in `error`.
std::vector<std::uint8_t> CompileIn(const std::string& dir, const std::string& name,
                                    std::string& error) {
  stick_compiler::CompileInput in;
  in.sourceName = name;
  in.baseDir = dir;
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
  try {
    auto r = stick_compiler::Compile(in, reporter);
    // Returning a member does not move it implicitly, so std::move saves a copy; without an image,
    // control falls through to the reporter's text.
    if (r.HasImage()) return std::move(r.image);
  } catch (const platform::RunError& e) {
    // Only the code survives, as in "run error 106"; the reporter's text is not added.
    error = "run error " + std::to_string(e.Code());
    return {};
  }
  error = reporter.Text();
  return {};
}

}  // namespace

std::string StickDumpRoundTrip(const std::string& dir, const std::string& sourceName) {
  std::string error;
  const auto image = CompileIn(dir, sourceName, error);
  // Failure shows as an empty image, not through `error`.
  if (image.empty()) return sourceName + " does not compile: " + error;
  return StickImageRoundTrip(dir, image);
}

std::string StickImageRoundTrip(const std::string& dir, const std::vector<std::uint8_t>& image) {
  return app::ImageRoundTrip(dir, image, "ROUNDTRIP.K7R", DumpStickImage, CompileIn);
}

}  // namespace stick
