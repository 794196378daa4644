#include "throttle_compiler/macro_store.h"

#include "platform/short_string.h"
#include "throttle_compiler/keywords.h"

namespace throttle {

using platform::TrimLeft;
using platform::TrimRight;
using platform::UpperCase;

void MacroStore::ClearMacroStore() {
  for (auto& s : slots_) s = Slot{};
  cursor_ = 0;
  top_ = 0;
  firstSlot_.clear();
  firstSlot_[""] = 0;
}

void MacroStore::SetName(int slot, std::string name) {
  auto& s = slots_[static_cast<std::size_t>(slot)];
  if (s.name == name) return;
  if (auto it = firstSlot_.find(s.name); it != firstSlot_.end() && it->second == slot) {
    // The old name may live on in a later slot.
    firstSlot_.erase(it);
    for (int i = slot + 1; i <= kLastSlot; ++i) {
      if (slots_[static_cast<std::size_t>(i)].name == s.name) {
        firstSlot_[s.name] = i;
        break;
      }
    }
  }
  s.name = std::move(name);
  auto [it, inserted] = firstSlot_.try_emplace(s.name, slot);
  if (!inserted && it->second > slot) it->second = slot;
}

void MacroStore::DefineMacro(const std::string& line, lang::ErrorReporter& reporter) {
  const auto eq = line.find('=');
  if (eq == std::string::npos || eq + 1 == line.size()) return;

  std::string name = TrimLeft(TrimRight(UpperCase(line.substr(0, eq))));
  if (name.size() > kNameMax) name.resize(kNameMax);
  SetName(cursor_, name);

  const std::string text = TrimLeft(TrimRight(line.substr(eq + 1)));
  if (text.size() > kTextMax) {
    reporter.ReportError("Macro Definition Exceed 80 Characters");
    return;
  }
  slots_[static_cast<std::size_t>(cursor_)].text = text;

  if (KeywordID(name).inTable) {
    reporter.ReportError("Macro Name '" + name + "' Is Invalid");
    SetName(cursor_, "");
    slots_[static_cast<std::size_t>(cursor_)].text.clear();
    return;
  }

  top_ = cursor_;
  ++cursor_;
  if (cursor_ > kLastSlot) {
    reporter.ReportError("Macro Definition Table Full");
    cursor_ = kLastSlot;
  }
}

const std::string* MacroStore::FindMacro(std::string_view word) const {
  const std::string u = TrimLeft(TrimRight(UpperCase(std::string(word))));
  const auto it = firstSlot_.find(u);
  if (it == firstSlot_.end() || it->second > top_) return nullptr;
  return &slots_[static_cast<std::size_t>(it->second)].text;
}

}  // namespace throttle
