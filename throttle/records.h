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

struct CheckedSource {
  bool alreadyLoaded = false;  // unchanged since its last download, and the user said N
  std::int64_t stamp = 0;      // the source's stamp, for the record once it is downloaded
};

// Compares the source with the record (creating the placeholder record in a directory that
// has none) and, when the file is unchanged since its last download, asks whether to download
// it anyway. The record is left as it is: it names a file only once that file was sent.
CheckedSource CheckDownloadRecord(console::ConsoleHelpers& ui, const std::string& dir,
                                  const std::string& sourceName);

// After a transfer that went out whole: name, stamp and the program's switch code together.
void RecordDownload(console::ConsoleHelpers& ui, const std::string& dir,
                    const std::string& sourceName, std::int64_t stamp,
                    const std::string& switchCode);

}  // namespace throttle
