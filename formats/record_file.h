#pragma once
// What the two record files of the current directory share: DOS text lines, found without
// regard to case, replaced atomically, and the placeholder values of a directory in which
// nothing was downloaded yet. Every failure throws platform::RunError.
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

inline constexpr const char* kNothingLoaded = "NONE";
// Never a real stamp: the smallest packed DOS date already puts a stamp above two million.
inline constexpr std::int64_t kNoStamp = 10000;

bool RecordExists(const std::string& dir, const char* recordFile);
// The record's lines as they stand; a missing record is "File Not Found".
// `path`, when given, is where the record was found (for the messages of later errors).
std::vector<std::string> ReadRecordLines(const std::string& dir, const char* recordFile,
                                         std::string* path = nullptr);
// Replaces the record (the existing entry, whatever its case) with `lines`.
void WriteRecordLines(const std::string& dir, const char* recordFile,
                      const std::vector<std::string>& lines);

// Line `i`, or empty when the record is shorter.
std::string LineOr(const std::vector<std::string>& lines, std::size_t i);

}  // namespace formats
