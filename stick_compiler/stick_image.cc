/*
 * Lays the compiled blocks out as one byte array. The configuration is applied first, since it can
 * add flags and a mouse block; the blocks follow the header in a fixed order, and the length and
 * check byte come last because they depend on the rest. Block bytes pass through AppendImageByte,
 * which adds nothing more once an error is reported.
 */
#include "stick_compiler/stick_image.h"

#include "formats/check_byte.h"
#include "formats/stick_layout.h"
#include "stick_compiler/keywords.h"

namespace stick_compiler {

void StickImageBuilder::ApplyConfiguration() {
  // What the source has not overridden: USE sets these fields back where it decides.
  config::ToolConfig& cfg = ctx_.config;
  if (cfg.MouseType > 0) statements_.BuildMouseBlock(cfg.MouseType);
  if (cfg.AuxIO) ctx_.ImageFlags |= image_flag::kAuxIO;
  if (cfg.ThrottleType == 1) {
    ctx_.ImageFlags |= image_flag::kHbx;
    ctx_.throttle.HbxThrottle = true;
  } else if (cfg.ThrottleType == 2) {
    ctx_.throttle.ZrkThrottle = true;
    ctx_.ImageFlags |= image_flag::kZrk;
  }
}

void StickImageBuilder::AppendImageByte(std::uint8_t v) {
  if (ctx_.Failed()) return;
  // The limit is on real bytes, not on the estimate: the 1000th byte still fits, and the next one
  // reports the line where the estimate overflowed.
  if (FillIndex >= kImageMax) {
    ctx_.reporter.ReportErrorAtLine(
        "Out of Memory at Line " + std::to_string(estimate_.OverflowLine), estimate_.OverflowLine);
    return;
  }
  StickImage[FillIndex++] = v;
}

void StickImageBuilder::EmitBlock(int block) {
  if (ctx_.Failed()) return;
  Block& b = blocks_[block];
  const int length = b.Length();
  if (length == 0) {
    AppendImageByte(formats::kEmptyStickBlock);
    return;
  }
  // A block of one byte starts with 81 hex, its length with the top bit set. MT alone goes out
  // without this byte.
  b.bytes[0] = static_cast<std::uint8_t>(length | formats::kStickBlockLengthMark);
  if (block != kw::kMT) AppendImageByte(b.bytes[0]);
  for (int pos = 1; pos <= length; ++pos) AppendImageByte(b.bytes[pos]);
}

void StickImageBuilder::BuildStickImage() {
  ApplyConfiguration();
  if (ctx_.Rate == 0) ctx_.Rate = 1;
  StickImage[formats::kStickRateAt] = static_cast<std::uint8_t>(ctx_.Rate);
  StickImage[formats::kStickOptionsAt] =
      static_cast<std::uint8_t>(ctx_.ImageFlags + formats::kStickOptionsMark);
  StickImage[formats::kStickButtonFlagsAt] = ctx_.ButtonFlags;
  FillIndex = formats::kStickHeaderBytes;
  EmitBlock(kw::kMT);
  // Known only once MT is placed: after an empty MT, FillIndex is 8 and this byte is 1F hex.
  StickImage[formats::kStickBlock1At] =
      static_cast<std::uint8_t>(FillIndex + formats::kStickBlockStartBias);
  // An undefined button still gets one filler byte, so the order of the blocks tells the buttons
  // apart.
  for (int b = 1; b <= kw::kLastButton; ++b) EmitBlock(b);
  for (int b = kw::kJSX; b <= kw::kRNG; ++b)
    if (blocks_[b].Length() != 0) EmitBlock(b);
  if (ctx_.throttle.HbxThrottle) {
    if (blocks_[kMouseBlock].Length() == 0) statements_.BuildMouseBlock(0);
    EmitBlock(kMouseBlock);
  }
  if (!ctx_.Failed()) {
    AppendImageByte(formats::kStickEnd1);
    AppendImageByte(formats::kStickEnd2);
  }
  const auto length =
      formats::StickLengthFor(static_cast<std::size_t>(FillIndex) - formats::kStickBodyStart);
  StickImage[formats::kStickLengthLowAt] = length.low;
  StickImage[formats::kStickPagesAt] = length.pages;
  if (ctx_.Failed()) return;
  // Must follow every write from byte 3 on, since it covers the rate, the flags and the blocks,
  // but not the length bytes.
  StickImage[formats::kStickCheckByteAt] = formats::CheckByte(
      std::span<const std::uint8_t>(StickImage)
          .subspan(formats::kStickBodyStart,
                   static_cast<std::size_t>(FillIndex) - formats::kStickBodyStart));
}

}  // namespace stick_compiler
