#pragma once
// The values --link takes, as the help, the completion script and the parser show them.
// TODO(link table): take these from the link backends' own table once it exists, so a new
// backend shows up here by itself.
#include <array>
#include <string_view>

namespace app {

inline constexpr std::array<std::string_view, 3> kLinkValues{"sim", "evdev[:DEVICE]",
                                                             "console[:TTY]"};

}  // namespace app
