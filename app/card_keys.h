#pragma once
// Keys as a reference card says them: "Space", "Shift+M", "Ctrl+Alt+Del", "Num 5".
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// `modifiers`: 1 Shift, 2 Ctrl, 4 Alt, added; `f7Code` is the controller's F7. A letter alone
// is written small, as a source writes it; with a modifier it is the capital on the key cap.
std::string CardKey(std::uint8_t code, int modifiers, std::uint8_t f7Code);

// "a, wait 10, b"
std::string JoinedWords(const std::vector<std::string>& words, const char* between = ", ");

}  // namespace app
