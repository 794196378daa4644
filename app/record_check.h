#pragma once
// The check both tools make before a download: is the file they were given the one their
// record says was sent last, unchanged since? Each tool describes its record and its question;
// the locking, the placeholder record, the stamp and the comparison are the same for both.
#include <cstdint>
#include <functional>
#include <string>

#include "app/tool_ui.h"
#include "formats/record_lock.h"

namespace app {

// Waits for a busy record on the side's clock.
formats::RecordLock::Sleep SleepOn(ToolUi& side);

// The name and stamp a record holds (the stamp as the record's text gave it).
struct RecordedSource {
  std::string name;
  std::int64_t stamp = 0;
};

struct RecordCheckTool {
  const char* recordFile;  // K7RLOAD.DAT or SVQLOAD.DAT, for its lock
  // With the record locked, in this order: the placeholder record written where there is
  // none, the source's stamp taken, the record read.
  std::function<void(const std::string& dir)> ensureRecord;
  std::function<RecordedSource(const std::string& dir)> readRecord;
  // The file is unchanged since its last download: true to download it anyway.
  std::function<bool()> downloadAnyway;
};

struct CheckedSource {
  bool alreadyLoaded = false;  // unchanged since its last download, and not to be sent again
  std::uint32_t stamp = 0;     // the source's packed DOS stamp, for the record once it is sent
};

// Compares `sourceName` and its stamp with the tool's record. The record is left as it is: it
// names a file only once that file was sent. `sourceName` must name an existing entry (it is
// opened for its stamp); a name a record line could not hold is refused first.
CheckedSource CheckDownloadRecord(ToolUi& side, const std::string& dir,
                                  const std::string& sourceName, const RecordCheckTool& tool);

}  // namespace app
