#pragma once
// What the throttle statements compile into: one row of items per control, the keys stored
// once per modifier set, and the running size estimate that ties an overflow to a line.
#include <array>
#include <cstdint>

namespace throttle_compiler {

inline constexpr int kLastRow = 32;
inline constexpr int kLastItem = 128;
inline constexpr int kModifierGroups = 8;
inline constexpr int kGroupCodesMax = 64;
// Item bytes carry six-bit key offsets, and offsets start at 8.
inline constexpr int kLastKeyOffset = 63;
inline constexpr int kFirstKeyOffset = 8;
inline constexpr int kDistinctKeysMax = kLastKeyOffset - kFirstKeyOffset + 1;
static_assert(kDistinctKeysMax <= kGroupCodesMax);
// Check byte, mode byte, eight group ends and the sixteen rows HU..TG every image holds.
inline constexpr int kStartEstimate = 26;

inline constexpr std::uint8_t kLiteralGroup = 254;
inline constexpr std::uint8_t kFreeGroup = 255;
inline constexpr std::uint8_t kNotKnown = 255;

inline constexpr std::uint8_t kFlagLast = 0x00;
inline constexpr std::uint8_t kFlagUnwritten = 0x01;
inline constexpr std::uint8_t kFlagKey = 0x40;
inline constexpr std::uint8_t kFlagStringEnd = 0x80;
inline constexpr std::uint8_t kFlagPressEnd = 0xC0;
inline constexpr std::uint8_t kSlashNValue = 7;

struct Item {
  std::uint8_t ItemFlag = 0;
  std::uint8_t ItemValue = 0;
  std::uint8_t ItemGroup = kFreeGroup;
};

// Items 0..128; one more that is never written, so every row ends at a free item.
using ItemRow = std::array<Item, kLastItem + 2>;

struct KeyTables {
  // One slot more than a group can hold: the slot after the last code stays 0.
  std::array<std::array<std::uint8_t, kGroupCodesMax + 1>, kModifierGroups> GroupCodes{};
  std::array<int, kModifierGroups> GroupCount{};
  std::array<std::array<std::uint8_t, 256>, kModifierGroups> KeyIndexTable{};

  int DistinctKeys() const {
    int n = 0;
    for (int c : GroupCount) n += c;
    return n;
  }
};

struct ThrottleTables {
  std::array<ItemRow, kLastRow + 1> ItemTable;
  KeyTables keys;
  int CurrentRow = 0;
  int CurrentItem = -1;
  int ByteEstimate = kStartEstimate;
  long OverflowLine = 0;

  ThrottleTables() { Init(); }

  void Init() {
    for (auto& row : ItemTable) {
      row.fill(Item{});
      row[0].ItemFlag = kFlagUnwritten;
    }
    keys = KeyTables{};
    for (auto& g : keys.KeyIndexTable) g.fill(kNotKnown);
    CurrentRow = 0;
    CurrentItem = -1;
    ByteEstimate = kStartEstimate;
    OverflowLine = 0;
  }

  ItemRow& Row(int row) { return ItemTable[static_cast<std::size_t>(row)]; }
  const ItemRow& Row(int row) const { return ItemTable[static_cast<std::size_t>(row)]; }
  Item& Current(int item) { return Row(CurrentRow)[static_cast<std::size_t>(item)]; }
  bool RowWritten(int row) const { return Row(row)[0].ItemFlag != kFlagUnwritten; }

  // Once the estimate has passed the memory, it is frozen: only the first line matters.
  void AddToEstimate(int n, long lineCount, int throttleImageLast) {
    if (OverflowLine != 0) return;
    ByteEstimate += n;
    if (ByteEstimate > throttleImageLast) OverflowLine = lineCount;
  }
};

}  // namespace throttle_compiler
