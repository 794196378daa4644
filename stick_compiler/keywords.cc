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

const KeywordIndex::Answer* KeywordIndex::Find(std::string_view upperWord) {
  // The table is at most a quarter full, so a free place soon ends the search.
  static_assert(kTable.count * 4 <= kTableSize);
  for (std::size_t at = Home(upperWord);; at = (at + 1) & (kTableSize - 1)) {
    const Entry& e = kTable.byWord[at];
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
    const Answer* found = upper.size() > kTable.longest ? nullptr : Find(upper);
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
