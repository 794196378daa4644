// The record readers of both tools over arbitrary K7RLOAD.DAT and SVQLOAD.DAT contents (two
// parts separated by the first NUL byte).
//
// Invariants: a readable record either reads as the independent text model says (line 1 the
// name, line 2 the stamp, line 3 the switch code, missing lines empty) or fails with error 106
// exactly when line 2 is not a number; nothing else is ever thrown. The stick tool's reading of
// SVQLOAD.DAT as text never fails on line 2. What is read, written back, is written as CR LF
// lines and reads back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/text_model.h"
#include "platform/dos_files.h"
#include "platform/run_error.h"
#include "formats/k7rload_record.h"
#include "formats/svqload_record.h"

namespace {

std::string LineOr(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? lines[i] : std::string();
}

std::optional<std::int64_t> NumberOr106(const std::string& line) {
  try {
    return platform::ParseLineNumber(line);
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(e.Code() == platform::kInvalidNumber,
               "number line code " + std::to_string(e.Code()));
    return std::nullopt;
  }
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(f != nullptr, "record vanished: " + path);
  for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(f);
  return bytes;
}

void CheckStickRecord(fuzz::ScratchDir& dir, std::string_view bytes) {
  const auto lines = fuzz::ExpectedLines(bytes);
  const auto stamp = NumberOr106(LineOr(lines, 1));
  formats::StickRecord got;
  try {
    got = formats::ReadStickRecord(dir.path());
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(!stamp, "K7RLOAD.DAT refused with code " + std::to_string(e.Code()));
    return;
  }
  FUZZ_CHECK(stamp, "K7RLOAD.DAT accepted without a number in line 2");
  FUZZ_CHECK(got.name == LineOr(lines, 0) && got.stamp == *stamp, "K7RLOAD.DAT misread");

  formats::WriteStickRecord(dir.path(), got);
  FUZZ_CHECK(FileBytes(dir.path() + "/K7RLOAD.DAT") ==
                 got.name + "\r\n" + std::to_string(got.stamp) + "\r\n",
             "K7RLOAD.DAT written in another layout");
  const auto again = formats::ReadStickRecord(dir.path());
  FUZZ_CHECK(again.name == got.name && again.stamp == got.stamp, "K7RLOAD.DAT round trip");
}

void CheckThrottleRecord(fuzz::ScratchDir& dir, std::string_view bytes) {
  const auto lines = fuzz::ExpectedLines(bytes);
  // The stick tool reads only lines 1 and 3, as text, so line 2 never ends its run.
  const auto asText = formats::ReadSvqRecordLines(dir.path());
  FUZZ_CHECK(asText.name == LineOr(lines, 0), "stick misreads line 1");
  FUZZ_CHECK(asText.stamp == LineOr(lines, 1), "stick misreads line 2");
  FUZZ_CHECK(asText.switchCode == LineOr(lines, 2), "stick misreads line 3");

  const auto stamp = NumberOr106(LineOr(lines, 1));
  formats::SvqRecord got;
  try {
    got = formats::ReadSvqRecord(dir.path());
  } catch (const platform::RunError& e) {
    FUZZ_CHECK(!stamp, "SVQLOAD.DAT refused with code " + std::to_string(e.Code()));
    return;
  }
  FUZZ_CHECK(stamp, "SVQLOAD.DAT accepted without a number in line 2");
  FUZZ_CHECK(
      got.name == LineOr(lines, 0) && got.stamp == *stamp && got.switchCode == LineOr(lines, 2),
      "SVQLOAD.DAT misread");

  formats::WriteSvqRecord(dir.path(), got);
  FUZZ_CHECK(FileBytes(dir.path() + "/SVQLOAD.DAT") ==
                 got.name + "\r\n" + std::to_string(got.stamp) + "\r\n" + got.switchCode + "\r\n",
             "SVQLOAD.DAT written in another layout");
  const auto again = formats::ReadSvqRecord(dir.path());
  FUZZ_CHECK(
      again.name == got.name && again.stamp == got.stamp && again.switchCode == got.switchCode,
      "SVQLOAD.DAT round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  const auto nul = all.find('\0');
  const std::string_view stickBytes = all.substr(0, nul);
  const std::string_view throttleBytes =
      nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);

  auto& dir = fuzz::ScratchDir::ForProcess();
  dir.Clear();
  dir.Write("K7RLOAD.DAT", stickBytes);
  dir.Write("SVQLOAD.DAT", throttleBytes);
  CheckStickRecord(dir, stickBytes);
  CheckThrottleRecord(dir, throttleBytes);
  return 0;
}
