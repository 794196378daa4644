#pragma once
// The settings of one tool side, read from CV.CFG. Both tools share the file; the stick tool
// reads it twice, once per side, with two parsers that differ on some lines.
#include <cstdint>
#include <string>
#include <string_view>

namespace config {

struct Colour {
  std::uint8_t ink;
  std::uint8_t paper;
};

struct ToolConfig {
  std::uint8_t TitleInk = 0;
  std::uint8_t TitlePaper = 7;
  std::uint8_t PromptInk = 15;
  std::uint8_t PromptPaper = 1;
  std::uint8_t PromptTitleInk = 11;
  std::uint8_t MessageInk = 15;
  std::uint8_t MessagePaper = 4;
  std::uint8_t MessageTitleInk = 14;
  std::uint8_t Beep = 1;
  std::uint8_t Dim = 1;
  std::int16_t LedDelay = 0;
  // Stick side only.
  std::uint8_t MouseType = 0;
  std::uint8_t ThrottleType = 0;
  bool AuxIO = false;

  // Derived after the last line.
  std::uint8_t TitleFrameInk = 15;
  std::uint8_t PromptFrameInk = 9;
  std::uint8_t MessageFrameInk = 12;
  std::uint8_t DimInk = 7;

  // Colour roles.
  Colour Title() const { return {TitleInk, TitlePaper}; }
  Colour Prompt() const { return {PromptInk, PromptPaper}; }
  Colour PromptTitle() const { return {PromptTitleInk, PromptPaper}; }
  Colour Message() const { return {MessageInk, MessagePaper}; }
  Colour MessageTitle() const { return {MessageTitleInk, MessagePaper}; }
  Colour Dimmed() const { return {DimInk, PromptPaper}; }

  // Every default of the table (LedDelay is the side's start-up state and is left alone).
  void SetDefaults();
  void ComputeDerived();
};

// The value table's number for a name (upper case letters and digits), 0 when absent.
std::uint8_t ParmID(const std::string& name);

// The text ParmID searches: each name between two "/", its number the slot it stands in.
inline constexpr std::string_view kParmTable =
    "      /NONE/ /TRUE/ /A1/   /A2/   /A3/   /A4/   /A5/   /B1/   /B2/   /B3/   /B4/   /B5/  "
    " /B6/   /B7/   /B8/   /B9/   /B10/  /HBX/  /ZRK/  //     /FALSE//C1/   /C2/   /C3/   /C4/ "
    "  /C5/   /C6/   /C7/   /C8/   /C9/   /C10/  //     ";
static_assert(kParmTable.size() == 230);
constexpr std::string_view ParmTableText() { return kParmTable; }

// ParmID for any text, also at compile time: the position of "/" + name + "/", counted from 1,
// divided by the slot width.
constexpr std::uint8_t ParmIDOf(std::string_view name) {
  for (std::size_t at = kParmTable.find('/'); at != std::string_view::npos;
       at = kParmTable.find('/', at + 1)) {
    const std::size_t end = at + 1 + name.size();
    if (end < kParmTable.size() && kParmTable[end] == '/' &&
        kParmTable.substr(at + 1, name.size()) == name)
      return static_cast<std::uint8_t>((at + 1) / 7);
  }
  return 0;
}

// Plain parser: the eleven DL keys, decimal values only.
void ParseConfigLine(ToolConfig& cfg, const std::string& line);
// Extended parser: the DL keys and the three K7R keys, values that are numbers or names.
void ParseStickConfigLine(ToolConfig& cfg, const std::string& line);

// Defaults, then every line of CV.CFG found in `dir` without regard to case, then the derived
// fields. A file that cannot be read throws platform::RunError.
void ReadConfig(ToolConfig& cfg, const std::string& dir = ".");
// The same with the extended parser; sets hbxThrottle after any line that leaves
// ThrottleType at 1.
void ReadStickConfig(ToolConfig& cfg, bool& hbxThrottle, const std::string& dir = ".");

inline constexpr const char* kConfigFileName = "CV.CFG";

}  // namespace config
