/*
 * Keeps small text records in a given directory, one for the stick and one for the throttle, with
 * each field on its own line. Reads look the file up by its DOS name and throw RunError when it is
 * not found, while a line missing from a record reads as an empty string. Writes always supply
 * every line of the record.
 */
#include "stick/download_records.h"

#include <vector>

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"

namespace stick {
namespace {

std::string RecordPath(const std::string& dir, const char* file) {
  const auto path = platform::FindDosPath(file, dir);
  if (!path) throw platform::RunError(platform::kFileNotFound, std::string("open ") + file, file);
  return *path;
}

std::vector<std::string> ReadRecord(const std::string& dir, const char* file) {
  return platform::ReadTextLines(RecordPath(dir, file));
}

void WriteRecord(const std::string& dir, const char* file, const std::vector<std::string>& lines) {
  platform::ReplaceTextFile(platform::PathForWrite(file, dir), lines);
}

std::string LineOr(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? lines[i] : std::string();
}

}  // namespace

bool StickRecordExists(const std::string& dir) { return platform::FileExists(kStickRecordFile, dir); }

StickRecord ReadStickRecord(const std::string& dir) {
  // Resolved here and not through ReadRecord, because ParseLineNumber is given the path too.
  const std::string path = RecordPath(dir, kStickRecordFile);
  const auto lines = platform::ReadTextLines(path);
  return {LineOr(lines, 0), platform::ParseLineNumber(LineOr(lines, 1), path)};
}

void WriteStickRecord(const std::string& dir, const StickRecord& record) {
  WriteRecord(dir, kStickRecordFile, {record.name, std::to_string(record.stamp)});
}

bool ThrottleRecordExists(const std::string& dir) {
  return platform::FileExists(kThrottleRecordFile, dir);
}

std::string ThrottleRecordProgram(const std::string& dir) {
  if (!ThrottleRecordExists(dir)) return kNothingLoaded;
  return LineOr(ReadRecord(dir, kThrottleRecordFile), 0);
}

// Takes the third line, where WriteSetupRecord puts DD or AD. Unlike ThrottleRecordProgram, it
// throws when there is no record.
std::string ThrottleRecordSwitches(const std::string& dir) {
  return LineOr(ReadRecord(dir, kThrottleRecordFile), 2);
}

void WriteSetupRecord(const std::string& dir, bool throttleDigital) {
  WriteRecord(dir, kThrottleRecordFile,
              {kSetupProgramName, std::to_string(kNoStamp), throttleDigital ? "DD" : "AD"});
}

}  // namespace stick
