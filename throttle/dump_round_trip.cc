/*
 * Compiles a source, dumps its image and has the dump compiled again, leaving the comparison to
 * app::ImageRoundTrip. ThrottleDumpRoundTrip makes the image first and then joins
 * ThrottleImageRoundTrip, which supplies the dump and the compile as callbacks. Both compiles go
 * through CompileIn with the same imageLast, so they are for the same throttle.
 */
#include "throttle/dump_round_trip.h"

#include "app/dump_program.h"
#include "platform/run_error.h"
#include "throttle/image_dump.h"
#include "throttle_compiler/compile.h"

namespace throttle {
namespace {

// The bytes a download sends, or the recorded error in `error`.
std::vector<std::uint8_t> CompileIn(const std::string& dir, const std::string& name, int imageLast,
                                    std::string& error) {
  throttle_compiler::CompileInput in;
  in.sourceName = name;
  in.baseDir = dir;
  in.throttleImageLast = imageLast;
  lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
  try {
    const auto r = throttle_compiler::Compile(in, reporter);
    // The bytes are copied into the result before r goes out of scope; error stays untouched on
    // this path.
    if (r.hasImage) return {r.Sent().begin(), r.Sent().end()};
  } catch (const platform::RunError& e) {
    error = "run error " + std::to_string(e.Code());
    return {};
  }
  error = reporter.Text();
  return {};
}

}  // namespace

std::string ThrottleDumpRoundTrip(const std::string& dir, const std::string& sourceName,
                                  int imageLast) {
  std::string error;
  const auto image = CompileIn(dir, sourceName, imageLast, error);
  // An empty image is the sign of failure, so error is read just in this case.
  if (image.empty()) return sourceName + " does not compile: " + error;
  return ThrottleImageRoundTrip(dir, image, imageLast);
}

std::string ThrottleImageRoundTrip(const std::string& dir, const std::vector<std::uint8_t>& image,
                                   int imageLast) {
  return app::ImageRoundTrip(
      dir, image, "ROUNDTRIP.ADV",
      [imageLast](const app::Bytes& img, std::ostream& out) {
        return DumpThrottleImage(img, imageLast, out);
      },
      [imageLast](const std::string& d, const std::string& name, std::string& error) {
        return CompileIn(d, name, imageLast, error);
      });
}

}  // namespace throttle
