#include "lang/macro_store.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

namespace {

std::uint32_t NameHash(std::string_view name) {
  return static_cast<std::uint32_t>(StringHash{}(name) >> 7);
}

}  // namespace

void MacroStore::ClearMacroStore() {
  slots_.assign(static_cast<std::size_t>(rules_.slots), Slot{});
  files_.clear();
  // At most half full, so the run of places a lookup reads stays short.
  const std::size_t places = std::bit_ceil(2 * static_cast<std::size_t>(rules_.slots) + 2);
  if (firstSlot_.size() != places || names_ != 0) firstSlot_.assign(places, kNoSlot);
  names_ = 0;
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
  // Each line prepared where it is read, not copied out first: the reader's view may be read
  // past its end, so a line preparing would leave as it is (most definitions) is only looked
  // over where it lies.
  char prepared[kPreparedBuffer];
  // The view dies with the reader, also when a read error escapes.
  struct EndOfReading {
    MacroStore& store;
    ~EndOfReading() {
      store.reading_ = MacroOrigin{};
      store.readingLine_ = {};
    }
  } end{*this};
  while (!reporter.ErrorFlag() && file.ReadLineView(readingLine_)) {
    ++reading_.line;
    if (readingLine_.size() <= platform::kShortStringMax) {
      Define(PrepareLineView(readingLine_, rules_.brackets, prepared), reporter);
    } else {
      Define(std::string_view(prepared, NormaliseLineInto(readingLine_, rules_.brackets, prepared)),
             reporter);
    }
  }
  file.Close();
}

std::size_t MacroStore::PlaceOf(std::string_view name, std::uint32_t hash) const {
  const std::size_t mask = firstSlot_.size() - 1;
  for (std::size_t p = hash & mask;; p = (p + 1) & mask) {
    const std::uint64_t e = firstSlot_[p];
    if (e == kNoSlot) return p;
    if (static_cast<std::uint32_t>(e >> 32) == hash &&
        slots_[static_cast<std::size_t>(e & 0xFFFFFFFFu)].name == name)
      return p;
  }
}

void MacroStore::ErasePlace(std::size_t place) {
  // The places after it that could no longer be reached across the gap move back into it.
  const std::size_t mask = firstSlot_.size() - 1;
  std::size_t gap = place;
  for (std::size_t p = (place + 1) & mask; firstSlot_[p] != kNoSlot; p = (p + 1) & mask) {
    const std::size_t home = static_cast<std::uint32_t>(firstSlot_[p] >> 32) & mask;
    // Whether `home` lies cyclically in (gap, p]: then the entry is still reached from it.
    const bool reached = gap <= p ? (gap < home && home <= p) : (gap < home || home <= p);
    if (reached) continue;
    firstSlot_[gap] = firstSlot_[p];
    gap = p;
  }
  firstSlot_[gap] = kNoSlot;
  --names_;
}

// Keeps firstSlot_ what a scan of the names in slot order would find, also when a slot's name
// is replaced or cleared.
void MacroStore::SetName(int slot, std::string_view name) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  if (s.name == name) return;
  if (!s.name.empty()) {
    const std::size_t p = PlaceOf(s.name, NameHash(s.name));
    if (firstSlot_[p] != kNoSlot && static_cast<int>(firstSlot_[p] & 0xFFFFFFFFu) == slot) {
      // The next slot with the name, if any, is now its first; it keeps its place.
      int next = -1;
      for (int i = slot + 1; i < rules_.slots; ++i) {
        if (slots_[static_cast<std::size_t>(i)].name == s.name) {
          next = i;
          break;
        }
      }
      if (next >= 0)
        firstSlot_[p] = (firstSlot_[p] & ~std::uint64_t{0xFFFFFFFFu}) | static_cast<unsigned>(next);
      else
        ErasePlace(p);
    }
  }
  s.name.assign(name);
  if (s.name.empty()) return;
  const std::uint32_t hash = NameHash(s.name);
  const std::size_t p = PlaceOf(s.name, hash);
  if (firstSlot_[p] == kNoSlot) {
    firstSlot_[p] = (std::uint64_t{hash} << 32) | static_cast<unsigned>(slot);
    ++names_;
  } else if (static_cast<int>(firstSlot_[p] & 0xFFFFFFFFu) > slot) {
    firstSlot_[p] = (std::uint64_t{hash} << 32) | static_cast<unsigned>(slot);
  }
}

void MacroStore::DefineMacro(const std::string& line, ErrorReporter& reporter) {
  Define(line, reporter);
}

namespace {

// TrimBoth as a view: trailing spaces, then leading blanks.
[[gnu::always_inline]] inline std::string_view TrimmedView(std::string_view s) {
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
  std::size_t lead = 0;
  while (lead < after.size() && (after[lead] == ' ' || after[lead] == '\t')) ++lead;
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
  if (names_ == 0 && word.find_first_not_of(" \t") != std::string_view::npos) return nullptr;
  const UpperWord upper(word);
  return FindMacroSlotUpper(upper.View());
}

const MacroStore::Slot* MacroStore::FindMacroSlotUpper(std::string_view upperWord) const {
  if (names_ == 0 && upperWord.find_first_not_of(" \t") != std::string_view::npos) return nullptr;
  std::string_view u = upperWord;
  while (!u.empty() && platform::IsBlank(u.front())) u.remove_prefix(1);
  while (!u.empty() && u.back() == ' ') u.remove_suffix(1);
  if (u.empty()) {
    // Words never come empty; an empty name is matched the slow way for completeness.
    for (int i = 0; i <= top_; ++i)
      if (At(i).name.empty()) return &At(i);
    return nullptr;
  }
  const std::uint64_t e = firstSlot_[PlaceOf(u, NameHash(u))];
  if (e == kNoSlot || static_cast<int>(e & 0xFFFFFFFFu) > top_) return nullptr;
  return &slots_[static_cast<std::size_t>(e & 0xFFFFFFFFu)];
}

const MacroStore::Slot* MacroStore::ScanMacroSlotsUpper(std::string_view upperWord) const {
  std::string_view u = upperWord;
  while (!u.empty() && platform::IsBlank(u.front())) u.remove_prefix(1);
  while (!u.empty() && u.back() == ' ') u.remove_suffix(1);
  for (int i = 0; i <= top_; ++i)
    if (At(i).name == u) return &At(i);
  return nullptr;
}

bool ExpansionGuard::AllowAtLimit(std::string_view name, ErrorReporter& reporter) {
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
