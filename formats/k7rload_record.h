#pragma once
// "K7RLOAD.DAT": the stick source last downloaded (name as the run flow spells it) and the
// packed DOS stamp it had, two CR LF lines.
#include <cstdint>
#include <string>

#include "formats/record_file.h"

namespace formats {

inline constexpr const char* kStickRecordFile = "K7RLOAD.DAT";

struct StickRecord {
  std::string name = kNothingLoaded;
  std::int64_t stamp = kNoStamp;
};

bool StickRecordExists(const std::string& dir);
// A line 2 that is not a number (or is missing) is run-time error 106.
StickRecord ReadStickRecord(const std::string& dir);
void WriteStickRecord(const std::string& dir, const StickRecord& record);

}  // namespace formats
