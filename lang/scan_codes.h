#pragma once
// The key names both programming languages share, with their scan codes: keyboard scan code
// set 2 make codes, the second byte alone for extended keys. F7 is the one key whose code
// differs between the controllers (the throttle takes its make code 0x83 whole, the stick wants
// 0x2F), so the caller gives it.
#include <array>
#include <cstdint>
#include <string_view>

namespace lang {

struct KeyName {
  std::string_view name;
  std::uint8_t code;
};

inline constexpr std::size_t kKeyNameCount = 101;

// In the languages' search order: where a name stands twice, the first entry is the one meant.
constexpr std::array<KeyName, kKeyNameCount> KeyNameTableWithF7(std::uint8_t f7Code) {
  return {{
      {"`", 0x0E},     {"1", 0x16},      {"2", 0x1E},     {"3", 0x26},     {"4", 0x25},
      {"5", 0x2E},     {"6", 0x36},      {"7", 0x3D},     {"8", 0x3E},     {"9", 0x46},
      {"0", 0x45},     {"-", 0x4E},      {"=", 0x55},     {"BSP", 0x66},   {"TAB", 0x0D},
      {"Q", 0x15},     {"W", 0x1D},      {"E", 0x24},     {"R", 0x2D},     {"T", 0x2C},
      {"Y", 0x35},     {"U", 0x3C},      {"I", 0x43},     {"O", 0x44},     {"P", 0x4D},
      {"[", 0x54},     {"]", 0x5B},      {"A", 0x1C},     {"S", 0x1B},     {"D", 0x23},
      {"F", 0x2B},     {"G", 0x34},      {"H", 0x33},     {"J", 0x3B},     {"K", 0x42},
      {"L", 0x4B},     {";", 0x4C},      {"'", 0x52},     {"ENT", 0x5A},   {"LSFT", 0x12},
      {"Z", 0x1A},     {"X", 0x22},      {"C", 0x21},     {"V", 0x2A},     {"B", 0x32},
      {"N", 0x31},     {"M", 0x3A},      {",", 0x41},     {".", 0x49},     {"/", 0x4A},
      {"RSFT", 0x59},  {"LCTL", 0x14},   {"LALT", 0x11},  {"SPC", 0x29},   {"RALT", 0x11},
      {"RCTL", 0x14},  {"INS", 0x70},    {"DEL", 0x71},   {"LAROW", 0x6B}, {"HOME", 0x6C},
      {"END", 0x69},   {"UAROW", 0x75},  {"DAROW", 0x72}, {"PGUP", 0x7D},  {"PGDN", 0x7A},
      {"RAROW", 0x74}, {"NUML", 0x77},   {"KP7", 0x6C},   {"KP4", 0x6B},   {"KP1", 0x69},
      {"KP/", 0x4A},   {"KP8", 0x75},    {"KP5", 0x73},   {"KP2", 0x72},   {"KP0", 0x70},
      {"KP*", 0x7C},   {"KP9", 0x7D},    {"KP6", 0x74},   {"KP3", 0x7A},   {"KP.", 0x71},
      {"KP-", 0x7B},   {"KP+", 0x79},    {"KPENT", 0x5A}, {"ESC", 0x76},   {"F1", 0x05},
      {"F2", 0x06},    {"F3", 0x04},     {"F4", 0x0C},    {"F5", 0x03},    {"F6", 0x0B},
      {"F7", f7Code},  {"F8", 0x0A},     {"F9", 0x01},    {"F10", 0x09},   {"F11", 0x78},
      {"F12", 0x07},   {"SCRLCK", 0x7E}, {"SCRLK", 0x7E}, {"\\", 0x5D},    {"/N", 0x00},
      {"CAPS", 0x58},
  }};
}

// Position i of kShiftedChars is what SHIFT gives on the key whose plain character is
// position i of kUnshiftedChars.
inline constexpr std::string_view kShiftedChars =
    "~!@#$%^&*()_+QWERTYUIOPASDFGHJKLZXCVBNM{}:\"<>?|";
inline constexpr std::string_view kUnshiftedChars =
    "`1234567890-=qwertyuiopasdfghjklzxcvbnm[];',./\\";
static_assert(kShiftedChars.size() == 47 && kUnshiftedChars.size() == 47);

}  // namespace lang
