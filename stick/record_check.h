#pragma once
// The check that keeps an unchanged stick program from being downloaded twice without asking,
// and what k7rload reads of the throttle's record.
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

// Compares SourceName and its stamp with K7RLOAD.DAT, rewrites the record, and, when the file
// is unchanged and the run is not quiet, asks whether to download it anyway. Returns
// AlreadyLoaded. `sourceName` must name an existing entry (it is opened for its stamp).
bool CheckDownloadRecord(console::ConsoleHelpers& stickSide, const std::string& dir,
                         const std::string& sourceName, bool quietRun);

}  // namespace stick
