#pragma once
// The two record files of the current directory: K7RLOAD.DAT (the stick's last download) and
// SVQLOAD.DAT (the throttle's, shared with svqload). Both are DOS text files, found without
// regard to case and replaced atomically. Every failure throws platform::RunError.
#include <cstdint>
#include <string>

namespace stick {

inline constexpr const char* kStickRecordFile = "K7RLOAD.DAT";
inline constexpr const char* kThrottleRecordFile = "SVQLOAD.DAT";
inline constexpr const char* kSetupProgramName = "K7RSETUP.ADV";
inline constexpr const char* kNothingLoaded = "NONE";
// Never a real stamp: the smallest packed DOS date already puts a stamp above two million.
inline constexpr std::int64_t kNoStamp = 10000;

struct StickRecord {
  std::string name;
  std::int64_t stamp = kNoStamp;
};

bool StickRecordExists(const std::string& dir);
// Line 2 that is not a number (or is missing) is run-time error 106.
StickRecord ReadStickRecord(const std::string& dir);
void WriteStickRecord(const std::string& dir, const StickRecord& record);

bool ThrottleRecordExists(const std::string& dir);
// Line 1 of SVQLOAD.DAT: the program the throttle holds; "NONE" when there is no record.
std::string ThrottleRecordProgram(const std::string& dir);
// Line 3 of SVQLOAD.DAT, the RED and BLACK switch letters; empty when the line is missing.
std::string ThrottleRecordSwitches(const std::string& dir);
// The record after the built-in setup program went in: "DD" for a digital throttle, else "AD".
void WriteSetupRecord(const std::string& dir, bool throttleDigital);

}  // namespace stick
