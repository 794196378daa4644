#pragma once
// The memory blocks of the controls, the block being defined, and the running estimate of
// the stick memory the program takes.
#include <algorithm>
#include <array>
#include <cstdint>

#include "stick_compiler/compile_context.h"
#include "lang/diagnostics.h"

namespace stick_compiler {

// ByteEstimate starts at the smallest image plus 24 and stops counting once it has passed
// 999: the line where that happened is the one the out-of-memory message names.
class MemoryEstimate {
 public:
  static constexpr int kStart = 122;
  static constexpr int kLimit = 999;

  // `lines`: the lexer, whose line is asked only when the limit is passed.
  explicit MemoryEstimate(const lang::PositionSource& lines) : lines_(&lines) {}

  void AddToEstimate(int d) {
    if (OverflowLine != 0) return;
    ByteEstimate += d;
    if (ByteEstimate > kLimit) [[unlikely]]
      Overflow();
  }
  // Two AddToEstimate(1) in one, for two bytes added together.
  void AddTwo() {
    if (OverflowLine != 0) return;
    if (ByteEstimate + 2 > kLimit) [[unlikely]] {
      // Counting stops after the byte that passes the limit.
      AddToEstimate(1);
      AddToEstimate(1);
      return;
    }
    ByteEstimate += 2;
  }
  void Reset() {
    ByteEstimate = kStart;
    OverflowLine = 0;
  }

  int ByteEstimate = kStart;
  long OverflowLine = 0;

 private:
  [[gnu::cold, gnu::noinline]] void Overflow() { OverflowLine = lines_->LineCount(); }

  const lang::PositionSource* lines_;
};

struct Block {
  // bytes[0] is the length byte, bytes[1..127] the data; an empty string closed while the
  // block is still empty marks bytes[0], which storing the length then overwrites.
  std::array<std::uint8_t, 129> bytes{};
  int Length() const { return bytes[0] & 0x7F; }
};

// The string bytes that the end of a string looks at.
namespace code {
inline constexpr std::uint8_t kGroupEnd = 0x27;
// Stands for the end of raw data until the string is closed, so that closing the string does
// not drop it like the other group ends.
inline constexpr std::uint8_t kRawEndPlaceholder = 0xEE;
inline constexpr std::uint8_t kLastByte = 0x80;
}  // namespace code

class BlockBuilder {
 public:
  static constexpr int kBlocks = 100;
  static constexpr int kMaxBlockBytes = 127;

  // `lines`: the lexer, asked for its line when the estimate passes its limit.
  BlockBuilder(CompileContext& ctx, const lang::PositionSource& lines)
      : estimate(lines), ctx_(ctx) {}

  void Reset();
  // Sets CurrentBlock to `block` and BlockLength to 0. Numbers outside the table (a BTN followed by
  // a word that names no block) are kept so the caller can reject them; nothing is written.
  void Start(int block) {
    CurrentBlock = block;
    BlockLength = 0;
    // Bytes added to a block outside the table go nowhere: At() reads 0 there.
    bytes_ = CurrentInTable() ? table_[block].bytes.data() : sink_.data();
    mayHoldRawEnd_ = false;
  }
  void AddCommand(std::uint8_t b) {
    AddByte(b);
    mayHoldRawEnd_ |= b == code::kRawEndPlaceholder;
  }
  // AddCommand(a) and AddCommand(b).
  void AddCommands(std::uint8_t a, std::uint8_t b) {
    if (!AddTwo(a, b)) [[unlikely]] {
      AddCommand(a);
      AddCommand(b);
      return;
    }
    mayHoldRawEnd_ |= (a == code::kRawEndPlaceholder) | (b == code::kRawEndPlaceholder);
  }
  // A key and the modifier byte before it (0: none), neither of which is ever a raw end (the
  // caller makes sure), so nothing is noted for the string's end.
  [[gnu::always_inline]] void AddKey(std::uint8_t modifier, std::uint8_t key) {
    if (modifier == 0) {
      AddByte(key);
      return;
    }
    if (!AddTwo(modifier, key)) [[unlikely]] {
      AddByte(modifier);
      AddByte(key);
    }
  }
  // The end of a string: the group ends it closes are dropped, the ends of raw data written,
  // a byte added when the string would end inside a delay's count, and its last byte marked.
  // Raw ends are looked for only when a byte that may be one was written since the last look.
  [[gnu::always_inline]] void EndString() {
    // Most strings end on a plain byte of a block of the table, with nothing else to do than
    // mark it: no group end to drop, no raw end written since the last look, no delay's count
    // just before. (For a block outside the table bytes_ is the sink, which nothing reads:
    // the mark there does as much as the plain end does for such a block.)
    const int n = BlockLength;
    if (static_cast<unsigned>(n - 1) < kMaxBlockBytes && !mayHoldRawEnd_ &&
        bytes_[n] != code::kGroupEnd && !(n > 2 && delayMarks_[n - 2])) [[likely]] {
      const std::uint8_t last = bytes_[n] | code::kLastByte;
      bytes_[n] = last;
      mayHoldRawEnd_ = last == code::kRawEndPlaceholder;
      return;
    }
    EndStringRest();
  }
  // The same, looking over the whole string every time: the reference for the tests.
  void PlainEndString() { EndString(true); }
  // Every `from` among positions 1 to BlockLength of the current block becomes `to`, as At()
  // would see them (nothing outside the table or past position 128).
  void ReplaceInCurrent(std::uint8_t from, std::uint8_t to) {
    if (!CurrentInTable()) return;
    auto& bytes = table_[CurrentBlock].bytes;
    const int last = std::min(BlockLength, kMaxBlockBytes + 1);
    if (last >= 1) std::replace(bytes.begin() + 1, bytes.begin() + 1 + last, from, to);
  }
  // Stores BlockLength as the length byte of the current block.
  void StoreLength() {
    if (CurrentInTable()) bytes_[0] = static_cast<std::uint8_t>(BlockLength);
  }
  void AddToEstimate(int d) { estimate.AddToEstimate(d); }

  // Position `pos` (0 = length byte) of the current block, to be written: whatever it gets
  // may be a raw end. Positions past BlockLength that come into the string other than by
  // AddCommand are written through here.
  std::uint8_t& At(int pos) {
    mayHoldRawEnd_ = true;
    return Raw(pos);
  }
  // Position `pos` of the current block, read.
  std::uint8_t Get(int pos) { return Raw(pos); }
  bool& DelayMark(int pos) {
    if (static_cast<unsigned>(pos) > kMaxBlockBytes + 1) return scratchMark_ = false;
    return delayMarks_[pos];
  }

  Block& operator[](int block) { return table_[block]; }
  bool CurrentInTable() const { return static_cast<unsigned>(CurrentBlock) < kBlocks; }

  int CurrentBlock = 0;  // set through Start()
  int BlockLength = 0;
  // Here, where every byte added counts, rather than beside the blocks.
  MemoryEstimate estimate;

 private:
  void ReportTooLong();
  // AddCommand but for whether the byte may be a raw end.
  void AddByte(std::uint8_t b) {
    const int n = BlockLength + 1;
    if (n > kMaxBlockBytes) [[unlikely]] {
      ReportTooLong();
      return;
    }
    AddToEstimate(1);
    BlockLength = n;
    bytes_[n] = b;
    delayMarks_[n] = false;
  }
  // Two bytes at once, when both fit (false: nothing done).
  [[gnu::always_inline]] bool AddTwo(std::uint8_t a, std::uint8_t b) {
    const int n = BlockLength + 2;
    if (n > kMaxBlockBytes) [[unlikely]]
      return false;
    estimate.AddTwo();
    BlockLength = n;
    // Through one pointer: a byte stored may alias bytes_ itself.
    std::uint8_t* const at = bytes_ + n - 1;
    at[0] = a;
    at[1] = b;
    delayMarks_[n - 1] = false;
    delayMarks_[n] = false;
    return true;
  }
  void EndString(bool plain);
  // EndString(false) for a block of the table whose length is 0 to 127, where every position
  // it looks at is one of the block's.
  void EndStringInTable();
  // The string ends EndString() does not do itself.
  [[gnu::noinline]] void EndStringRest();
  std::uint8_t& Raw(int pos) {
    if (!CurrentInTable() || static_cast<unsigned>(pos) > kMaxBlockBytes + 1) return scratch_ = 0;
    return bytes_[pos];
  }

  CompileContext& ctx_;
  std::array<Block, kBlocks> table_{};
  std::array<bool, 129> delayMarks_{};
  std::uint8_t scratch_ = 0;
  bool scratchMark_ = false;
  // The current block's bytes, or sink_ for a block outside the table.
  std::uint8_t* bytes_ = table_[0].bytes.data();
  std::array<std::uint8_t, 129> sink_{};
  // False while no position from 1 to BlockLength holds a raw end.
  bool mayHoldRawEnd_ = false;
};

}  // namespace stick_compiler
