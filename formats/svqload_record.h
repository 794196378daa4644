#pragma once
// "SVQLOAD.DAT": which program the throttle holds and how its two mode switches go with it.
// svqload writes it after its downloads and k7rload after its throttle setup download, so
// both read and write it through here: name, packed DOS stamp, switch code, CR LF lines.
#include <cstdint>
#include <string>

#include "formats/record_file.h"

namespace formats {

inline constexpr const char* kThrottleRecordFile = "SVQLOAD.DAT";
// The name k7rload records for its built-in setup program.
inline constexpr const char* kSetupProgramName = "K7RSETUP.ADV";

struct SvqRecord {
  std::string name = kNothingLoaded;
  std::int64_t stamp = kNoStamp;  // kNoStamp: nothing yet, or the built-in setup program
  std::string switchCode = "DD";
};

// The record's three lines as text, line 2 not read as a number: k7rload needs only the name
// and the switch code, and a stamp it cannot read must not end its run. Missing lines are
// empty; file errors throw.
struct SvqRecordLines {
  std::string name, stamp, switchCode;
  std::string path;  // where the record was found
};
SvqRecordLines ReadSvqRecordLines(const std::string& dir);

bool SvqRecordExists(const std::string& dir);
// The same lines with line 2 as a number: one that is not is run-time error 106.
SvqRecord ReadSvqRecord(const std::string& dir);
// Atomic replacement: an interrupted or failed write leaves the old record whole.
void WriteSvqRecord(const std::string& dir, const SvqRecord& record);

// The record after k7rload's setup program went in: "DD" for a digital throttle, else "AD".
SvqRecord SetupProgramRecord(bool throttleDigital);

}  // namespace formats
