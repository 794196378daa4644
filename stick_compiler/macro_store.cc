#include "stick_compiler/macro_store.h"

namespace stick_compiler {
namespace {

std::string RunawayMessage(const std::string&) { return "Macro Expansion Does Not End"; }

}  // namespace

const lang::MacroRules kStickMacros{
    .slots = MacroStore::kSlots,
    .nameMax = MacroStore::kNameMax,
    .textMax = MacroStore::kTextMax,
    .extension = ".M7R",
    .brackets = lang::Brackets::Mark,
    .directorySeparators = "\\/",
    .cutFileName = true,
    .fileNotFound = "Macro Definition File Not Found",
    .textTooLong = "Macro Definition Exceed 80 Characters",
    .tableFull = "Macro Definition Table Full",
    .invalidNameBefore = "Macro Name '",
    .invalidNameAfter = "' Is Invalid",
    // A physical line that keeps expanding macros this often names a macro inside its own
    // text: no program without such a loop comes near it.
    .expansion = {.perLine = 100'000, .refusePast = true, .message = RunawayMessage},
};

MacroStore::MacroStore(const KeywordIndex& keywords, lang::ErrorReporter& reporter,
                       std::string baseDir)
    : lang::MacroStore(kStickMacros,
                       [&keywords](const std::string& upperName) {
                         std::uint8_t parm = 0;
                         return keywords.KeywordID(upperName, parm) != 0;
                       }),
      reporter_(reporter),
      baseDir_(std::move(baseDir)) {}

}  // namespace stick_compiler
