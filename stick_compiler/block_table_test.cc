#include "stick_compiler/block_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "config/tool_config.h"

namespace stick_compiler {
namespace {

// One block builder with all it needs, at a fixed line.
struct Builder {
  lang::ErrorReporter reporter{lang::ErrorReporter::Keep::First};
  config::ToolConfig config;
  bool hbx = false, zrk = false, digital = false;
  CompileContext ctx{reporter, config, {hbx, zrk, digital}};
  lang::LineCounter lines{[] { return 7L; }};
  BlockBuilder blocks{ctx, lines};
};

// What a string's end must leave: every block's bytes, the place reached, the estimate.
std::string Differences(Builder& fast, Builder& plain) {
  std::string out;
  if (fast.blocks.BlockLength != plain.blocks.BlockLength) out += " length";
  if (fast.blocks.estimate.ByteEstimate != plain.blocks.estimate.ByteEstimate) out += " estimate";
  if (fast.blocks.estimate.OverflowLine != plain.blocks.estimate.OverflowLine)
    out += " overflow line";
  if (fast.reporter.ErrorFlag() != plain.reporter.ErrorFlag()) out += " error";
  for (int b = 0; b < BlockBuilder::kBlocks; ++b)
    if (fast.blocks[b].bytes != plain.blocks[b].bytes) out += " block " + std::to_string(b);
  return out;
}

// The end of a string looks for raw ends only after a write that may have made one; the plain
// end looks every time. Random runs of what the statements do to a block (keys, raw ends,
// bytes the last-byte mark turns into raw ends, group ends, delays, bytes moved and written
// in place, a shortened block, blocks outside the table, keys with and without a modifier,
// two bytes at once) must leave the same bytes.
TEST(BlockBuilderTest, StringEndAgreesWithPlainEnd) {
  std::mt19937 random(20);
  const std::uint8_t likely[] = {
      code::kRawEndPlaceholder, code::kRawEndPlaceholder & 0x7F, code::kGroupEnd, 0x00, 0x17, 0x1C};
  auto byte = [&] {
    return random() % 2 ? likely[random() % std::size(likely)]
                        : static_cast<std::uint8_t>(random());
  };
  // A place before `n` (0 when there is none).
  auto Below = [&](int n) {
    return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0;
  };
  for (int run = 0; run < 1000; ++run) {
    Builder fast, plain;
    // Some runs start near the estimate's limit, where counting stops.
    const int estimate = run % 3 == 0 ? MemoryEstimate::kLimit - static_cast<int>(random() % 8)
                                      : MemoryEstimate::kStart;
    fast.blocks.estimate.ByteEstimate = plain.blocks.estimate.ByteEstimate = estimate;
    auto both = [&](auto op) {
      op(fast);
      op(plain);
    };
    const int starts[] = {1, 28, 88, 89, 98, 99, 0, -1, 100, 150};
    for (int step = 0; step < 300; ++step) {
      const unsigned what = random() % 16;
      const int pos = static_cast<int>(random() % 131) - 1;
      const std::uint8_t b = byte();
      if (what == 0) {
        const int block = starts[random() % std::size(starts)];
        both([&](Builder& x) { x.blocks.Start(block); });
      } else if (what == 1) {
        both([&](Builder& x) { x.blocks.At(pos) = b; });
      } else if (what == 2) {
        // Room made in the middle, as a toggle's state bytes get it.
        const int at = Below(fast.blocks.BlockLength);
        both([&](Builder& x) {
          if (x.blocks.BlockLength + 2 > BlockBuilder::kMaxBlockBytes) return;
          for (int p = x.blocks.BlockLength; p > at; --p) x.blocks.At(p + 2) = x.blocks.Get(p);
          x.blocks.At(at) = b;
          x.blocks.BlockLength += 2;
        });
      } else if (what == 3) {
        const int shorter = Below(fast.blocks.BlockLength);
        both([&](Builder& x) { x.blocks.BlockLength = shorter; });
      } else if (what == 4) {
        both([&](Builder& x) { x.blocks.DelayMark(x.blocks.BlockLength - 2) = true; });
      } else if (what == 5) {
        // A key, which is never a raw end itself (though the last-byte mark can make one).
        const std::uint8_t key = b == code::kRawEndPlaceholder ? code::kGroupEnd : b;
        const std::uint8_t modifier =
            random() % 2 ? 0 : static_cast<std::uint8_t>(94 + random() % 8);
        fast.blocks.AddKey(modifier, key);
        if (modifier != 0) plain.blocks.AddCommand(modifier);
        plain.blocks.AddCommand(key);
      } else if (what < 8) {
        fast.blocks.EndString();
        plain.blocks.PlainEndString();
      } else if (what == 8) {
        const std::uint8_t second = byte();
        fast.blocks.AddCommands(b, second);
        plain.blocks.AddCommand(b);
        plain.blocks.AddCommand(second);
      } else {
        both([&](Builder& x) { x.blocks.AddCommand(b); });
      }
      const std::string differences = Differences(fast, plain);
      ASSERT_EQ(differences, "") << "run " << run << " step " << step << " op " << what;
    }
  }
}

}  // namespace
}  // namespace stick_compiler
