/*
 * Ties the record of the last download to the switch settings that go with it. CheckDownloadRecord
 * gives the shared check callbacks that create a missing record, read it and put the question,
 * while RecordDownload replaces the record with a new entry.
 */
#include "throttle/records.h"

#include "app/record_question.h"
#include "formats/record_lock.h"
#include "formats/svqload_record.h"
#include "platform/dos_names.h"

namespace throttle {
namespace {

// The question's middle line: what the switches were set to for the program already loaded.
struct Advice {
  int col;
  const char* text;
};

Advice AdviceFor(const std::string& code) {
  // A leading A decides alone, then a D in second place. "DA" falls through to the last line, and
  // so does a code too short to index, such as "" or "D".
  if (!code.empty() && code[0] == 'A')
    return {8, "The RED Switch should be in Analog and the BLACK Switch in Digital"};
  if (code.size() >= 2 && code[1] == 'D')
    return {13, "Both the RED and BLACK Switches should be set to Digital"};
  return {8, "The RED Switch should be in Digital and the BLACK Switch in Analog"};
}

bool AskDownloadAnyway(app::ToolUi& ui, const std::string& sourceName,
                       const std::string& switchCode) {
  const auto parts = platform::SplitDosName(sourceName);
  const Advice advice = AdviceFor(switchCode);
  app::AlreadyLoadedQuestion q;
  q.left = 6;
  q.right = 75;
  q.title = "THE SPECIFIED ADV FILE IS ALREADY LOADED";
  q.baseName = parts.base;
  q.ext = parts.ext;
  q.lastByLine = " Was the Last File Downloaded by SVQLOAD";
  q.reminder = advice.text;
  q.reminderCol = advice.col;
  return app::AskDownloadAnyway(ui, q);
}

}  // namespace

std::string SwitchCodeFor(int gameType, bool hatUsed) {
  if (gameType == 0) return "AD";
  return hatUsed ? "DD" : "DA";
}

CheckedSource CheckDownloadRecord(app::ToolUi& ui, const std::string& dir,
                                  const std::string& sourceName) {
  formats::SvqRecord previous;
  const app::RecordCheckTool tool{
      formats::kThrottleRecordFile,
      [](const std::string& d) {
        // Only a missing record gets the default one; an existing entry must survive, since it
        // names the last download.
        if (!formats::SvqRecordExists(d)) formats::WriteSvqRecord(d, formats::SvqRecord{});
      },
      [&previous](const std::string& d) -> app::RecordedSource {
        // Kept outside the callbacks because the question needs the switch code, which the
        // returned name and stamp leave out.
        previous = formats::ReadSvqRecord(d);
        return {previous.name, previous.stamp};
      },
      [&] { return AskDownloadAnyway(ui, sourceName, previous.switchCode); }};
  return app::CheckDownloadRecord(ui, dir, sourceName, tool);
}

void RecordDownload(app::ToolUi& ui, const std::string& dir, const std::string& sourceName,
                    std::uint32_t stamp, const std::string& switchCode) {
  // Held until the function returns, so the write happens under the lock.
  const formats::RecordLock lock(dir, formats::kThrottleRecordFile, SleepOn(ui));
  formats::WriteSvqRecord(dir, {sourceName, stamp, switchCode});
}

}  // namespace throttle
