#pragma once
// The values --link takes, as the help, the completion script and the parser show them. They
// must be constant for the option tables and the completion generator, so they are written
// here once more; a test holds them to link/'s backend table (ledlink::Backends()).
#include <array>
#include <string_view>

namespace app {

inline constexpr std::array<std::string_view, 5> kLinkValues{
    "sim", "evdev[:DEVICE]", "console[:TTY]", "serio[:serioN]", "hidraw[:/dev/hidrawN]"};

}  // namespace app
