/*
 * Maps the stick record to its two text lines through the shared record helpers.
 */
#include "formats/k7rload_record.h"

#include "platform/dos_files.h"

namespace formats {

bool StickRecordExists(const std::string& dir) { return RecordExists(dir, kStickRecordFile); }

StickRecord ReadStickRecord(const std::string& dir) {
  std::string path;
  const auto lines = ReadRecordLines(dir, kStickRecordFile, &path);
  return {LineOr(lines, 0), platform::ParseLineNumber(LineOr(lines, 1), path)};
}

void WriteStickRecord(const std::string& dir, const StickRecord& record) {
  WriteRecordLines(dir, kStickRecordFile, {record.name, std::to_string(record.stamp)});
}

}  // namespace formats
