/*
 * Loads a macro definition file from the directory of the source that names it, passing its
 * normalised lines one by one to the store.
 */
#include "lang/line_prep.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"
#include "throttle_compiler/macro_store.h"

namespace throttle {

using platform::TrimLeft;
using platform::TrimRight;
using platform::UpperCase;

std::string SourceDirectory(const std::string& sourceName) {
  // The last separator of the three counts, so "C:MAIN.ADV" gives "C:".
  const auto sep = sourceName.find_last_of("\\/:");
  if (sep == std::string::npos) return "";
  return sourceName.substr(0, sep + 1);
}

void ReadMacroFile(const std::string& name, const std::string& sourceName,
                   const std::string& baseDir, MacroStore& store,
                   lang::ErrorReporter& reporter) {
  if (reporter.ErrorFlag) return;
  std::string base = TrimLeft(TrimRight(UpperCase(name)));
  const std::string dir = SourceDirectory(sourceName);
  // The directory goes in front before the extension is added: "keys" named in "games/main.adv"
  // becomes "GAMES/KEYS.MDF".
  if (!dir.empty()) base = TrimLeft(TrimRight(UpperCase(dir))) + base;
  const std::string dosName = base + ".MDF";

  // A file that is not found is reported, not thrown, and leaves the store unchanged.
  const auto path = platform::FindDosPath(dosName, baseDir);
  if (!path) {
    reporter.ReportError("Macro Definition File Not Found");
    return;
  }
  platform::TextFileReader file(*path);
  std::string line;
  while (!reporter.ErrorFlag && file.ReadLine(line))
    store.DefineMacro(lang::NormaliseLine(line, lang::Brackets::Keep), reporter);
  file.Close();
}

}  // namespace throttle
