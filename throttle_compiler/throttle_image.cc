/*
 * Closes the MT row, then lays the compiled tables out as the byte image. BuildThrottleImage sends
 * the bytes after the first through AppendImageByte, which enforces the memory limit, and fills in
 * byte 0 last because the check byte depends on the rest. The reporter's error flag steers the
 * flow: once it is set, appends do nothing and the build returns without a check byte.
 */
#include "throttle_compiler/throttle_image.h"

#include <string>

#include "formats/check_byte.h"
#include "throttle_compiler/keywords.h"

namespace throttle_compiler {
namespace {

constexpr Item kEmptyMtString{kFlagPressEnd, kFirstKeyOffset, kLiteralGroup};

}  // namespace

void CompleteMtRow(ThrottleTables& tables, KeySequenceCompiler& keySequences,
                   lang::ErrorReporter& reporter) {
  ItemRow& row = tables.Row(kw::kMT);
  if (row[0].ItemFlag == kFlagUnwritten) {
    keySequences.AddToEstimate(2);
    row[0] = kEmptyMtString;
    row[1] = kEmptyMtString;
    return;
  }
  // Finds the end of the first string. `g h` stops at h, the last item, and gets a marker after
  // it; `g /R h` stops at g, which already has a second string behind it, so only its flag
  // changes.
  std::size_t i = 0;
  while (i < kLastItem && row[i].ItemFlag == kFlagKey && row[i + 1].ItemGroup != kFreeGroup) ++i;
  if (row[i].ItemFlag == kFlagLast || row[i].ItemFlag == kFlagStringEnd) {
    if (i + 1 > kLastItem) {
      reporter.ReportError(kRowFullText);
      return;
    }
    keySequences.AddToEstimate(1);
    row[i + 1] = kEmptyMtString;
  }
  row[i].ItemFlag = kFlagStringEnd;
}

void ThrottleImageBuilder::AppendImageByte(std::uint8_t b) {
  if (reporter_.ErrorFlag()) return;
  // ThrottleImageLast is the last usable index, so 124 admits 125 bytes.
  if (image_.FillIndex > size_.ThrottleImageLast) {
    reporter_.ReportErrorAtLine("Out of Memory at Line " + std::to_string(tables_.OverflowLine),
                                tables_.OverflowLine);
    return;
  }
  image_.ThrottleImage[static_cast<std::size_t>(image_.FillIndex++)] = b;
}

void ThrottleImageBuilder::AppendRow(int rowNumber, bool withFlags,
                                     const std::array<int, kModifierGroups>& starts) {
  const ItemRow& row = tables_.Row(rowNumber);
  // The next item is tested only after this one is written, so an unprogrammed control still takes
  // a byte. row[m + 1] is read even at kLastItem, so the row needs a slot beyond it.
  for (std::size_t m = 0; m <= kLastItem; ++m) {
    const Item& item = row[m];
    int value = item.ItemValue;
    // With two keys in group 0 the first two starts are 8 and 10, so index 0 of group 1 becomes
    // 10. Literals are not shifted.
    if (item.ItemGroup < kLiteralGroup) value += starts[item.ItemGroup];
    const int flag = withFlags ? item.ItemFlag : 0;
    AppendImageByte(static_cast<std::uint8_t>(value | flag));
    if (row[m + 1].ItemGroup == kFreeGroup || reporter_.ErrorFlag()) break;
  }
}

void ThrottleImageBuilder::BuildThrottleImage() {
  image_.FillIndex = 1;
  const KeyTables& keys = tables_.keys;

  // Clearing the low two bits leaves room for the 2 and 1 added below: Rate 7 gives 4, or 6 when
  // only UbWithoutA is set.
  int mode = run_.Rate & 0xFC;
  if (mode == 0) mode = 4;
  if (run_.UbWithoutA && !run_.UbWithA) mode += 2;
  if (run_.LbMbWithoutA && !run_.LbMbWithA) mode += 1;
  AppendImageByte(static_cast<std::uint8_t>(mode));

  int end = kFirstKeyOffset;
  for (int count : keys.GroupCount) {
    end += count;
    AppendImageByte(static_cast<std::uint8_t>(end));
  }
  for (std::size_t g = 0; g < kModifierGroups; ++g)
    for (int j = 0; j < keys.GroupCount[g]; ++j)
      AppendImageByte(keys.GroupCodes[g][static_cast<std::size_t>(j)]);

  // From here on keys are referred to by offset: their group's start plus their index.
  std::array<int, kModifierGroups> starts{};
  int start = kFirstKeyOffset;
  for (std::size_t g = 0; g < kModifierGroups; ++g) {
    starts[g] = start;
    start += keys.GroupCount[g];
  }

  const int firstRow = tables_.RowWritten(kw::kHM) ? kw::kHM : kw::kHU;
  for (int row = firstRow; row <= kw::kTG && !reporter_.ErrorFlag(); ++row)
    AppendRow(row, true, starts);
  if (reporter_.ErrorFlag()) return;

  if (run_.GameType == 0) {
    AppendImageByte(0x00);
  } else {
    if (!tables_.RowWritten(kw::kTHR)) {
      reporter_.ReportError("No THR Statement Found");
    } else {
      AppendRow(kw::kTHR, false, starts);
    }
    if (!reporter_.ErrorFlag()) AppendRow(kw::kMT, true, starts);
  }
  if (reporter_.ErrorFlag()) return;

  // The sum takes in the padding up to ThrottleImageLast. The build does not clear that padding,
  // so Init must have zeroed the buffer.
  image_.ThrottleImage[0] = formats::CheckByte(
      std::span<const std::uint8_t>(image_.ThrottleImage)
          .subspan(formats::kThrottleBodyStart, static_cast<std::size_t>(size_.ThrottleImageLast)));
}

}  // namespace throttle_compiler
