// svqload --dump on the differential tests' random programs, for both throttles: sources the
// dump's own tables never saw, with macros, odd layouts and every statement form mixed. Each one
// that compiles must dump as a program that gives its bytes back.
#include <gtest/gtest.h>

#include "formats/throttle_layout.h"
#include "platform/run_error.h"
#include "testing/differential.h"
#include "throttle/dump_round_trip.h"
#include "throttle_compiler/compile.h"

namespace throttle {
namespace {

TEST(ThrottleDumpRandom, EveryRandomProgramThatCompilesDumpsToItsOwnBytes) {
  const int programs = test_support::DifferentialPrograms(400);
  test_support::ScratchDir dir("throttle_dump_random");
  test_support::ProgramGenerator gen(test_support::GenLanguage::Throttle, 20261224);
  int images = 0;
  for (int i = 0; i < programs; ++i) {
    const auto p = gen.Next();
    for (const auto& f : p.files) dir.Write(f.name, f.bytes);
    for (const int imageLast : {formats::kThrottleImageLast128, formats::kThrottleImageLast256}) {
      throttle_compiler::CompileInput in;
      in.sourceName = p.sourceName;
      in.baseDir = dir.path();
      in.throttleImageLast = imageLast;
      lang::ErrorReporter reporter(lang::ErrorReporter::Keep::Last);
      std::vector<std::uint8_t> image;
      try {
        const auto r = throttle_compiler::Compile(in, reporter);
        if (r.hasImage) image.assign(r.Sent().begin(), r.Sent().end());
      } catch (const platform::RunError&) {
      }
      if (image.empty()) continue;
      ++images;
      const std::string failure = ThrottleImageRoundTrip(dir.path(), image, imageLast);
      ASSERT_EQ(failure, "") << p.sourceName << " for image index " << imageLast << ":\n"
                             << p.files.front().bytes;
    }
  }
  // Enough of them must compile, on each throttle, for the round trip to mean something.
  EXPECT_GT(images, programs / 2);
}

}  // namespace
}  // namespace throttle
