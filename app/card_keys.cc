/*
 * Turns a scan code and its modifier bits into the key text a card shows, and joins such texts
 * into one string.
 */
#include "app/card_keys.h"

#include <string_view>

#include "app/image_dump.h"

namespace app {
namespace {

struct Spoken {
  std::string_view name;  // as the languages spell it
  std::string_view words;
};

constexpr Spoken kSpoken[] = {
    {"SPC", "Space"},        {"ENT", "Enter"},    {"BSP", "Backspace"}, {"TAB", "Tab"},
    {"ESC", "Esc"},          {"LSFT", "LShift"},  {"RSFT", "RShift"},   {"LCTL", "LCtrl"},
    {"RCTL", "RCtrl"},       {"LALT", "LAlt"},    {"RALT", "RAlt"},     {"INS", "Ins"},
    {"DEL", "Del"},          {"HOME", "Home"},    {"END", "End"},       {"UAROW", "Up"},
    {"DAROW", "Down"},       {"LAROW", "Left"},   {"RAROW", "Right"},   {"PGUP", "PgUp"},
    {"PGDN", "PgDn"},        {"NUML", "NumLock"}, {"KP*", "Num *"},     {"KP-", "Num -"},
    {"KP+", "Num +"},        {"KP5", "Num 5"},    {"CAPS", "CapsLock"}, {"SCRLCK", "ScrollLock"},
    {"SCRLK", "ScrollLock"},
};

}  // namespace

std::string CardKey(std::uint8_t code, int modifiers, std::uint8_t f7Code) {
  std::string name = ScanCodeName(code, f7Code);
  if (name.rfind("0x", 0) == 0) name = "code " + name.substr(2);
  // The loop needs no break: no entry's words equal another entry's name, so a replaced name is
  // not replaced again.
  for (const auto& s : kSpoken)
    if (name == s.name) name = std::string(s.words);
  // Only a single capital letter qualifies; digits, signs and longer names keep their form.
  const bool letter = name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
  if (letter && modifiers == 0) name[0] = static_cast<char>(name[0] - 'A' + 'a');
  std::string out;
  // The prefix order is fixed whatever the bits: modifiers 6 with DEL gives Ctrl+Alt+Del.
  if (modifiers & 2) out += "Ctrl+";
  if (modifiers & 4) out += "Alt+";
  if (modifiers & 1) out += "Shift+";
  return out + name;
}

std::string JoinedWords(const std::vector<std::string>& words, const char* between) {
  std::string out;
  // The separator depends on the text so far, so leading empty words add none, while a later empty
  // word still gets one.
  for (const auto& w : words) out += (out.empty() ? "" : between) + w;
  return out;
}

}  // namespace app
