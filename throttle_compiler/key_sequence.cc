#include "throttle_compiler/key_sequence.h"

#include <string_view>

#include "throttle_compiler/keywords.h"

namespace throttle_compiler {
namespace {

// The /N command, in either case.
bool IsSlashN(std::string_view word) {
  return word.size() == 2 && word[0] == '/' && (word[1] == 'N' || word[1] == 'n');
}

}  // namespace

void KeySequenceCompiler::AddToEstimate(int n) {
  tables_.AddToEstimate(n, lexer_.LineCount(), size_.ThrottleImageLast);
}

void KeySequenceCompiler::Report(const char* message) { reporter_.ReportError(message); }
void KeySequenceCompiler::ReportAboutWord(const char* message) { lexer_.ReportAboutWord(message); }

bool KeySequenceCompiler::RoomForItems(int n) {
  if (tables_.CurrentItem + n <= kLastItem) return true;
  Report(kRowFullText);
  return false;
}

void KeySequenceCompiler::AddHeaderItem(std::uint8_t value) {
  if (!RoomForItems(1)) return;
  AddToEstimate(1);
  Item& item = tables_.Current(++tables_.CurrentItem);
  item = Item{kFlagLast, value, kLiteralGroup};
}

void KeySequenceCompiler::AddKeyItem() {
  const ThrottleToken& t = lexer_.Current();
  if (!RoomForItems(1)) return;
  // The item is taken before the key is looked at, so even a key refused below uses up its
  // place in the row.
  Item& item = tables_.Current(++tables_.CurrentItem);
  item = Item{kFlagKey, 0, 0};

  if (IsSlashN(t.TokenGroup.View())) {
    item = Item{kFlagKey, kSlashNValue, kLiteralGroup};
    AddToEstimate(1);
    lexer_.GetNextToken();
    if (lexer_.Current().TokenIsChar) {
      lexer_.PutTokenBack();
    } else {
      Report("A Character Must Follow a /N Command");
    }
    return;
  }

  const int g = t.ModifierGroup();
  const std::uint8_t c = t.TokenCharCode;
  item.ItemGroup = static_cast<std::uint8_t>(g);
  KeyTables& keys = tables_.keys;
  const auto group = static_cast<std::size_t>(g);
  std::uint8_t index = keys.KeyIndexTable[group][c];
  if (index != kNotKnown) {
    AddToEstimate(1);
  } else {
    // Six-bit offsets reach 56 keys in all, fewer than one group could hold, so this one
    // limit also keeps every group inside its code list.
    if (keys.DistinctKeys() == kDistinctKeysMax) {
      Report("More Than 56 Different Keys Used");
      return;
    }
    AddToEstimate(2);
    index = static_cast<std::uint8_t>(keys.GroupCount[group]);
    keys.GroupCodes[group][index] = c;
    keys.KeyIndexTable[group][c] = index;
    ++keys.GroupCount[group];
  }
  item.ItemValue = index;
}

void KeySequenceCompiler::ReadPressRelease() {
  lexer_.GetNextToken();
  if (lexer_.Current().Is(kw::kPress)) lexer_.GetNextToken();
  if (lexer_.Current().Is(kw::kRelease)) {
    Report("Release Codes (/R) Must Have Press Codes (/P)");
    return;
  }
  if (!lexer_.Current().TokenIsChar) {
    ReportAboutWord("Invalid Press Code");
    return;
  }
  // An error inside the string does not end it. What bounds the loop is the row: a macro
  // whose text names itself feeds keys without end, and every key, even a refused one, takes
  // an item, so the loop ends with the row-full error at the latest.
  auto readKeys = [&] {
    while (lexer_.Current().TokenIsChar) {
      if (!RoomForItems(1)) break;
      AddKeyItem();
      lexer_.GetNextTokenHere();
    }
    if (tables_.CurrentItem >= 0) tables_.Current(tables_.CurrentItem).ItemFlag = kFlagStringEnd;
  };
  readKeys();

  if (lexer_.Current().Is(kw::kRelease)) {
    if (tables_.CurrentRow == kw::kHM) {
      Report("Release Codes Cannot Be Used With BTN HM");
    } else {
      lexer_.GetNextToken();
      if (lexer_.Current().TokenIsChar) {
        if (tables_.CurrentItem >= 0) tables_.Current(tables_.CurrentItem).ItemFlag = kFlagPressEnd;
        readKeys();
      } else {
        Report("Null Release Code Encountered");
      }
    }
  }
  lexer_.PutTokenBack();
}

}  // namespace throttle_compiler
