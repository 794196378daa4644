#pragma once
// Macros from macro definition files, NAME=TEXT per line, for both languages: a fixed number of
// slots filled in order and never emptied during a compilation, the earlier definition of a
// name being the one found. What differs between the languages (slot count, limits, file
// extension, message texts, which names are reserved, how long expansion may go on) is in
// MacroRules.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/upper_word.h"

#include "lang/diagnostics.h"
#include "lang/line_prep.h"

namespace lang {

// A macro whose text leads back to itself would expand for ever; each language stops that
// after its own number of expansions on one source line, in its own words.
struct ExpansionLimit {
  long perLine;
  // True: expansions past perLine are refused, the first of them is reported. False: the
  // expansion that reaches perLine is reported, and expansion goes on.
  bool refusePast;
  // The report, given the macro name as the source wrote it.
  std::string (*message)(const std::string& name);
};

struct MacroRules {
  int slots;
  std::size_t nameMax;
  std::size_t textMax;
  std::string_view extension;  // appended to the word after MDEF, with its dot
  Brackets brackets;           // how the lines of a macro file are prepared
  // Where the directory part of the source name ends.
  std::string_view directorySeparators;
  // Whether the macro file's name is cut at 255 characters like a joined short string.
  bool cutFileName;
  std::string_view fileNotFound;
  std::string_view textTooLong;
  std::string_view tableFull;
  std::string_view invalidNameBefore;  // + name +
  std::string_view invalidNameAfter;
  ExpansionLimit expansion;
};

class MacroStore {
 public:
  struct Slot {
    std::string name;
    std::string text;
    MacroOrigin origin;  // where it was defined, for diagnostics
  };
  // Whether an upper-cased name belongs to the language and so cannot be a macro's.
  using ReservedName = std::function<bool(const std::string& upperName)>;

  MacroStore(const MacroRules& rules, ReservedName reserved);

  void ClearMacroStore();
  // `word` is the word after MDEF: the file is word + the extension, in the directory of
  // `sourceName`, found from `baseDir`. Does nothing when an error is already recorded. File
  // errors throw platform::RunError.
  void ReadMacroFile(const std::string& word, const std::string& sourceName,
                     const std::string& baseDir, ErrorReporter& reporter);
  // One line of a macro file, already prepared by NormaliseLine. Lines without "=", or ending
  // in it, are ignored.
  void DefineMacro(const std::string& line, ErrorReporter& reporter);
  // The text of the first slot up to MacroTop whose name equals the word (upper-cased,
  // trimmed), or nullptr.
  const std::string* FindMacro(std::string_view word) const;
  // The same lookup, giving the whole slot.
  const Slot* FindMacroSlot(std::string_view word) const;
  // The same lookup for a word its caller has upper-cased already (to ask other tables too).
  const Slot* FindMacroSlotUpper(std::string_view upperWord) const;
  // The same answer the plain way, a scan of the slots in order; the reference for the tests.
  const Slot* ScanMacroSlotsUpper(std::string_view upperWord) const;

  // Changes whenever what a lookup could answer may have changed, so a lexer may keep answers
  // for as long as it stays the same.
  std::uint64_t Generation() const { return generation_; }

  int MacroCursor() const { return cursor_; }
  int MacroTop() const { return top_; }
  const Slot& At(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  const MacroRules& Rules() const { return rules_; }

 private:
  void SetName(int slot, std::string_view name);
  // DefineMacro for a line wherever it was prepared.
  void Define(std::string_view line, ErrorReporter& reporter);
  // Reports a definition error at `column` of the macro-file line being read, when one is.
  void ReportAt(const std::string& message, int column, ErrorReporter& reporter) const;

  const MacroRules& rules_;
  ReservedName reserved_;
  std::vector<Slot> slots_;
  // The lowest slot holding each non-empty name, so a lookup is one probe, not a scan: an open
  // table of (hash << 32 | slot) or kNoSlot, each name found by its hash's place and the places
  // after; a name is the slot's own, not kept twice (no string, no node of its own to make).
  static constexpr std::uint64_t kNoSlot = ~std::uint64_t{0};
  // The place of `name` (hash `hash`) in firstSlot_, or of the free place where it would go.
  std::size_t PlaceOf(std::string_view name, std::uint32_t hash) const;
  void ErasePlace(std::size_t place);
  std::vector<std::uint64_t> firstSlot_;
  std::size_t names_ = 0;  // places in use
  int cursor_ = 0;
  int top_ = 0;
  std::uint64_t generation_ = 0;
  // The macro-file line DefineMacro is given, while ReadMacroFile reads one (the reader's view
  // of it, valid until the next read).
  MacroOrigin reading_;
  std::string_view readingLine_;
  // The paths of the macro files read; a deque, so the slots' origins can point into it.
  std::deque<std::string> files_;
};

// The directory part of a DOS source name up to its last separator, separator kept
// ("C:\GAMES\" of "C:\GAMES\MAIN.ADV"); "" without one.
std::string SourceDirectory(const std::string& sourceName, std::string_view separators);

// Counts the expansions on one source line against the language's limit. One per lexer.
class ExpansionGuard {
 public:
  explicit ExpansionGuard(const ExpansionLimit& limit) : limit_(limit) {}
  void Reset() {
    line_ = -1;
    count_ = 0;
  }
  // Whether the macro `name` may expand on source line `line`; reports when the limit says so.
  // A count well below the limit is answered in place: a lexer asks at every macro.
  bool Allow(long line, std::string_view name, ErrorReporter& reporter) {
    if (line != line_) {
      line_ = line;
      count_ = 0;
    }
    if (count_ + 1 < limit_.perLine) [[likely]] {
      ++count_;
      return true;
    }
    return AllowAtLimit(name, reporter);
  }

 private:
  // Allow for a count that reaches the limit with this expansion, or is past it.
  [[gnu::noinline]] bool AllowAtLimit(std::string_view name, ErrorReporter& reporter);

  const ExpansionLimit& limit_;
  long line_ = -1;
  long count_ = 0;
};

}  // namespace lang
