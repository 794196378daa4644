#pragma once
// Text from files and the command line on its way to a terminal. A name or a source line may
// hold anything, and a terminal takes ESC, BEL and the C1 controls as commands (set the title,
// clear the screen, answer back), so every byte that is not plain text is shown as "\x1b"
// instead: the user sees what is in the file, and the terminal is never told to do anything.
#include <string>
#include <string_view>

namespace platform {

// `text` with control bytes (0x00-0x1F, 0x7F, the C1 range U+0080-U+009F) and bytes that are no
// part of a UTF-8 character shown as \xNN; "\n" and "\r" as themselves escaped. `keepTabs`: a
// tab stays a tab (a caret under a source line lines up only then).
std::string ShownText(std::string_view text, bool keepTabs = false);

// Blanks as wide as ShownText(text, true) shows `text`'s first `bytes` bytes, its tabs kept as
// tabs: what stands before a caret under a shown line.
std::string ShownPadding(std::string_view text, std::size_t bytes);

}  // namespace platform
