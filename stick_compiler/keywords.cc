#include "stick_compiler/keywords.h"

#include "config/tool_config.h"
#include "platform/short_string.h"

namespace stick_compiler {
namespace {

static_assert(KeywordTable[0].size() == 135 && KeywordTable[7].size() == 135);

// The value table holds nothing but capitals, digits, "/" and blanks; any other word is
// certainly not in it, which saves the text search for most words.
bool MayBeParm(std::string_view w) {
  for (char c : w) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == ' ';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int SearchKeywordRows(std::string_view upperWord) {
  std::string probe;
  probe.reserve(upperWord.size() + 2);
  probe.append("/").append(upperWord).append("/");
  for (int row = 0; row < 8; ++row) {
    const auto at = KeywordTable[row].find(probe);
    if (at != std::string_view::npos) return 16 * row + static_cast<int>((at + 1) / 8);
  }
  return 0;
}

KeywordIndex::KeywordIndex() : table_(SharedTable()) {}

// Built once: the rows and the value table never change, and searching them for every word
// they hold cost as much as compiling a small source.
const KeywordIndex::Table& KeywordIndex::SharedTable() {
  static const Table table = [] {
    Table t;
    std::unordered_map<std::string, Answer, lang::StringHash, std::equal_to<>> byWord;
    // A blank-free word can only be found between two "/" of one blank-free run of a text.
    auto index = [&t, &byWord](std::string_view text) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '/') continue;
        for (std::size_t j = i + 1; j < text.size() && text[j] != ' '; ++j) {
          if (text[j] != '/') continue;
          std::string word(text.substr(i + 1, j - i - 1));
          if (byWord.contains(word)) continue;
          if (word.size() > t.longest) t.longest = word.size();
          const Answer answer{SearchKeywordRows(word), config::ParmID(word)};
          byWord.emplace(std::move(word), answer);
        }
      }
    };
    for (std::string_view row : KeywordTable) index(row);
    index(config::ParmTableText());
    std::size_t size = 16;
    while (size < 4 * byWord.size()) size *= 2;
    t.byWord.assign(size, Entry{});
    t.mask = size - 1;
    for (auto& [word, answer] : byWord) {
      std::size_t at = lang::StringHash{}(word)&t.mask;
      while (t.byWord[at].used) at = (at + 1) & t.mask;
      t.byWord[at] = Entry{word, answer, true};
    }
    return t;
  }();
  return table;
}

const KeywordIndex::Answer* KeywordIndex::Find(std::string_view upperWord) const {
  // The table is at most a quarter full, so a free place soon ends the search.
  for (std::size_t at = lang::StringHash{}(upperWord)&table_.mask;; at = (at + 1) & table_.mask) {
    const Entry& e = table_.byWord[at];
    if (!e.used) return nullptr;
    if (e.word == upperWord) return &e.answer;
  }
}

std::uint8_t KeywordIndex::ParmOf(std::string_view upperWord) const {
  if (auto it = parmCache_.find(upperWord); it != parmCache_.end()) return it->second;
  std::string word(upperWord);
  const std::uint8_t id = config::ParmID(word);
  if (parmCache_.size() < kParmCacheMax) parmCache_.emplace(std::move(word), id);
  return id;
}

int KeywordIndex::KeywordID(const std::string& word, std::uint8_t& currentParmID) const {
  const lang::UpperWord upperWord(word);
  return KeywordIDUpper(upperWord.View(), currentParmID);
}

int KeywordIndex::KeywordIDUpper(std::string_view upper, std::uint8_t& currentParmID) const {
  if (upper.find(' ') == std::string_view::npos) {
    const Answer* found = upper.size() > table_.longest ? nullptr : Find(upper);
    if (found && found->id > 0) return found->id;
    currentParmID = found && MayBeParm(upper) ? found->parm : 0;
    return currentParmID > 0 ? kw::kIsParm : 0;
  }
  const int id = SearchKeywordRows(upper);
  if (id > 0) return id;
  currentParmID = MayBeParm(upper) ? ParmOf(upper) : 0;
  return currentParmID > 0 ? kw::kIsParm : 0;
}

}  // namespace stick_compiler
