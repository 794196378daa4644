#include "stick/record_check.h"

#include <optional>

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "stick/download_records.h"
#include "stick/run_options.h"

namespace stick {
namespace {

std::uint32_t SourceStamp(const std::string& dir, const std::string& sourceName) {
  const auto path = platform::FindDosPath(sourceName, dir);
  if (!path) throw platform::RunError(platform::kFileNotFound, "open " + sourceName, sourceName);
  return platform::DosStampOf(*path);
}

// The question box; without a throttle record it is one row shorter and has no reminder.
bool AskDownloadAnyway(console::ConsoleHelpers& side, const std::string& sourceName,
                       const std::optional<std::string>& reminder) {
  console::Screen& screen = side.screen();
  const auto& cfg = side.cfg();
  const auto message = console::ConsoleHelpers::Attr(cfg.Message());
  const int x1 = reminder ? 10 : 11, x2 = reminder ? 71 : 70, y2 = reminder ? 18 : 17;
  screen.OpenWindow(x1, 13, x2, y2, cfg.MessagePaper, cfg.MessagePaper, 0);
  side.RaisedBox(x1, 13, x2, y2, cfg.MessageFrameInk, cfg.MessagePaper);
  screen.WriteAt(21, 14, console::ConsoleHelpers::Attr(cfg.MessageTitle()),
                 "THE SPECIFIED K7R FILE IS ALREADY LOADED");
  const SplitName split = SplitSourceName(sourceName);
  const int nameColumn = 19 - static_cast<int>(split.name.size() / 2);
  screen.WriteAt(nameColumn, 15, message,
                 platform::Join(split.name + split.ext, " Was the Last File Downloaded by K7RLOAD"));
  int row = 16;
  if (reminder) side.WriteCentred(row++, message, *reminder);
  screen.WriteAt(20, row, message, "Do You Wish to Download It Anyway(Y or N)?");
  side.AlertBeep();
  const int answer = side.WaitYesNo();
  screen.CloseWindow();
  return answer == 'Y' || answer == 'y';
}

}  // namespace

std::string SwitchReminder(const std::string& code) {
  if (code == "DA") return "SVQ Switch Settings Were RED to Digital, BLACK to Analog";
  if (code == "AD") return "SVQ Switch Settings Were RED to Analog, BLACK to Digital";
  return "SVQ Switch Setting Were RED to Digital, BLACK to Digital";
}

bool CheckDownloadRecord(console::ConsoleHelpers& stickSide, const std::string& dir,
                         const std::string& sourceName, bool quietRun) {
  platform::RequireOneRecordLine(sourceName);
  if (!StickRecordExists(dir)) WriteStickRecord(dir, {kNothingLoaded, kNoStamp});
  const std::uint32_t stamp = SourceStamp(dir, sourceName);
  const StickRecord previous = ReadStickRecord(dir);
  // Rewritten before any download, whatever the run's outcome.
  WriteStickRecord(dir, {sourceName, stamp});
  if (previous.name != sourceName || previous.stamp != static_cast<std::int64_t>(stamp))
    return false;
  if (quietRun) return true;
  std::optional<std::string> reminder;
  if (ThrottleRecordExists(dir)) reminder = SwitchReminder(ThrottleRecordSwitches(dir));
  return !AskDownloadAnyway(stickSide, sourceName, reminder);
}

}  // namespace stick
