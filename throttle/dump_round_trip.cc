#include "throttle/dump_round_trip.h"

#include <fstream>
#include <sstream>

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
  if (image.empty()) return sourceName + " does not compile: " + error;
  return ThrottleImageRoundTrip(dir, image, imageLast);
}

std::string ThrottleImageRoundTrip(const std::string& dir, const std::vector<std::uint8_t>& image,
                                   int imageLast) {
  std::string error;
  std::ostringstream dump;
  const std::string fault = DumpThrottleImage(image, imageLast, dump);
  if (!fault.empty()) return "the dump finds: " + fault + "\n" + dump.str();
  std::ofstream(dir + "/ROUNDTRIP.ADV", std::ios::binary) << dump.str();
  const auto back = CompileIn(dir, "ROUNDTRIP.ADV", imageLast, error);
  if (back.empty()) return "the dump does not compile: " + error + "\n" + dump.str();
  if (back != image)
    return "the dump gives " + app::HexLines(back, 1000).front() + "\nnot " +
           app::HexLines(image, 1000).front() + "\n" + dump.str();
  return {};
}

}  // namespace throttle
