// k7rload --dump on the differential tests' random programs: sources the dump's own tables never
// saw, with macros, odd layouts and every statement form mixed. Each one that compiles must dump
// as a program that gives its image back byte for byte.
#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "stick/dump_round_trip.h"
#include "stick_compiler/compile.h"
#include "testing/differential.h"

namespace stick {
namespace {

TEST(StickDumpRandom, EveryRandomProgramThatCompilesDumpsToItsOwnBytes) {
  const int programs = test_support::DifferentialPrograms(800);
  test_support::ScratchDir dir("stick_dump_random");
  test_support::ProgramGenerator gen(test_support::GenLanguage::Stick, 20261224);
  int images = 0;
  for (int i = 0; i < programs; ++i) {
    const auto p = gen.Next();
    for (const auto& f : p.files) dir.Write(f.name, f.bytes);
    stick_compiler::CompileInput in;
    in.sourceName = p.sourceName;
    in.baseDir = dir.path();
    lang::ErrorReporter reporter(lang::ErrorReporter::Keep::First);
    std::vector<std::uint8_t> image;
    try {
      image = stick_compiler::Compile(in, reporter).image;
    } catch (const platform::RunError&) {
    }
    if (image.empty()) continue;
    ++images;
    const std::string failure = StickImageRoundTrip(dir.path(), image);
    ASSERT_EQ(failure, "") << p.sourceName << ":\n" << p.files.front().bytes;
  }
  // Enough of them must compile for the round trip to mean something.
  EXPECT_GT(images, programs / 10);
}

}  // namespace
}  // namespace stick
