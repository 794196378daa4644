#pragma once
// The stick image: a seven-byte header behind a check byte, the MT string, the 88 button
// blocks, the defined analog blocks, the mouse block for the HBX throttle, two closing bytes.
#include <array>
#include <cstdint>

#include "stick_compiler/block_table.h"
#include "stick_compiler/statement_loop.h"

namespace stick_compiler {

class StickImageBuilder {
 public:
  static constexpr int kImageMax = 1000;
  static constexpr std::uint8_t kEmptyBlock = 0x37;

  StickImageBuilder(BlockBuilder& blocks, MemoryEstimate& estimate, StatementLoop& statements,
                    CompileContext& ctx)
      : blocks_(blocks), estimate_(estimate), statements_(statements), ctx_(ctx) {}

  void Reset() {
    StickImage.fill(0);
    FillIndex = 0;
  }
  void BuildStickImage();

  std::array<std::uint8_t, kImageMax> StickImage{};
  int FillIndex = 0;

 private:
  void ApplyConfiguration();
  void EmitBlock(int block);
  void AppendImageByte(std::uint8_t v);

  BlockBuilder& blocks_;
  MemoryEstimate& estimate_;
  StatementLoop& statements_;
  CompileContext& ctx_;
};

}  // namespace stick_compiler
