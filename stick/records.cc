/*
 * Fits the stick tool to the shared record check. CheckDownloadRecord packs the record's file
 * name, a placeholder writer, a reader and a question into a RecordCheckTool, and
 * app::CheckDownloadRecord gives the verdict and the stamp. RecordDownload writes such a stamp
 * with the source name once the transfer is over. The throttle's record is only read, for its
 * program name and switch code.
 */
#include "stick/records.h"

#include <optional>

#include "app/record_question.h"
#include "formats/k7rload_record.h"
#include "formats/record_lock.h"
#include "formats/svqload_record.h"
#include "platform/dos_names.h"

namespace stick {
namespace {

// Without a throttle record the box is one row shorter and has no reminder.
bool AskDownloadAnyway(app::ToolUi& ui, const std::string& sourceName,
                       const std::optional<std::string>& reminder) {
  const platform::DosNameParts split = platform::SplitDosName(sourceName);
  app::AlreadyLoadedQuestion q;
  // 10 to 71 is 62 columns, 11 to 70 is 60; the three reminders are 56 characters each.
  q.left = reminder ? 10 : 11;
  q.right = reminder ? 71 : 70;
  q.title = "THE SPECIFIED K7R FILE IS ALREADY LOADED";
  q.baseName = split.base;
  q.ext = split.ext;
  q.lastByLine = " Was the Last File Downloaded by K7RLOAD";
  q.reminder = reminder;
  return app::AskDownloadAnyway(ui, q);
}

}  // namespace

std::string SwitchReminder(const std::string& code) {
  if (code == "DA") return "SVQ Switch Settings Were RED to Digital, BLACK to Analog";
  if (code == "AD") return "SVQ Switch Settings Were RED to Analog, BLACK to Digital";
  // Any code but DA and AD lands here, an empty one included.
  return "SVQ Switch Setting Were RED to Digital, BLACK to Digital";
}

std::string ThrottleRecordProgram(const std::string& dir) {
  if (!formats::SvqRecordExists(dir)) return formats::kNothingLoaded;
  return formats::ReadSvqRecordLines(dir).name;
}

CheckedSource CheckDownloadRecord(app::ToolUi& ui, const std::string& dir,
                                  const std::string& sourceName, bool quietRun) {
  const app::RecordCheckTool tool{
      formats::kStickRecordFile,
      [](const std::string& d) {
        // An existing record is kept, whatever it holds.
        if (!formats::StickRecordExists(d)) formats::WriteStickRecord(d, formats::StickRecord{});
      },
      [](const std::string& d) -> app::RecordedSource {
        const formats::StickRecord r = formats::ReadStickRecord(d);
        return {r.name, r.stamp};
      },
      [&] {
        // False means do not download, so the file counts as already loaded.
        if (quietRun) return false;
        // Read once the record's lock is let go: the reminder is only the throttle's news.
        std::optional<std::string> reminder;
        if (formats::SvqRecordExists(dir))
          reminder = SwitchReminder(formats::ReadSvqRecordLines(dir).switchCode);
        return AskDownloadAnyway(ui, sourceName, reminder);
      }};
  return app::CheckDownloadRecord(ui, dir, sourceName, tool);
}

void RecordDownload(app::ToolUi& ui, const std::string& dir, const std::string& sourceName,
                    std::uint32_t stamp) {
  // Held until return, so the write is finished before another run can take the lock.
  const formats::RecordLock lock(dir, formats::kStickRecordFile, SleepOn(ui));
  formats::WriteStickRecord(dir, {sourceName, stamp});
}

}  // namespace stick
