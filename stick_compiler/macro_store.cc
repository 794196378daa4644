#include "stick_compiler/macro_store.h"

#include "lang/line_prep.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/short_string.h"

namespace stick_compiler {
namespace {

std::string TrimBoth(std::string_view s) { return platform::TrimRight(platform::TrimLeft(s)); }

// "C:\GAMES\JET1.K7R" -> "C:\GAMES\"; no directory -> "".
std::string DirectoryOf(const std::string& sourceName) {
  const auto sep = sourceName.find_last_of("\\/");
  if (sep == std::string::npos) return "";
  return sourceName.substr(0, sep + 1);
}

}  // namespace

MacroStore::MacroStore(const KeywordIndex& keywords, lang::ErrorReporter& reporter,
                       std::string baseDir)
    : keywords_(keywords), reporter_(reporter), baseDir_(std::move(baseDir)) {
  ClearMacroStore();
}

void MacroStore::ClearMacroStore() {
  slots_.assign(kSlots, Slot{});
  firstSlot_.clear();
  cursor_ = 0;
  top_ = 0;
}

void MacroStore::ReadMacroFile(const std::string& word, const std::string& sourceName) {
  if (reporter_.ErrorFlag) return;
  const std::string base = platform::UpperCase(TrimBoth(word));
  const std::string dir = platform::UpperCase(TrimBoth(DirectoryOf(sourceName)));
  const std::string name = platform::Join(dir + base, ".M7R");
  const auto path = platform::FindDosPath(name, baseDir_);
  if (!path) {
    reporter_.ReportError("Macro Definition File Not Found");
    return;
  }
  platform::TextFileReader file(*path);
  std::string line;
  while (!reporter_.ErrorFlag && file.ReadLine(line))
    DefineMacro(lang::NormaliseLine(line, lang::Brackets::Mark));
  file.Close();
}

void MacroStore::DefineMacro(const std::string& line) {
  const auto eq = line.find('=');
  if (eq == std::string::npos || eq + 1 == line.size()) return;
  std::string name = platform::TrimRight(platform::TrimLeft(platform::UpperCase(line.substr(0, eq))));
  if (name.size() > kNameMax) name.resize(kNameMax);
  Slot& slot = slots_[cursor_];
  slot.name = name;
  const std::string text = platform::TrimRight(platform::TrimLeft(line.substr(eq + 1)));
  if (text.size() > kTextMax) {
    reporter_.ReportError("Macro Definition Exceed 80 Characters");
    return;
  }
  slot.text = text;
  std::uint8_t parm = 0;
  if (keywords_.KeywordID(name, parm) != 0) {
    reporter_.ReportError("Macro Name '" + name + "' Is Invalid");
    slot.name.clear();
    slot.text.clear();
    return;
  }
  firstSlot_.emplace(name, cursor_);
  top_ = cursor_;
  ++cursor_;
  if (cursor_ > kSlots - 1) {
    reporter_.ReportError("Macro Definition Table Full");
    cursor_ = kSlots - 1;
  }
}

const std::string* MacroStore::FindMacro(const std::string& word) const {
  if (firstSlot_.empty()) return nullptr;
  const auto it = firstSlot_.find(TrimBoth(platform::UpperCase(word)));
  if (it == firstSlot_.end() || it->second > top_) return nullptr;
  return &slots_[it->second].text;
}

}  // namespace stick_compiler
