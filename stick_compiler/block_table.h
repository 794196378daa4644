#pragma once
// The memory blocks of the controls, the block being defined, and the running estimate of
// the stick memory the program takes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "stick_compiler/compile_context.h"
#include "stick_compiler/lexer.h"

namespace stick_compiler {

// ByteEstimate starts at the smallest image plus 24 and stops counting once it has passed
// 999: the line where that happened is the one the out-of-memory message names.
class MemoryEstimate {
 public:
  static constexpr int kStart = 122;
  static constexpr int kLimit = 999;

  // `lines`: the lexer, whose line is asked only when the limit is passed.
  template <class Lines>
  void AddToEstimate(int d, const Lines& lines) {
    if (OverflowLine != 0) return;
    ByteEstimate += d;
    if (ByteEstimate > kLimit) [[unlikely]]
      OverflowLine = lines.LineCount();
  }
  void Reset() {
    ByteEstimate = kStart;
    OverflowLine = 0;
  }

  int ByteEstimate = kStart;
  long OverflowLine = 0;
};

struct Block {
  // bytes[0] is the length byte, bytes[1..127] the data; an empty string closed while the
  // block is still empty marks bytes[0], which storing the length then overwrites.
  std::array<std::uint8_t, 129> bytes{};
  int Length() const { return bytes[0] & 0x7F; }
};

class BlockBuilder {
 public:
  static constexpr int kBlocks = 100;
  static constexpr int kMaxBlockBytes = 127;

  BlockBuilder(CompileContext& ctx, MemoryEstimate& estimate, const Lexer& lines)
      : ctx_(ctx), estimate_(estimate), lines_(lines) {}

  void Reset();
  // Sets CurrentBlock to `block` and BlockLength to 0. Numbers outside the table (a BTN followed by
  // a word that names no block) are kept so the caller can reject them; nothing is written.
  void Start(int block) {
    CurrentBlock = block;
    BlockLength = 0;
    // Bytes added to a block outside the table go nowhere: At() reads 0 there.
    bytes_ = CurrentInTable() ? table_[block].bytes.data() : sink_.data();
  }
  void AddCommand(std::uint8_t b) {
    if (BlockLength >= kMaxBlockBytes) [[unlikely]] {
      ReportTooLong();
      return;
    }
    AddToEstimate(1);
    ++BlockLength;
    bytes_[BlockLength] = b;
    delayMarks_[BlockLength] = false;
  }
  // Every `from` among positions 1 to BlockLength of the current block becomes `to`, as At()
  // would see them (nothing outside the table or past position 128). Strings seldom hold one,
  // so the search for the first is all most calls do.
  void ReplaceInCurrent(std::uint8_t from, std::uint8_t to) {
    if (!CurrentInTable()) return;
    std::uint8_t* const bytes = table_[CurrentBlock].bytes.data();
    const int last = std::min(BlockLength, kMaxBlockBytes + 1);
    if (last < 1) return;
    void* first = std::memchr(bytes + 1, from, static_cast<std::size_t>(last));
    if (first != nullptr)
      std::replace(static_cast<std::uint8_t*>(first), bytes + 1 + last, from, to);
  }
  // Stores BlockLength as the length byte of the current block.
  void StoreLength();
  void AddToEstimate(int d) { estimate_.AddToEstimate(d, lines_); }

  // Position `pos` (0 = length byte) of the current block.
  std::uint8_t& At(int pos) {
    if (!CurrentInTable() || pos < 0 || pos > kMaxBlockBytes + 1) return scratch_ = 0;
    return table_[CurrentBlock].bytes[pos];
  }
  bool& DelayMark(int pos) {
    if (pos < 0 || pos > kMaxBlockBytes + 1) return scratchMark_ = false;
    return delayMarks_[pos];
  }

  Block& operator[](int block) { return table_[block]; }
  bool CurrentInTable() const { return CurrentBlock >= 0 && CurrentBlock < kBlocks; }

  int CurrentBlock = 0;  // set through Start()
  int BlockLength = 0;

 private:
  void ReportTooLong();
  CompileContext& ctx_;
  MemoryEstimate& estimate_;
  const Lexer& lines_;
  std::array<Block, kBlocks> table_{};
  std::array<bool, 129> delayMarks_{};
  std::uint8_t scratch_ = 0;
  bool scratchMark_ = false;
  // The current block's bytes, or sink_ for a block outside the table.
  std::uint8_t* bytes_ = table_[0].bytes.data();
  std::array<std::uint8_t, 129> sink_{};
};

}  // namespace stick_compiler
