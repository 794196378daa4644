#include "throttle_compiler/macro_store.h"

#include "platform/short_string.h"
#include "throttle_compiler/keyword_index.h"

namespace throttle_compiler {
namespace {

std::string RunawayMessage(const std::string& name) {
  return "Macro '" + platform::UpperCase(name) + "' Expands Without End";
}

}  // namespace

const lang::MacroRules kThrottleMacros{
    .slots = MacroStore::kLastSlot + 1,
    .nameMax = MacroStore::kNameMax,
    .textMax = MacroStore::kTextMax,
    .extension = ".MDF",
    .brackets = lang::Brackets::Keep,
    .directorySeparators = "\\/:",
    .cutFileName = false,
    .fileNotFound = "Macro Definition File Not Found",
    .textTooLong = "Macro Definition Exceed 80 Characters",
    .tableFull = "Macro Definition Table Full",
    .invalidNameBefore = "Macro Name '",
    .invalidNameAfter = "' Is Invalid",
    // A line of 255 characters cannot need anywhere near this many expansions unless some
    // macro's text leads back to itself.
    .expansion = {.perLine = 10'000, .refusePast = false, .message = RunawayMessage},
};

// Not only keywords: any name found anywhere in the keyword table text is reserved.
MacroStore::MacroStore()
    : lang::MacroStore(kThrottleMacros, [](const std::string& upperName) {
        return LookUpKeyword(upperName).inTable;
      }) {}

void ReadMacroFile(const std::string& name, const std::string& sourceName,
                   const std::string& baseDir, MacroStore& store, lang::ErrorReporter& reporter) {
  store.ReadMacroFile(name, sourceName, baseDir, reporter);
}

std::string SourceDirectory(const std::string& sourceName) {
  return lang::SourceDirectory(sourceName, kThrottleMacros.directorySeparators);
}

}  // namespace throttle_compiler
