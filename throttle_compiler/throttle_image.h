#pragma once
// The throttle image: check byte, mode byte, group ends, the key codes, one row per control,
// then the THR and MT rows (or a single zero for game type 0), zeros up to the last byte.
#include <array>
#include <cstdint>

#include "lang/diagnostics.h"
#include "formats/throttle_layout.h"
#include "throttle_compiler/compile_tables.h"
#include "throttle_compiler/key_sequence.h"
#include "throttle_compiler/run_state.h"

namespace throttle_compiler {

inline constexpr int kThrottleImageSize = 253;

struct ThrottleImageBuffer {
  std::array<std::uint8_t, kThrottleImageSize> ThrottleImage{};
  int FillIndex = 0;
};

// Gives the MT row its empty-string markers; run once after a statement loop without error.
void CompleteMtRow(ThrottleTables& tables, KeySequenceCompiler& keySequences,
                   lang::ErrorReporter& reporter);

class ThrottleImageBuilder {
 public:
  ThrottleImageBuilder(ThrottleTables& tables, const RunState& run, lang::ErrorReporter& reporter,
                       const formats::ThrottleSize& size, ThrottleImageBuffer& image)
      : tables_(tables), run_(run), reporter_(reporter), size_(size), image_(image) {}

  // Lays out the tables; reports "Out of Memory at Line N" or "No THR Statement Found".
  void BuildThrottleImage();
  void AppendImageByte(std::uint8_t b);

 private:
  void AppendRow(int row, bool withFlags, const std::array<int, kModifierGroups>& starts);

  ThrottleTables& tables_;
  const RunState& run_;
  lang::ErrorReporter& reporter_;
  const formats::ThrottleSize& size_;
  ThrottleImageBuffer& image_;
};

}  // namespace throttle_compiler
