/*
 * Reads the settings file into a ToolConfig. ReadFile sets the defaults, passes each line to one
 * of two parsers and then computes the derived colours. Both parsers upper-case the line, look the
 * key up in kKeys and store numbers through StoreNumber; the extended one also accepts names as
 * values, which ParmID turns into slot numbers. A line that cannot be used is skipped without an
 * error, so the field keeps its earlier value.
 */
#include "config/tool_config.h"

#include <array>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/short_string.h"

namespace config {
namespace {

enum class Key {
  TitleInk,
  TitlePaper,
  PromptInk,
  PromptPaper,
  PromptTitle,
  MessageInk,
  MessagePaper,
  MessageTitle,
  Beep,
  Dim,
  Delay,
  MouseType,
  ThrottleType,
  AuxIO
};

struct KeyName {
  std::string_view name;
  Key key;
};

// The eleven DL keys first, in the order the plain parser looks them up, then the K7R keys.
constexpr std::array<KeyName, 14> kKeys{{
    {"DLTITLEINK", Key::TitleInk},
    {"DLTITLEPAPER", Key::TitlePaper},
    {"DLPROMPTINK", Key::PromptInk},
    {"DLPROMPTPAPER", Key::PromptPaper},
    {"DLPROMPTTITLE", Key::PromptTitle},
    {"DLMSSGINK", Key::MessageInk},
    {"DLMSSGPAPER", Key::MessagePaper},
    {"DLMSSGTITLE", Key::MessageTitle},
    {"DLBEEP", Key::Beep},
    {"DLDIM", Key::Dim},
    {"DLDELAY", Key::Delay},
    {"K7RMOUSETYPE", Key::MouseType},
    {"K7RTHROTTLETYPE", Key::ThrottleType},
    {"K7RAUXIO", Key::AuxIO},
}};
// Limits the plain parser to the first part of kKeys. A new DL key has to go before the K7R keys,
// and this count has to grow with it.
constexpr std::size_t kDlKeyCount = 11;

// Compares the whole key exactly, so a blank before the "=" makes it unknown. Returns null when
// the key is not among the first count entries.
const KeyName* FindKey(std::string_view key, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (kKeys[i].name == key) return &kKeys[i];
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits as a number, or -1 when it does not fit even the widest field. A value that does
// not fit its field is ignored rather than wrapped.
long ToNumber(std::string_view digits) {
  long v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    // Testing after each digit also keeps v from overflowing on long input: 99999999999 is given
    // up at its fifth digit. Leading zeros do no harm.
    if (v > 32767) return -1;
  }
  return v;
}

void StoreNumber(ToolConfig& cfg, Key key, long v) {
  if (v < 0) return;
  // The delay is the one 16-bit field, so it is stored before the limit of 255 is applied to the
  // others.
  if (key == Key::Delay) {
    cfg.LedDelay = static_cast<std::int16_t>(v);
    return;
  }
  if (v > 255) return;
  auto b = static_cast<std::uint8_t>(v);
  switch (key) {
    case Key::TitleInk:
      cfg.TitleInk = b;
      break;
    case Key::TitlePaper:
      cfg.TitlePaper = b;
      break;
    case Key::PromptInk:
      cfg.PromptInk = b;
      break;
    case Key::PromptPaper:
      cfg.PromptPaper = b;
      break;
    case Key::PromptTitle:
      cfg.PromptTitleInk = b;
      break;
    case Key::MessageInk:
      cfg.MessageInk = b;
      break;
    case Key::MessagePaper:
      cfg.MessagePaper = b;
      break;
    case Key::MessageTitle:
      cfg.MessageTitleInk = b;
      break;
    case Key::Beep:
      cfg.Beep = b;
      break;
    case Key::Dim:
      cfg.Dim = b;
      break;
    default:
      break;
  }
}

template <typename Parser>
void ReadFile(ToolConfig& cfg, const std::string& dir, Parser parse) {
  cfg.SetDefaults();
  if (auto path = platform::FindDosPath(kConfigFileName, dir)) {
    platform::TextFileReader reader(*path);
    std::string line;
    while (reader.ReadLine(line)) parse(line);
    reader.Close();
  }
  // Has to follow the last line, because the derived inks depend on whatever the lines set. It
  // also runs when no file was found.
  cfg.ComputeDerived();
}

}  // namespace

void ToolConfig::SetDefaults() {
  // The assignment below resets the whole struct, so the delay is carried across it.
  const std::int16_t delay = LedDelay;
  *this = ToolConfig{};
  LedDelay = delay;
}

void ToolConfig::ComputeDerived() {
  TitleFrameInk = static_cast<std::uint8_t>(TitlePaper + 8);
  PromptFrameInk = static_cast<std::uint8_t>(PromptPaper + 8);
  MessageFrameInk = static_cast<std::uint8_t>(MessagePaper + 8);
  // Dim 0 leaves the prompt ink as it is. Otherwise 8 is taken off, 15 giving 7, and inks up to 8
  // become 0 rather than wrapping below zero.
  if (Dim == 0)
    DimInk = PromptInk;
  else
    DimInk = PromptInk > 8 ? static_cast<std::uint8_t>(PromptInk - 8) : 0;
}

std::uint8_t ParmID(const std::string& name) { return ParmIDOf(name); }

// The value is the run of digits right after "=", and what follows is ignored: "12AB" gives 12.
// "OFF" has no leading digit, so the line is dropped.
void ParseConfigLine(ToolConfig& cfg, const std::string& raw) {
  const std::string line = platform::TrimLeft(platform::UpperCase(raw));
  if (line.rfind("DL", 0) != 0) return;
  auto eq = line.find('=');
  if (eq == std::string::npos || eq == 0) return;
  std::string_view key(line.data(), eq);
  std::size_t end = eq + 1;
  while (end < line.size() && IsDigit(line[end])) ++end;
  std::string_view value(line.data() + eq + 1, end - eq - 1);
  const KeyName* k = FindKey(key, kDlKeyCount);
  if (!k || value.empty()) return;
  StoreNumber(cfg, k->key, ToNumber(value));
}

void ParseStickConfigLine(ToolConfig& cfg, const std::string& raw) {
  const std::string line = platform::TrimRight(platform::TrimLeft(platform::UpperCase(raw)));
  if (line.rfind("K7R", 0) != 0 && line.rfind("DL", 0) != 0) return;
  auto eq = line.find('=');
  if (eq == std::string::npos || eq == 0) return;
  std::string key = platform::TrimLeft(std::string_view(line.data(), eq));
  std::size_t end = eq + 1;
  // A single letter makes the whole value a name. For a numeric key that stores 0, so "DLBEEP=OFF"
  // turns the beep off and "DLTITLEINK=12AB" gives 0, unlike in the plain parser.
  bool hasLetter = false;
  while (end < line.size()) {
    char c = line[end];
    if (c >= 'A' && c <= 'Z')
      hasLetter = true;
    else if (!IsDigit(c))
      break;
    ++end;
  }
  const std::string value = line.substr(eq + 1, end - eq - 1);
  // Pure digits get number 0, which matches no range below, so "K7RMOUSETYPE=3" changes nothing.
  const std::uint8_t nameNumber = hasLetter ? ParmID(value) : 0;
  const KeyName* k = FindKey(key, kKeys.size());
  if (!k || value.empty()) return;
  const long numeric = hasLetter ? 0 : ToNumber(value);
  switch (k->key) {
    case Key::MouseType:
      // A1 to B10 stand in slots 3 to 17 and give 1 to 15. C1 to C5, slots 22 to 26, give 1 to 5
      // again, the same as A1 to A5. C6 to C10, slots 27 to 31, go on with 16 to 20.
      if (nameNumber >= 3 && nameNumber <= 17)
        cfg.MouseType = static_cast<std::uint8_t>(nameNumber - 2);
      else if (nameNumber >= 22 && nameNumber <= 26)
        cfg.MouseType = static_cast<std::uint8_t>(nameNumber - 21);
      else if (nameNumber >= 27 && nameNumber <= 31)
        cfg.MouseType = static_cast<std::uint8_t>(nameNumber - 11);
      break;
    case Key::ThrottleType:
      // HBX in slot 18 gives 1, ZRK in slot 19 gives 2.
      if (nameNumber == 18 || nameNumber == 19)
        cfg.ThrottleType = static_cast<std::uint8_t>(nameNumber - 17);
      break;
    case Key::AuxIO:
      // Slot 2 is TRUE. No other value clears the flag, so a later FALSE has no effect.
      if (nameNumber == 2) cfg.AuxIO = true;
      break;
    default:
      StoreNumber(cfg, k->key, numeric);
      break;
  }
}

void ReadConfig(ToolConfig& cfg, const std::string& dir) {
  ReadFile(cfg, dir, [&](const std::string& line) { ParseConfigLine(cfg, line); });
}

void ReadStickConfig(ToolConfig& cfg, bool& hbxThrottle, const std::string& dir) {
  ReadFile(cfg, dir, [&](const std::string& line) {
    ParseStickConfigLine(cfg, line);
    // Tested after each line, since a later line may change the type again. The flag is never
    // cleared here, so the caller must set its starting value.
    if (cfg.ThrottleType == 1) hbxThrottle = true;
  });
}

}  // namespace config
