/*
 * Clears the block table and closes the strings that the inline EndString leaves over.
 * EndStringRest sends a table block of at most 127 bytes to EndStringInTable, which indexes the
 * arrays directly. Other blocks go through Raw and DelayMark, which check the position.
 */
#include "stick_compiler/block_table.h"

#include "stick_compiler/source_reader.h"

namespace stick_compiler {

void BlockBuilder::Reset() {
  table_.fill(Block{});
  delayMarks_.fill(false);
  Start(0);
}

void BlockBuilder::ReportTooLong() { ctx_.Report("Single Button Exceeds 127 Bytes"); }

void BlockBuilder::EndString(bool plain) {
  while (BlockLength > 0 && Raw(BlockLength) == code::kGroupEnd) {
    --BlockLength;
    AddToEstimate(-1);
  }
  if (plain || mayHoldRawEnd_) {
    ReplaceInCurrent(code::kRawEndPlaceholder, code::kGroupEnd);
    mayHoldRawEnd_ = false;
  }
  // With length 5 and a mark at 3, a 00 is added at 6 and becomes 80 below.
  if (BlockLength > 2 && DelayMark(BlockLength - 2)) AddCommand(0);
  // The mark can make a raw end of a key's byte, which the next string's end then turns into
  // a group end.
  std::uint8_t& last = Raw(BlockLength);
  last |= code::kLastByte;
  mayHoldRawEnd_ |= last == code::kRawEndPlaceholder;
}

void BlockBuilder::EndStringRest() {
  if (CurrentInTable() && static_cast<unsigned>(BlockLength) <= kMaxBlockBytes) {
    EndStringInTable();
    return;
  }
  EndString(false);
}

void BlockBuilder::EndStringInTable() {
  int n = BlockLength;
  while (n > 0 && bytes_[n] == code::kGroupEnd) {
    BlockLength = --n;
    AddToEstimate(-1);
  }
  if (mayHoldRawEnd_) {
    ReplaceInCurrent(code::kRawEndPlaceholder, code::kGroupEnd);
    mayHoldRawEnd_ = false;
  }
  if (n > 2 && delayMarks_[n - 2]) {
    AddCommand(0);
    // Read back rather than incremented: at 127 bytes AddCommand reports the error and adds
    // nothing.
    n = BlockLength;
  }
  const std::uint8_t last = bytes_[n] | code::kLastByte;
  bytes_[n] = last;
  mayHoldRawEnd_ |= last == code::kRawEndPlaceholder;
}

}  // namespace stick_compiler
