#include "throttle/records.h"

#include <vector>

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"

namespace throttle {
namespace {

std::string LineOr(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? lines[i] : std::string();
}

std::string ExistingPath(const std::string& dosName, const std::string& dir) {
  auto path = platform::FindDosPath(dosName, dir);
  if (!path) throw platform::RunError(platform::kFileNotFound, "open " + dosName, dosName);
  return *path;
}

// The question's middle line: what the switches were set to for the program already loaded.
struct Advice {
  int col;
  const char* text;
};

Advice AdviceFor(const std::string& code) {
  if (!code.empty() && code[0] == 'A')
    return {8, "The RED Switch should be in Analog and the BLACK Switch in Digital"};
  if (code.size() >= 2 && code[1] == 'D')
    return {13, "Both the RED and BLACK Switches should be set to Digital"};
  return {8, "The RED Switch should be in Digital and the BLACK Switch in Analog"};
}

// Returns true when the user wants the unchanged file downloaded again.
bool AskDownloadAnyway(console::ConsoleHelpers& ui, const std::string& sourceName,
                       const std::string& switchCode) {
  auto& screen = ui.screen();
  const auto& cfg = ui.cfg();
  const auto message = console::ConsoleHelpers::Attr(cfg.Message());
  const auto title = console::ConsoleHelpers::Attr(cfg.MessageTitle());
  screen.OpenWindow(6, 13, 75, 18, cfg.MessagePaper, cfg.MessagePaper, 0);
  ui.RaisedBox(6, 13, 75, 18, cfg.MessageFrameInk, cfg.MessagePaper);
  screen.WriteAt(21, 14, title, "THE SPECIFIED ADV FILE IS ALREADY LOADED");
  const auto parts = SplitSourceName(sourceName);
  screen.WriteAt(19 - static_cast<int>(parts.base.size() / 2), 15, message,
                 platform::Join(parts.base + parts.ext, " Was the Last File Downloaded by SVQLOAD"));
  const Advice advice = AdviceFor(switchCode);
  screen.WriteAt(advice.col, 16, message, advice.text);
  screen.WriteAt(20, 17, message, "Do You Wish to Download It Anyway(Y or N)?");
  ui.AlertBeep();
  const int key = ui.WaitYesNo();
  screen.CloseWindow();
  return key == 'Y' || key == 'y';
}

}  // namespace

SvqRecord ReadSvqRecord(const std::string& dir) {
  const std::string path = ExistingPath(kRecordFileName, dir);
  const auto lines = platform::ReadTextLines(path);
  SvqRecord r;
  r.name = LineOr(lines, 0);
  r.stamp = platform::ParseLineNumber(LineOr(lines, 1), path);
  r.switchCode = LineOr(lines, 2);
  return r;
}

void WriteSvqRecord(const std::string& dir, const SvqRecord& record) {
  platform::ReplaceTextFile(platform::PathForWrite(kRecordFileName, dir),
                            {record.name, std::to_string(record.stamp), record.switchCode});
}

std::string SwitchCodeFor(int gameType, bool hatUsed) {
  if (gameType == 0) return "AD";
  return hatUsed ? "DD" : "DA";
}

SourceNameParts SplitSourceName(const std::string& sourceName) {
  const std::string path = sourceName.substr(0, 79);
  const auto sep = path.find_last_of("\\/:");
  const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  std::string name = path.substr(nameStart);
  SourceNameParts parts;
  parts.dir = path.substr(0, nameStart).substr(0, 67);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) {
    parts.ext = name.substr(dot, 4);
    name.resize(dot);
  }
  parts.base = name.substr(0, 8);
  return parts;
}

bool CheckDownloadRecord(console::ConsoleHelpers& ui, const std::string& dir,
                         const std::string& sourceName) {
  platform::RequireOneRecordLine(sourceName);
  if (!platform::FileExists(kRecordFileName, dir)) WriteSvqRecord(dir, SvqRecord{});
  const std::int64_t stamp = platform::DosStampOf(ExistingPath(sourceName, dir));
  const SvqRecord previous = ReadSvqRecord(dir);
  WriteSvqRecord(dir, {sourceName, stamp, previous.switchCode});
  if (previous.name != sourceName || previous.stamp != stamp) return false;
  return !AskDownloadAnyway(ui, sourceName, previous.switchCode);
}

}  // namespace throttle
