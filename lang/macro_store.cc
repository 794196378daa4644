#include "lang/macro_store.h"

#include <algorithm>

#include "lang/upper_word.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/short_string.h"

namespace lang {
namespace {

std::string TrimBoth(std::string_view s) { return platform::TrimLeft(platform::TrimRight(s)); }

}  // namespace

MacroStore::MacroStore(const MacroRules& rules, ReservedName reserved)
    : rules_(rules), reserved_(std::move(reserved)) {
  ClearMacroStore();
}

void MacroStore::ClearMacroStore() {
  slots_.assign(static_cast<std::size_t>(rules_.slots), Slot{});
  files_.clear();
  firstSlot_.clear();
  firstSlot_.reserve(static_cast<std::size_t>(rules_.slots));
  ++generation_;
  cursor_ = 0;
  top_ = 0;
}

std::string SourceDirectory(const std::string& sourceName, std::string_view separators) {
  const auto sep = sourceName.find_last_of(separators);
  if (sep == std::string::npos) return "";
  return sourceName.substr(0, sep + 1);
}

void MacroStore::ReadMacroFile(const std::string& word, const std::string& sourceName,
                               const std::string& baseDir, ErrorReporter& reporter) {
  if (reporter.ErrorFlag()) return;
  std::string base = TrimBoth(platform::UpperCase(word));
  const std::string dir = SourceDirectory(sourceName, rules_.directorySeparators);
  if (!dir.empty()) base = TrimBoth(platform::UpperCase(dir)) + base;
  const std::string dosName = rules_.cutFileName ? platform::Join(base, rules_.extension)
                                                 : base + std::string(rules_.extension);
  const auto path = platform::FindDosPath(dosName, baseDir);
  if (!path) {
    reporter.ReportError(std::string(rules_.fileNotFound));
    return;
  }
  platform::TextFileReader file(*path);
  files_.push_back(*path);
  reading_ = MacroOrigin{};
  reading_.file = &files_.back();
  reading_.brackets = rules_.brackets;
  // Each line prepared where it is built, not into a string of its own.
  char prepared[kPreparedBuffer];
  while (!reporter.ErrorFlag() && file.ReadLine(readingLine_)) {
    ++reading_.line;
    Define(std::string_view(prepared, NormaliseLineInto(readingLine_, rules_.brackets, prepared)),
           reporter);
  }
  reading_ = MacroOrigin{};
  readingLine_.clear();
  file.Close();
}

// Keeps firstSlot_ what a scan of the names in slot order would find, also when a slot's name
// is replaced or cleared.
void MacroStore::SetName(int slot, std::string_view name) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  if (s.name == name) return;
  if (!s.name.empty()) {
    if (auto it = firstSlot_.find(s.name); it != firstSlot_.end() && it->second == slot) {
      firstSlot_.erase(it);
      for (int i = slot + 1; i < rules_.slots; ++i) {
        if (slots_[static_cast<std::size_t>(i)].name == s.name) {
          firstSlot_[s.name] = i;
          break;
        }
      }
    }
  }
  s.name.assign(name);
  if (s.name.empty()) return;
  auto [it, inserted] = firstSlot_.try_emplace(s.name, slot);
  if (!inserted && it->second > slot) it->second = slot;
}

void MacroStore::DefineMacro(const std::string& line, ErrorReporter& reporter) {
  Define(line, reporter);
}

namespace {

// TrimBoth as a view: trailing spaces, then leading blanks.
std::string_view TrimmedView(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  std::size_t i = 0;
  while (i < n && platform::IsBlank(s[i])) ++i;
  return s.substr(i, n - i);
}

}  // namespace

void MacroStore::Define(std::string_view line, ErrorReporter& reporter) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos || eq + 1 == line.size()) return;
  ++generation_;

  // Upper-casing moves no blank, so the name is trimmed first and upper-cased where it is kept.
  std::string_view rawName = TrimmedView(line.substr(0, eq));
  if (rawName.size() > rules_.nameMax) rawName = rawName.substr(0, rules_.nameMax);
  {
    const UpperWord upper(rawName);
    SetName(cursor_, upper.View());
  }
  Slot& slot = slots_[static_cast<std::size_t>(cursor_)];

  const std::string_view after = line.substr(eq + 1);
  const std::size_t lead = std::min(after.find_first_not_of(" \t"), after.size());
  const std::string_view text = TrimmedView(after);
  if (text.size() > rules_.textMax) {
    ReportAt(std::string(rules_.textTooLong),
             ColumnAt(readingLine_, rules_.brackets, static_cast<long>(eq + 1 + lead)), reporter);
    return;
  }
  slot.text.assign(text);
  slot.origin = reading_;
  slot.origin.name = &slot.name;
  slot.origin.textOffset = eq + 1 + lead;

  // The name starts the prepared line.
  auto nameColumn = [this] { return ColumnAt(readingLine_, rules_.brackets, 0); };
  if (reserved_(slot.name)) {
    ReportAt(
        std::string(rules_.invalidNameBefore) + slot.name + std::string(rules_.invalidNameAfter),
        nameColumn(), reporter);
    SetName(cursor_, "");
    slot.text.clear();
    return;
  }

  top_ = cursor_;
  ++cursor_;
  if (cursor_ > rules_.slots - 1) {
    ReportAt(std::string(rules_.tableFull), nameColumn(), reporter);
    cursor_ = rules_.slots - 1;
  }
}

void MacroStore::ReportAt(const std::string& message, int column, ErrorReporter& reporter) const {
  if (!reading_.file || !reporter.Compiling()) {
    reporter.ReportError(message);
    return;
  }
  // The error is in the macro file; the MDEF that read it is where the source stood.
  Location where = reporter.Here();
  Location inFile;
  inFile.at = FilePlace{*reading_.file, reading_.line, column};
  if (where.Known()) inFile.notes.push_back(Note{where.at, "macro file read here"});
  reporter.ReportError(message, inFile);
}

const std::string* MacroStore::FindMacro(std::string_view word) const {
  const Slot* slot = FindMacroSlot(word);
  return slot ? &slot->text : nullptr;
}

const MacroStore::Slot* MacroStore::FindMacroSlot(std::string_view word) const {
  // No macro yet: only a word of blanks could match, an empty name.
  if (firstSlot_.empty() && word.find_first_not_of(" \t") != std::string_view::npos) return nullptr;
  const UpperWord upper(word);
  return FindMacroSlotUpper(upper.View());
}

const MacroStore::Slot* MacroStore::FindMacroSlotUpper(std::string_view upperWord) const {
  if (firstSlot_.empty() && upperWord.find_first_not_of(" \t") != std::string_view::npos)
    return nullptr;
  std::string_view u = upperWord;
  while (!u.empty() && platform::IsBlank(u.front())) u.remove_prefix(1);
  while (!u.empty() && u.back() == ' ') u.remove_suffix(1);
  if (u.empty()) {
    // Words never come empty; an empty name is matched the slow way for completeness.
    for (int i = 0; i <= top_; ++i)
      if (At(i).name.empty()) return &At(i);
    return nullptr;
  }
  const auto it = firstSlot_.find(u);
  if (it == firstSlot_.end() || it->second > top_) return nullptr;
  return &slots_[static_cast<std::size_t>(it->second)];
}

bool ExpansionGuard::Allow(long line, std::string_view name, ErrorReporter& reporter) {
  if (line != line_) {
    line_ = line;
    count_ = 0;
  }
  ++count_;
  if (limit_.refusePast) {
    if (count_ <= limit_.perLine) return true;
    if (count_ == limit_.perLine + 1) reporter.ReportError(limit_.message(std::string(name)));
    return false;
  }
  if (count_ == limit_.perLine) reporter.ReportError(limit_.message(std::string(name)));
  return true;
}

}  // namespace lang
