#pragma once
// svqload's side of "SVQLOAD.DAT": the switch code a program goes with, and the check that
// keeps an unchanged file from being downloaded twice without asking.
#include <cstdint>
#include <string>

#include "console/helpers.h"
#include "formats/record_lock.h"

namespace throttle {

// Waits for a busy record on the tool's clock.
formats::RecordLock::Sleep SleepOn(console::ConsoleHelpers& ui);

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
