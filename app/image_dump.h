#pragma once
// PROGRAM --dump IMAGE: an image file (what --compile --output and --sim-out write) printed as
// a program that compiles to it. The tool says how it reads its image; the driver reads the
// file and owns the exit statuses.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/tool_settings.h"

namespace app {

// The tool's own reading of `bytes`: writes what it could read to `out` and returns empty, or
// what is wrong with the image in plain words when the controller would not take it.
using ImageDumper = std::function<std::string(const std::vector<std::uint8_t>& bytes,
                                              const ToolSettings& settings, std::ostream& out)>;

// 0 when the image reads cleanly, 1 when it does not or the file cannot be read.
int DumpMain(const std::string& program, const ImageDumper& dump, const ToolSettings& settings,
             std::ostream& out, std::ostream& err);

// "A", "KP7", or "0x84" for a code no key name has; `f7Code` is the controller's F7.
std::string ScanCodeName(std::uint8_t code, std::uint8_t f7Code);
// "0x3A"
std::string HexByte(unsigned v);
// A key's word in a source: its name, a letter small (a capital is SHIFT with it); none for 0
// or a code no key has.
std::optional<std::string> KeyWord(std::uint8_t code, std::uint8_t f7Code);
// "SHF CTL ALT " for the bits 1, 2 and 4 of a modifier group, each with its blank.
std::string ModifierWords(int group);

}  // namespace app
