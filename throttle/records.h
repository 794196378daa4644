#pragma once
// "SVQLOAD.DAT": which program the throttle holds and how its two mode switches go with it.
// k7rload reads and writes the same file (after its throttle setup download), so the layout
// and the placeholder values are fixed: name, packed DOS stamp, switch code, CR LF lines.
#include <cstdint>
#include <string>

#include "console/helpers.h"

namespace throttle {

inline constexpr const char* kRecordFileName = "SVQLOAD.DAT";

struct SvqRecord {
  std::string name = "NONE";
  std::int64_t stamp = 10000;  // 10000: no stamp (nothing yet, or the built-in setup program)
  std::string switchCode = "DD";
};

// Throws platform::RunError for a file error; a line 2 that is not a number is code 106.
// Missing lines read as empty.
SvqRecord ReadSvqRecord(const std::string& dir);
// Atomic replacement: an interrupted or failed write leaves the old record whole.
void WriteSvqRecord(const std::string& dir, const SvqRecord& record);

// "AD" for game type 0; "DD" or "DA" for game types 1 and 2, by whether a hat is used.
std::string SwitchCodeFor(int gameType, bool hatUsed);

// The parts of a source name the record question and the macro reader use.
struct SourceNameParts {
  std::string dir;   // with its trailing separator, at most 67 characters
  std::string base;  // at most 8
  std::string ext;   // with the dot, at most 4
};
SourceNameParts SplitSourceName(const std::string& sourceName);

// Compares the source with the record, rewrites the record with the source's name and stamp
// (keeping the old switch code) and, when the file is unchanged since its last download, asks
// whether to download it anyway. Returns AlreadyLoaded: unchanged and the user said N.
bool CheckDownloadRecord(console::ConsoleHelpers& ui, const std::string& dir,
                         const std::string& sourceName);

}  // namespace throttle
