#pragma once
// The check that keeps an unchanged stick program from being downloaded twice without asking,
// and what k7rload reads of the throttle's record.
#include <cstdint>
#include <string>

#include "console/helpers.h"
#include "formats/record_lock.h"

namespace stick {

// Waits for a busy record on the side's clock.
formats::RecordLock::Sleep SleepOn(console::ConsoleHelpers& side);

// The throttle switch reminder for SVQLOAD.DAT's switch code.
std::string SwitchReminder(const std::string& code);

// Line 1 of SVQLOAD.DAT: the program the throttle holds; "NONE" when there is no record.
std::string ThrottleRecordProgram(const std::string& dir);

struct CheckedSource {
  bool alreadyLoaded = false;
  std::uint32_t stamp = 0;  // the source's stamp, for the record once it is downloaded
};

// Compares SourceName and its stamp with K7RLOAD.DAT (creating the placeholder record in a
// directory that has none) and, when the file is unchanged and the run is not quiet, asks
// whether to download it anyway. The record is left as it is: it names a file only once that
// file was sent. `sourceName` must name an existing entry (it is opened for its stamp).
CheckedSource CheckDownloadRecord(console::ConsoleHelpers& stickSide, const std::string& dir,
                                  const std::string& sourceName, bool quietRun);

// After a stick transfer that went out whole.
void RecordDownload(console::ConsoleHelpers& stickSide, const std::string& dir,
                    const std::string& sourceName, std::uint32_t stamp);

}  // namespace stick
