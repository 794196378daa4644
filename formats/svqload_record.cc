/*
 * Turns the throttle's record into three text lines and back through the shared record helpers.
 * ReadSvqRecord builds on ReadSvqRecordLines and is the one place where the stamp becomes a
 * number.
 */
#include "formats/svqload_record.h"

#include "platform/dos_files.h"

namespace formats {

SvqRecordLines ReadSvqRecordLines(const std::string& dir) {
  std::string path;
  const auto lines = ReadRecordLines(dir, kThrottleRecordFile, &path);
  return {LineOr(lines, 0), LineOr(lines, 1), LineOr(lines, 2), path};
}

bool SvqRecordExists(const std::string& dir) { return RecordExists(dir, kThrottleRecordFile); }

SvqRecord ReadSvqRecord(const std::string& dir) {
  const SvqRecordLines lines = ReadSvqRecordLines(dir);
  return {lines.name, platform::ParseLineNumber(lines.stamp, lines.path), lines.switchCode};
}

void WriteSvqRecord(const std::string& dir, const SvqRecord& record) {
  // The order must match the indexes 0, 1 and 2 that ReadSvqRecordLines takes the lines from.
  WriteRecordLines(dir, kThrottleRecordFile,
                   {record.name, std::to_string(record.stamp), record.switchCode});
}

SvqRecord SetupProgramRecord(bool throttleDigital) {
  return {kSetupProgramName, kNoStamp, throttleDigital ? "DD" : "AD"};
}

}  // namespace formats
