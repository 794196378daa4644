#pragma once
// The words of a source read the slow and obvious way, as the reference the word reader and the
// lexers are held to in tests: the file read whole and split into lines, each line prepared by
// the comment and blank rules written out step by step, words cut off the front of a string,
// and every character of the rest of the line carrying where it came from. Only tests and fuzz
// targets include it; nothing here is built for speed.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/line_prep.h"
#include "lang/source_position.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"

namespace lang::plain {

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string UpperCase(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}

// The comment rule: `text` cut at 255 characters with a blank after it when shorter, then cut
// again before its first "REM" when that is a comment (at the start of the line followed by a
// blank, or between blanks). Only the first "REM" is looked at: a later one after a "REM" that
// is not a comment stays.
inline std::string StripRem(const std::string& text) {
  std::string t = text.substr(0, 255);
  if (t.size() < 255) t += ' ';
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (std::size_t i = 0; i + 3 <= t.size(); ++i) {
    if (Upper(t[i]) != 'R' || Upper(t[i + 1]) != 'E' || Upper(t[i + 2]) != 'M') continue;
    if (i == 0) return t.size() >= 4 && blank(t[3]) ? "" : t;
    return i + 4 <= t.size() && blank(t[i - 1]) && blank(t[i + 3]) ? t.substr(0, i) : t;
  }
  return t;
}

// A line as the lexers read it: StripRem, leading blanks dropped, tabs as blanks, one blank
// between words, brackets marked, trailing blanks dropped, cut at 255.
inline std::string PrepareLine(const std::string& text, Brackets brackets) {
  std::string t = StripRem(text);
  for (char& c : t)
    if (c == '\t') c = ' ';
  std::string out;
  for (char c : t.substr(std::min(t.find_first_not_of(' '), t.size()))) {
    if (brackets == Brackets::Mark && std::string_view("(){}").find(c) != std::string_view::npos) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      out += '@';
      out += c;
      out += ' ';
    } else if (c != ' ' || (!out.empty() && out.back() != ' ')) {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.substr(0, 255);
}

// A text file's lines: LF, CR LF and a CR alone end a line, a last line without an end counts,
// and only the first 255 characters of a line are kept.
inline std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::string line;
    while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') line += bytes[i++];
    if (i < bytes.size()) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++i;
    }
    lines.push_back(line.substr(0, 255));
  }
  return lines;
}

class WordReader {
 public:
  WordReader(Brackets brackets, std::string baseDir)
      : brackets_(brackets), baseDir_(std::move(baseDir)) {}

  void Start(const std::string& sourceName) {
    sourceName_ = sourceName;
    path_ = sourceName;
    opened_ = false;
  }

  // The next word and where it starts; "EOF" from the end of the file on.
  std::string NextWord(TokenPos& where) {
    if (!opened_) Open();
    while (rest_.empty() && next_ < lines_.size()) {
      raw_ = lines_[next_++];
      rest_ = PrepareLine(raw_, brackets_);
      from_.clear();
      for (std::size_t i = 0; i < rest_.size(); ++i) from_.push_back({-1, static_cast<long>(i)});
      expansions_.clear();
      ++lineCount_;
    }
    if (rest_.empty()) {
      where = TokenPos{lineCount_, -1, -1};
      last_ = where;
      return "EOF";
    }
    where = TokenPos{lineCount_, from_[0].offset, from_[0].expansion};
    last_ = where;
    const std::size_t blank = rest_.find(' ');
    std::string word = rest_.substr(0, blank);
    const std::size_t taken = blank == std::string::npos ? rest_.size() : blank + 1;
    rest_.erase(0, taken);
    from_.erase(from_.begin(), from_.begin() + static_cast<long>(taken));
    return word;
  }

  // The rest of the line becomes `text`, a blank and the old rest, cut at 255 characters; the
  // text's characters come from `origin`, used where the last word stood.
  void ExpandMacro(const std::string& text, const MacroOrigin* origin) {
    const int e = static_cast<int>(expansions_.size());
    expansions_.push_back({origin, last_});
    std::vector<From> from;
    for (std::size_t i = 0; i <= text.size(); ++i) from.push_back({e, static_cast<long>(i)});
    from.insert(from.end(), from_.begin(), from_.end());
    rest_ = text + " " + rest_;
    if (rest_.size() > 255) {
      rest_.resize(255);
      from.resize(255);
    }
    from_ = std::move(from);
  }

  long LineCount() const { return lineCount_; }
  const std::string& SourceName() const { return sourceName_; }
  const std::string& BaseDir() const { return baseDir_; }

  // A word of the line being read is placed with its column and the macros that led to it;
  // a word of an older line with its line, and its column when it stood in the line itself.
  Location Resolve(const TokenPos& pos) const {
    Location loc;
    loc.at.file = path_;
    loc.at.line = pos.line;
    if (pos.line == 0) return loc;
    if (pos.line != lineCount_) {
      if (pos.expansion < 0 && pos.line <= static_cast<long>(lines_.size()))
        loc.at.column =
            ColumnAt(lines_[static_cast<std::size_t>(pos.line - 1)], brackets_, pos.offset);
      return loc;
    }
    std::vector<const Expansion*> chain;  // innermost first
    for (int e = pos.expansion; e >= 0; e = expansions_[static_cast<std::size_t>(e)].use.expansion)
      chain.push_back(&expansions_[static_cast<std::size_t>(e)]);
    const TokenPos& inSource = chain.empty() ? pos : chain.back()->use;
    loc.at.column = ColumnAt(raw_, brackets_, inSource.offset);
    std::vector<Note> notes;
    for (std::size_t i = chain.size(); i-- > 0;) {
      const MacroOrigin* o = chain[i]->origin;
      if (!o) continue;
      const TokenPos& inner = i == 0 ? pos : chain[i - 1]->use;
      int column = 0;
      if (o->file)
        if (const std::optional<std::string>& line = MacroLine(*o->file, o->line))
          column = ColumnAt(*line, o->brackets, static_cast<long>(o->textOffset) + inner.offset);
      notes.push_back(MacroNote(*o, column));
    }
    loc.notes = TidyMacroNotes(std::move(notes));
    return loc;
  }

 private:
  struct From {
    int expansion;  // -1: the source line
    long offset;    // in the prepared line or the macro's text
  };
  struct Expansion {
    const MacroOrigin* origin;
    TokenPos use;
  };

  // A macro naming itself asks for its line once per note: the file is read once.
  const std::optional<std::string>& MacroLine(const std::string& file, long line) const {
    const auto key = std::make_pair(file, line);
    auto it = macroLines_.find(key);
    if (it == macroLines_.end()) it = macroLines_.emplace(key, ReadLineOf(file, line)).first;
    return it->second;
  }

  void Open() {
    opened_ = true;
    const auto path = platform::FindDosPath(sourceName_, baseDir_);
    if (!path)
      throw platform::RunError(platform::kFileNotFound, "open " + sourceName_, sourceName_);
    path_ = *path;
    std::ifstream in(*path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lines_ = SplitLines(bytes);
  }

  Brackets brackets_;
  std::string baseDir_;
  std::string sourceName_;
  std::string path_;
  bool opened_ = false;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  long lineCount_ = 0;
  std::string raw_;
  std::string rest_;
  std::vector<From> from_;
  std::vector<Expansion> expansions_;
  TokenPos last_;
  mutable std::map<std::pair<std::string, long>, std::optional<std::string>> macroLines_;
};

}  // namespace lang::plain
