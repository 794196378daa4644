/*
 * Finds, reads and replaces small text records by name within a directory, leaving the meaning of
 * the lines to its callers.
 */
#include "formats/record_file.h"

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"

namespace formats {

bool RecordExists(const std::string& dir, const char* recordFile) {
  return platform::FileExists(recordFile, dir);
}

std::vector<std::string> ReadRecordLines(const std::string& dir, const char* recordFile,
                                         std::string* path) {
  const auto found = platform::FindDosPath(recordFile, dir);
  if (!found)
    throw platform::RunError(platform::kFileNotFound, std::string("open ") + recordFile,
                             recordFile);
  // Set before the reading, so the caller has the path of the file actually found, whose case may
  // differ from `recordFile`.
  if (path) *path = *found;
  return platform::ReadTextLines(*found);
}

void WriteRecordLines(const std::string& dir, const char* recordFile,
                      const std::vector<std::string>& lines) {
  platform::ReplaceTextFile(platform::PathForWrite(recordFile, dir), lines);
}

std::string LineOr(const std::vector<std::string>& lines, std::size_t i) {
  // Lets a short record reach the caller's own checks instead of indexing past the end.
  return i < lines.size() ? lines[i] : std::string();
}

}  // namespace formats
