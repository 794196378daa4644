#include "app/card_source.h"

#include <sstream>

#include "lang/diagnostics.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"

namespace app {
namespace {

struct Word {
  std::string text;
  long line;
};

std::string Trimmed(const std::string& s) {
  const auto start = s.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  return s.substr(start, s.find_last_not_of(" \t\r\n") - start + 1);
}

// The comment of a line that is nothing but a comment, without its REM; nullopt otherwise.
std::optional<std::string> CommentLine(const std::string& raw, lang::Brackets brackets) {
  const std::string t = Trimmed(raw);
  if (t.size() < 3 || platform::UpperCase(t.substr(0, 3)) != "REM") return std::nullopt;
  if (t.size() > 3 && t[3] != ' ' && t[3] != '\t') return std::nullopt;
  if (!lang::NormaliseLine(raw, brackets).empty()) return std::nullopt;
  return Trimmed(t.substr(3));
}

// The stick's line preparation writes brackets as "@(" words; a card shows them as written.
std::string Readable(const std::string& text) {
  std::string out;
  std::istringstream words(text);
  std::string w;
  while (words >> w) {
    if (w.size() == 2 && w[0] == '@' && std::string_view("(){}").find(w[1]) != std::string::npos)
      w = w.substr(1);
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}

// Each macro the words name, then the macros its text names, once each, in the order met.
void NoteMacros(const lang::MacroStore& store, const std::vector<std::string>& words,
                std::vector<std::string>& notes, std::set<std::string>& seen, int depth) {
  if (depth > 8) return;
  for (const auto& w : words) {
    if (w.size() < 2) continue;  // one character is always a key, never looked up
    const auto* slot = store.FindMacroSlot(w);
    if (!slot || !seen.insert(slot->name).second) continue;
    notes.push_back(slot->name + " = " + Readable(slot->text));
    std::vector<std::string> inner;
    std::istringstream text(slot->text);
    for (std::string t; text >> t;) inner.push_back(t);
    NoteMacros(store, inner, notes, seen, depth + 1);
  }
}

}  // namespace

CardSource::CardSource(const CardLanguage& language, const std::string& sourceName,
                       const std::vector<lang::StatementRecord>& records) {
  std::vector<std::string> lines;
  try {
    if (const auto path = platform::FindDosPath(sourceName)) lines = platform::ReadTextLines(*path);
  } catch (const platform::RunError&) {
    lines.clear();
  }
  std::vector<Word> words;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::istringstream line(lang::NormaliseLine(lines[i], language.brackets));
    for (std::string w; line >> w;) words.push_back({w, static_cast<long>(i + 1)});
  }
  auto isStatement = [&](const Word& w) {
    return language.statementWords.count(platform::UpperCase(w.text)) > 0;
  };

  // A record names the line its keyword stands on; the statements of one line come in order.
  // A statement a macro wrote has no keyword of its own in the source and is passed over.
  std::size_t at = 0;
  for (const auto& r : records) {
    if (r.line <= 0) continue;
    std::size_t k = at;
    while (k < words.size() && !(words[k].line == r.line && isStatement(words[k]))) {
      if (words[k].line > r.line) break;
      ++k;
    }
    if (k >= words.size() || words[k].line != r.line) continue;
    CardStatement s;
    s.line = r.line;
    s.keyword = platform::UpperCase(words[k].text);
    std::size_t end = k + 1;
    while (end < words.size() && !isStatement(words[end])) ++end;
    for (std::size_t i = k + 1; i < end; ++i) s.words.push_back(words[i].text);
    for (long l = r.line - 1; l >= 1; --l) {
      const auto comment = CommentLine(lines[static_cast<std::size_t>(l - 1)], language.brackets);
      if (!comment) break;
      if (!comment->empty()) s.caption = *comment + (s.caption.empty() ? "" : " " + s.caption);
    }
    statements_.push_back(std::move(s));
    at = k + 1;
  }

  if (!language.macros) return;
  // The macro files are read again the way the compiler read them; one that has gone since
  // only costs the notes.
  lang::MacroStore store(*language.macros, [](const std::string&) { return false; });
  lang::ErrorReporter quiet(lang::ErrorReporter::Keep::First);
  try {
    for (const auto& s : statements_)
      if (s.keyword == "MDEF" && !s.words.empty())
        store.ReadMacroFile(s.words.front(), sourceName, ".", quiet);
  } catch (const platform::RunError&) {
  }
  for (auto& s : statements_) {
    if (s.keyword == "MDEF") continue;
    std::set<std::string> seen;
    NoteMacros(store, s.words, s.macros, seen, 0);
  }
}

const CardStatement* CardSource::Last(
    const std::function<bool(const CardStatement&)>& match) const {
  for (auto it = statements_.rbegin(); it != statements_.rend(); ++it)
    if (match(*it)) return &*it;
  return nullptr;
}

}  // namespace app
