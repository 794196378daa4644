#include "stick_compiler/block_table.h"

#include "stick_compiler/source_reader.h"

namespace stick_compiler {

void BlockBuilder::Reset() {
  table_.fill(Block{});
  delayMarks_.fill(false);
  Start(0);
}

void BlockBuilder::ReportTooLong() { ctx_.Report("Single Button Exceeds 127 Bytes"); }

void BlockBuilder::StoreLength() {
  if (CurrentInTable()) table_[CurrentBlock].bytes[0] = static_cast<std::uint8_t>(BlockLength);
}

}  // namespace stick_compiler
