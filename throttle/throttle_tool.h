#pragma once
// svqload: the throttle tool.
#include <ostream>

#include "app/compile_driver.h"
#include "app/tool_settings.h"

namespace throttle {

int Main(int argc, char** argv);

// svqload --compile FILE [--memory 128|256] [--output OUT]: the exit status.
// `image`, when given, receives what compiled.
int CompileOnlyMain(const app::ToolSettings& settings, std::ostream& out, std::ostream& err,
                    std::optional<app::CompiledImage>* image = nullptr);

}  // namespace throttle
