/*
 * Decides whether a stick program needs downloading, by matching its name and DOS stamp against
 * the stick record, and updates that record after a transfer. CheckDownloadRecord returns the
 * stamp it compared, which RecordDownload later takes, so the two run in that order. Both hold the
 * same record lock while they touch the file. The throttle's record is only read, for its program
 * name and switch code.
 */
#include "stick/record_check.h"

#include <optional>

#include "app/record_question.h"
#include "formats/k7rload_record.h"
#include "formats/record_lock.h"
#include "formats/svqload_record.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "stick/run_options.h"

namespace stick {
namespace {

std::uint32_t SourceStamp(const std::string& dir, const std::string& sourceName) {
  const auto path = platform::FindDosPath(sourceName, dir);
  if (!path) throw platform::RunError(platform::kFileNotFound, "open " + sourceName, sourceName);
  return platform::DosStampOf(*path);
}

// Without a throttle record the box is one row shorter and has no reminder.
bool AskDownloadAnyway(console::ConsoleHelpers& side, const std::string& sourceName,
                       const std::optional<std::string>& reminder) {
  const platform::DosNameParts split = platform::SplitDosName(sourceName);
  app::AlreadyLoadedQuestion q;
  q.left = reminder ? 10 : 11;
  q.right = reminder ? 71 : 70;
  q.title = "THE SPECIFIED K7R FILE IS ALREADY LOADED";
  q.baseName = split.base;
  q.ext = split.ext;
  // The leading blank parts this from the file name: "JET1.K7R Was the Last File...".
  q.lastByLine = " Was the Last File Downloaded by K7RLOAD";
  q.reminder = reminder;
  return app::AskDownloadAnyway(side, q);
}

}  // namespace

formats::RecordLock::Sleep SleepOn(console::ConsoleHelpers& side) {
  // Holds `side` by reference, so `side` must outlive the returned function.
  return [&side](int ms) { side.console().clock.DelayMs(ms); };
}

std::string SwitchReminder(const std::string& code) {
  if (code == "DA") return "SVQ Switch Settings Were RED to Digital, BLACK to Analog";
  if (code == "AD") return "SVQ Switch Settings Were RED to Analog, BLACK to Digital";
  return "SVQ Switch Setting Were RED to Digital, BLACK to Digital";
}

std::string ThrottleRecordProgram(const std::string& dir) {
  if (!formats::SvqRecordExists(dir)) return formats::kNothingLoaded;
  return formats::ReadSvqRecordLines(dir).name;
}

CheckedSource CheckDownloadRecord(console::ConsoleHelpers& stickSide, const std::string& dir,
                                  const std::string& sourceName, bool quietRun) {
  platform::RequireOneRecordLine(sourceName);
  std::uint32_t stamp;
  formats::StickRecord previous;
  {
    // The inner scope drops the lock before the question, so a user who takes time to answer does
    // not keep the record locked.
    const formats::RecordLock lock(dir, formats::kStickRecordFile, SleepOn(stickSide));
    if (!formats::StickRecordExists(dir)) formats::WriteStickRecord(dir, formats::StickRecord{});
    stamp = SourceStamp(dir, sourceName);
    previous = formats::ReadStickRecord(dir);
  }
  // Names match by exact characters, case included. Widening the stamp keeps it positive when its
  // top bit is set.
  if (previous.name != sourceName || previous.stamp != static_cast<std::int64_t>(stamp))
    return {false, stamp};
  if (quietRun) return {true, stamp};
  std::optional<std::string> reminder;
  if (formats::SvqRecordExists(dir))
    reminder = SwitchReminder(formats::ReadSvqRecordLines(dir).switchCode);
  // Yes means download, so the answer is negated.
  return {!AskDownloadAnyway(stickSide, sourceName, reminder), stamp};
}

void RecordDownload(console::ConsoleHelpers& stickSide, const std::string& dir,
                    const std::string& sourceName, std::uint32_t stamp) {
  const formats::RecordLock lock(dir, formats::kStickRecordFile, SleepOn(stickSide));
  // The source is not read again: if it was saved during the transfer, its new stamp differs and
  // the next check treats it as changed.
  formats::WriteStickRecord(dir, {sourceName, stamp});
}

}  // namespace stick
