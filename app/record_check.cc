/*
 * Tells whether a source is the file a tool last downloaded, by comparing its name and packed DOS
 * stamp with the tool's record. The placeholder step, the stamp and the read share one hold of the
 * record's lock; comparing and asking come after its release.
 */
#include "app/record_check.h"

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"

namespace app {
namespace {

std::uint32_t SourceStamp(const std::string& dir, const std::string& sourceName) {
  const auto path = platform::FindDosPath(sourceName, dir);
  if (!path) throw platform::RunError(platform::kFileNotFound, "open " + sourceName, sourceName);
  return platform::DosStampOf(*path);
}

}  // namespace

formats::RecordLock::Sleep SleepOn(ToolUi& side) {
  return [&side](int ms) { side.console().clock.DelayMs(ms); };
}

CheckedSource CheckDownloadRecord(ToolUi& side, const std::string& dir,
                                  const std::string& sourceName, const RecordCheckTool& tool) {
  // Checked ahead of the lock and ensureRecord, so a refused name leaves no placeholder record
  // behind.
  platform::RequireOneRecordLine(sourceName);
  std::uint32_t stamp;
  RecordedSource previous;
  {
    const formats::RecordLock lock(dir, tool.recordFile, SleepOn(side));
    tool.ensureRecord(dir);
    stamp = SourceStamp(dir, sourceName);
    previous = tool.readRecord(dir);
  }
  // The stamp is widened instead of narrowing the recorded number, so a recorded 4294967296 cannot
  // wrap to 0 and match a zero stamp.
  if (previous.name != sourceName || previous.stamp != static_cast<std::int64_t>(stamp))
    return {false, stamp};
  // The lock is already released here, so a user slow to answer does not keep the record busy.
  return {!tool.downloadAnyway(), stamp};
}

}  // namespace app
