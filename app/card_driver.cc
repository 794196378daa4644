/*
 * Runs a compile-only pass and turns its result into a reference card on disk. CardMain wraps the
 * tool's compile step to collect statement records, builds a CardSource from them and the source
 * name, and passes that with the image to the CardTool's draw function. A compile that fails
 * returns its status before anything is drawn or written.
 */
#include "app/card_driver.h"

#include <ostream>

#include "app/card_tools.h"
#include "platform/output_file.h"
#include "platform/dos_names.h"
#include "platform/error_text.h"
#include "platform/run_error.h"
#include "platform/short_string.h"

namespace app {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test comes first because the subtraction would wrap for a shorter string. Case is
  // ignored, so CARD.HTML also selects HTML.
  return s.size() >= tail.size() &&
         platform::UpperCase(s.substr(s.size() - tail.size())) == platform::UpperCase(tail);
}

// The source's own name as the disk spells it, without its directory.
std::string DefaultCardName(const std::string& sourceName) {
  std::string name = platform::FindDosPath(sourceName).value_or(sourceName);
  // Both separators count: src/JET1.K7R gives JET1.K7R.svg, keeping the source's extension.
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return name + ".svg";
}

}  // namespace

CardTool StickCardTool(const lang::MacroRules* macros) {
  return {{lang::Brackets::Mark, StickStatementWords(), macros}, StickCard};
}

CardTool ThrottleCardTool(const lang::MacroRules* macros) {
  return {{lang::Brackets::Keep, ThrottleStatementWords(), macros}, ThrottleCard};
}

int CardMain(const CompileOnlyTool& tool, const CardTool& card, const ToolSettings& settings,
             std::ostream& out, std::ostream& err) {
  std::string sourceName;
  std::vector<lang::StatementRecord> records;
  CompileOnlyTool listening = tool;
  // The lambda fills locals by reference, so it is valid only during this call. It calls the
  // original tool's compile, since calling its own would recurse.
  listening.compile = [&](const std::string& source, lang::ErrorReporter& reporter,
                          const lang::StatementObserver& onStatement) {
    sourceName = source;
    return tool.compile(source, reporter, [&](const lang::StatementRecord& r) {
      records.push_back(r);
      // An empty std::function throws when called, hence the test.
      if (onStatement) onStatement(r);
    });
  };
  // --output names the card here, not the image.
  ToolSettings compileOnly = settings;
  compileOnly.compile.output.reset();
  std::optional<CompiledImage> image;
  const int status = CompileOnlyMain(listening, compileOnly, out, err, &image);
  if (status != 0 || !image) return status;

  const CardSource source(card.language, sourceName, records);
  const Card drawn = card.draw(image->bytes, sourceName, image->summary, source);
  const std::string path = settings.compile.output.value_or(DefaultCardName(sourceName));
  const std::string text =
      EndsWith(path, ".html") || EndsWith(path, ".htm") ? CardHtml(drawn) : CardSvg(drawn);
  const char* program = tool.tool == platform::Tool::Stick ? "k7rload" : "svqload";
  try {
    platform::WriteOutputFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } catch (const platform::RunError& e) {
    err << program << ": " << path << ": " << platform::IoErrorText(e.Code(), tool.tool) << '\n';
    return e.Code();
  }
  out << "card " << path << '\n';
  return 0;
}

}  // namespace app
