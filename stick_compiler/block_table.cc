#include "stick_compiler/block_table.h"

#include "stick_compiler/source_reader.h"

namespace stick_compiler {

void BlockBuilder::Reset() {
  table_.fill(Block{});
  delayMarks_.fill(false);
  CurrentBlock = 0;
  BlockLength = 0;
}

void BlockBuilder::Start(int block) {
  CurrentBlock = block;
  BlockLength = 0;
}

void BlockBuilder::AddToEstimate(int d) { estimate_.AddToEstimate(d, lines_.LineCount()); }

void BlockBuilder::AddCommand(std::uint8_t b) {
  if (BlockLength >= kMaxBlockBytes) {
    ctx_.Report("Single Button Exceeds 127 Bytes");
    return;
  }
  AddToEstimate(1);
  ++BlockLength;
  At(BlockLength) = b;
  DelayMark(BlockLength) = false;
}

void BlockBuilder::StoreLength() {
  if (CurrentInTable()) table_[CurrentBlock].bytes[0] = static_cast<std::uint8_t>(BlockLength);
}

std::uint8_t& BlockBuilder::At(int pos) {
  if (!CurrentInTable() || pos < 0 || pos > kMaxBlockBytes + 1) return scratch_ = 0;
  return table_[CurrentBlock].bytes[pos];
}

bool& BlockBuilder::DelayMark(int pos) {
  if (pos < 0 || pos > kMaxBlockBytes + 1) return scratchMark_ = false;
  return delayMarks_[pos];
}

}  // namespace stick_compiler
