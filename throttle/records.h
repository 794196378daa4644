#pragma once
// svqload's side of its record "SVQLOAD.DAT": the switch code a program goes with, and the
// check that keeps an unchanged file from being downloaded twice without asking.
#include <cstdint>
#include <string>

#include "app/record_check.h"
#include "app/tool_ui.h"

namespace throttle {

using app::CheckedSource;
using app::SleepOn;

// "AD" for game type 0; "DD" or "DA" for game types 1 and 2, by whether a hat is used.
std::string SwitchCodeFor(int gameType, bool hatUsed);

// The record check (app/record_check.h) with SVQLOAD.DAT: the question reminds the user how
// the switches were set for the program already loaded.
CheckedSource CheckDownloadRecord(app::ToolUi& ui, const std::string& dir,
                                  const std::string& sourceName);

// After a transfer that went out whole: name, stamp and the program's switch code together.
void RecordDownload(app::ToolUi& ui, const std::string& dir, const std::string& sourceName,
                    std::uint32_t stamp, const std::string& switchCode);

}  // namespace throttle
