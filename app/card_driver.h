#pragma once
// PROGRAM --card FILE [--output CARD]: compiles FILE as --compile does (its summary or its
// error, the same exit statuses), then draws the card of the image it compiled to CARD, an SVG
// file, or an HTML page when CARD ends in ".html". Without --output the card is the source
// file's own name with ".svg" after it, in the current directory.
#include <functional>
#include <iosfwd>

#include "app/card.h"
#include "app/card_source.h"
#include "app/compile_driver.h"
#include "app/tool_settings.h"

namespace app {

struct CardTool {
  CardLanguage language;
  std::function<Card(const std::vector<std::uint8_t>& image, const std::string& sourceName,
                     const std::string& summary, const CardSource& source)>
      draw;
};

// The card tools of the two programs; `macros` are the language's macro rules.
CardTool StickCardTool(const lang::MacroRules* macros);
CardTool ThrottleCardTool(const lang::MacroRules* macros);

int CardMain(const CompileOnlyTool& tool, const CardTool& card, const ToolSettings& settings,
             std::ostream& out, std::ostream& err);

}  // namespace app
