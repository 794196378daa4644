/*
 * Turns the tokens of a throttle source into item rows and run settings, one statement at a time.
 * CompileStatements reads a keyword and hands over to that statement's method, which takes its own
 * tokens from the same lexer, so a token read too far must be put back for the next reader. Button
 * and throttle statements point the tables at a row, set the item index to -1 and let the key
 * sequence compiler append from there. Errors raise a flag that the loop tests after the
 * statement. GAME must come before THR and BTN MT, which refuse game type 0.
 */
#include "throttle_compiler/statements.h"

#include <algorithm>

#include "throttle_compiler/keywords.h"

namespace throttle_compiler {
namespace {

constexpr int kStepCountMax = 255;
constexpr int kRateMax = 254;

// HM is no direction: it gets a header item of its own in ButtonStatement.
bool IsHatDirection(int c) { return c >= kw::kHU && c <= kw::kHL; }
bool IsRocker(int c) { return c == kw::kLB || c == kw::kMB || c == kw::kUB; }
bool IsControl(int c) { return c >= kw::kHM && c <= kw::kMT; }

// Button numbers as the throttle's case prints them.
int ControlOfNumber(int n) {
  switch (n) {
    case 1:
      return kw::kW1;
    case 2:
      return kw::kW2;
    case 3:
      return kw::kW3;
    case 4:
      return kw::kW4;
    case 5:
      return kw::kW5;
    case 6:
      return kw::kW6;
    default:
      // The end-of-source id lies outside the controls, so BTN 0 and BTN 7 end in the invalid
      // button report.
      return kw::kEOF;
  }
}

// An alias shares the row of its control, which is how RKR SD followed by BTN UB is caught as a
// second definition.
int ControlOfAlias(int id) {
  switch (id) {
    case kw::kREV:
      return kw::kLB;
    case kw::kBRK:
      return kw::kMB;
    case kw::kSD:
      return kw::kUB;
    case kw::kSU:
      return kw::kTG;
    default:
      return id;
  }
}

}  // namespace

// Inline: most of a long program can be GAME statements, a macro text each. The lexer and the
// run state come in registers: every token stored could, as far as the compiler knows, have
// changed the members that point to them.
[[gnu::always_inline]] inline void StatementCompiler::GameStatement(ThrottleLexer& lexer,
                                                                    RunState& run) {
  // A bad type does not stop the statement: the rate is still read and may bring a report of its
  // own.
  const ThrottleTokenFacts& type = lexer.NextFactsHere();
  if (!type.TokenIsNum || type.TokenNumVal < 0 || type.TokenNumVal > 2) {
    run.GameType = 0;
    Report("Invalid Game Type");
  } else {
    run.GameType = type.TokenNumVal;
  }
  const ThrottleTokenFacts& rate = lexer.NextFactsHere();
  if (!rate.TokenIsNum) {
    Report("Invalid Rate Parameter");
    return;
  }
  // Numbers stop at 32767, so the product always fits; large rates clamp like any above 189.
  const int steps = ((rate.TokenNumVal - 20) * 3) / 2;
  // A rate of 100 gives 120 steps, 20 gives 0, 19 gives -1 and becomes 1, and 190 gives 255, cut
  // to 254.
  run.Rate = steps < 0 ? 1 : std::min(steps, kRateMax);
}

void StatementCompiler::CompileStatements() {
  ThrottleLexer& lexer = lexer_;
  RunState& run = run_;
  run.EndOfSource = false;
  reporter_.ClearErrorFlag();
  const bool listening = static_cast<bool>(onStatement);
  // The EOF statement alone ends the source: held here, it is no load after every statement.
  bool end = false;
  do {
    const int keyword = lexer.NextFactsHere().TokenID;
    // The line the keyword stood on matters only to whoever is told of each statement.
    const long line = listening ? lexer.LineCount() : 0;
    if (keyword == kw::kGAME) [[likely]] {
      GameStatement(lexer, run);
    } else {
      switch (keyword) {
        case kw::kBTN:
        case kw::kRKR:
          ButtonStatement();
          break;
        case kw::kTHR:
          ThrStatement();
          break;
        case kw::kEOF:
          run.EndOfSource = end = true;
          break;
        case kw::kMDEF:
          MdefStatement();
          break;
        default:
          ReportAboutWord("GAME, MDEF, RKR, BTN, or THR Expected");
          break;
      }
    }
    // Comes before the stop tests, so the listener also hears of the statement that failed or
    // after which a key ended the loop.
    if (listening) onStatement(line, end);
  } while (!keys_() && !end && !reporter_.ErrorFlag());
}

void StatementCompiler::Report(const char* message) { reporter_.ReportError(message); }
void StatementCompiler::ReportAboutWord(const char* message) { lexer_.ReportAboutWord(message); }

void StatementCompiler::EndControlRow() {
  if (tables_.CurrentItem < 0) return;
  // Replaces the flag the item got while it was read, since nothing follows it in the row now.
  tables_.Current(tables_.CurrentItem).ItemFlag = kFlagLast;
}

void StatementCompiler::MdefStatement() {
  lexer_.GetNextToken();
  ReadMacroFile(lexer_.Current().TokenGroup.Str(), lexer_.SourceName(), baseDir_, macros_,
                reporter_);
}

void StatementCompiler::ButtonStatement() {
  lexer_.GetNextToken();
  int control = lexer_.Current().TokenID;
  // Id 0 means the word is no keyword, which leaves a button number as the one valid reading.
  if (control == 0) {
    control =
        lexer_.Current().TokenIsNum ? ControlOfNumber(lexer_.Current().TokenNumVal) : kw::kEOF;
  }
  control = ControlOfAlias(control);

  tables_.CurrentRow = control;
  tables_.CurrentItem = -1;
  // A second definition would write over the first and keep its longer tail.
  if (IsControl(control) && tables_.RowWritten(control)) {
    Report("Control Is Already Defined");
    return;
  }

  lexer_.GetNextToken();
  if (lexer_.Current().Is(kw::kAuto)) {
    if (!IsRocker(control)) {
      Report("/A Only Works With UB, LB, and MB");
    } else if (control == kw::kUB) {
      run_.UbWithA = true;
    } else {
      run_.LbMbWithA = true;
    }
  } else {
    // The word was the first of the definition, and the readers below expect to fetch it
    // themselves.
    lexer_.PutTokenBack();
    if (control == kw::kUB) run_.UbWithoutA = true;
    if (control == kw::kLB || control == kw::kMB) run_.LbMbWithoutA = true;
  }

  if (control == kw::kHM) {
    run_.HatUsed = true;
    seq_.AddHeaderItem(6);
    seq_.ReadPressRelease();
  } else if (control == kw::kUP || control == kw::kDN) {
    UpDownDefinition();
  } else if (IsHatDirection(control)) {
    run_.HatUsed = true;
    GeneralDefinition();
  } else if (control == kw::kMT) {
    if (run_.GameType == 0) {
      Report("BTN MT Codes Cannot Be Used for Game Type 0");
    } else {
      seq_.ReadPressRelease();
    }
  } else if (IsControl(control)) {
    GeneralDefinition();
  } else {
    Report("Invalid Button ID");
  }
  // After an error the row may be partial, so it is left without its end mark.
  if (!reporter_.ErrorFlag()) EndControlRow();
}

// Reads either one part or the three parts /U, /M and /D in that fixed order behind header item 2.
// Each part may itself be a toggle. The part reader has to leave the word that ended it unread,
// because the next marker is fetched here.
void StatementCompiler::GeneralDefinition() {
  seq_.AddToEstimate(-1);
  lexer_.GetNextToken();
  if (!lexer_.Current().Is(kw::kUp)) {
    lexer_.PutTokenBack();
    DefinitionPart();
    return;
  }
  seq_.AddHeaderItem(2);
  DefinitionPart();
  lexer_.GetNextToken();
  if (!lexer_.Current().Is(kw::kMiddle)) {
    Report("Missing /M Strings");
    return;
  }
  DefinitionPart();
  lexer_.GetNextToken();
  if (!lexer_.Current().Is(kw::kDown)) {
    Report("Missing /D Strings");
    return;
  }
  DefinitionPart();
}

void StatementCompiler::DefinitionPart() {
  lexer_.GetNextToken();
  if (!lexer_.Current().Is(kw::kToggle)) {
    lexer_.PutTokenBack();
    seq_.ReadPressRelease();
    return;
  }
  // Header item 3 announces two press and release strings, each opened by its own /T.
  seq_.AddHeaderItem(3);
  seq_.ReadPressRelease();
  lexer_.GetNextToken();
  if (lexer_.Current().Is(kw::kToggle)) {
    seq_.ReadPressRelease();
  } else {
    Report("Second PR Strings in Toggle Definition are Missing");
  }
}

void StatementCompiler::UpDownDefinition() {
  seq_.AddToEstimate(-1);
  seq_.ReadPressRelease();
  ItemRow& row = tables_.Row(tables_.CurrentRow);
  // A key flag on the first item means the press string goes on after it, as in "a b" or "/N a",
  // so nothing is inserted.
  if (row[0].ItemFlag == kFlagKey) return;
  // A single press key gets /N in front of it.
  if (!seq_.RoomForItems(1)) return;
  // Moves from the last item down, so that no item is overwritten before it has been copied.
  for (int i = tables_.CurrentItem; i >= 0; --i)
    row[static_cast<std::size_t>(i + 1)] = row[static_cast<std::size_t>(i)];
  row[0] = Item{kFlagKey, kSlashNValue, kLiteralGroup};
  seq_.AddToEstimate(1);
  ++tables_.CurrentItem;
}

bool StatementCompiler::ReadStepCount(const char* notNumber, const char* tooLarge, int& count) {
  lexer_.GetNextToken();
  if (!lexer_.Current().TokenIsNum) {
    Report(notNumber);
    return false;
  }
  // The count is stored in one byte: 256 would go into the row as 0 while the run state kept 256.
  if (lexer_.Current().TokenNumVal > kStepCountMax) {
    Report(tooLarge);
    return false;
  }
  count = lexer_.Current().TokenNumVal;
  seq_.AddHeaderItem(static_cast<std::uint8_t>(count));
  return true;
}

void StatementCompiler::ThrStatement() {
  tables_.CurrentRow = kw::kTHR;
  tables_.CurrentItem = -1;
  if (run_.GameType == 0) {
    Report("Throttle Declared For Game Type 0");
    return;
  }
  if (tables_.RowWritten(kw::kTHR)) {
    Report("THR Is Already Defined");
    return;
  }
  seq_.AddHeaderItem(run_.GameType == 1 ? 4 : 5);
  if (!ReadStepCount("Invalid Throttle Step Count", "Throttle Step Count Above 255",
                     run_.ThrottleStepCount))
    return;
  if (!ReadStepCount("Invalid AB Step Count", "AB Step Count Above 255", run_.AbStepCount)) return;
  seq_.ReadPressRelease();

  // The index of the last item, not a count. Type 1 has a header, two counts and six keys, at 0 to
  // 8; type 2 has a key for each step, so counts of 3 and 2 end at 7.
  const int wanted = run_.GameType == 1 ? 8 : run_.ThrottleStepCount + run_.AbStepCount + 2;
  if (tables_.CurrentItem != wanted) {
    Report("Error In Throttle Control Characters");
    return;
  }
  // The key reader left press and release flags behind; a throttle row holds plain bytes, so each
  // item gets the same flag.
  for (int i = 0; i <= tables_.CurrentItem; ++i) tables_.Current(i).ItemFlag = kFlagLast;
}

}  // namespace throttle_compiler
