#pragma once
// k7rload's side of its record "K7RLOAD.DAT" (the check that keeps an unchanged stick program
// from being downloaded twice without asking), and what it reads of the throttle's record.
#include <cstdint>
#include <string>

#include "app/record_check.h"
#include "app/tool_ui.h"

namespace stick {

using app::CheckedSource;
using app::SleepOn;

// The throttle switch reminder for SVQLOAD.DAT's switch code.
std::string SwitchReminder(const std::string& code);

// Line 1 of SVQLOAD.DAT: the program the throttle holds; "NONE" when there is no record.
std::string ThrottleRecordProgram(const std::string& dir);

// The record check (app/record_check.h) with K7RLOAD.DAT: an unchanged file in a quiet run is
// taken as loaded without asking.
CheckedSource CheckDownloadRecord(app::ToolUi& ui, const std::string& dir,
                                  const std::string& sourceName, bool quietRun);

// After a stick transfer that went out whole.
void RecordDownload(app::ToolUi& ui, const std::string& dir, const std::string& sourceName,
                    std::uint32_t stamp);

}  // namespace stick
