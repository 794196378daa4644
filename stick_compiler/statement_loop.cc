/*
 * Works through a source one statement at a time. FetchNext looks at the current token's ID and
 * hands buttons and analog controls to their own classes, while RATE, USE, SWAPTG and MDEF are
 * dealt with here by changing the shared context or loading macros. The directives return no error
 * code: they report the error, and the loop asks the context after each statement whether to stop.
 */
#include "stick_compiler/statement_loop.h"

#include <algorithm>

#include "stick_compiler/keywords.h"

namespace stick_compiler {

void StatementLoop::FetchNext() {
  ctx_.reporter.ClearErrorFlag();
  // A statement may end having read the first word of the next one (see First).
  bool inHand = false;
  for (;;) {
    if (!inHand) lexer_.GetNextToken();
    inHand = false;
    // Taken before the handler reads on, perhaps to later lines.
    const long line = onStatement ? lexer_.LineCount() : 0;
    switch (lexer_.Current().TokenID) {
      case kw::kRATE:
        DoRate();
        break;
      case kw::kUSE:
        DoUse();
        break;
      case kw::kBTN:
        inHand = buttons_.DoButton();
        break;
      case kw::kSWAPTG:
        ctx_.ImageFlags |= image_flag::kSwapTg;
        break;
      case kw::kTHR:
        ctx_.throttle.ThrottleDigital = true;
        analog_.DoAnalog();
        break;
      case kw::kJSX:
      case kw::kJSY:
      case kw::kLBRK:
      case kw::kRBRK:
      case kw::kRDDR:
      case kw::kANT:
      case kw::kRNG:
        analog_.DoAnalog();
        break;
      case kw::kEOF:
        ctx_.EndOfSource = true;
        break;
      case kw::kMDEF:
        lexer_.GetNextToken();
        macros_.ReadMacroFile(lexer_.Current().TokenGroup.Str(), reader_.SourceName());
        break;
      default:
        ReportWithSuggestion("Device ID or Command Function Expected");
    }
    if (onStatement) onStatement(line, ctx_.EndOfSource);
    if (keySource_() || ctx_.EndOfSource || ctx_.Failed()) {
      // inHand ends with this call, so a word already read goes back to the lexer for the next
      // call to find.
      if (inHand) lexer_.PutTokenBack();
      return;
    }
  }
}

void StatementLoop::ReportWithSuggestion(const std::string& message) {
  const std::string nearest = lexer_.NearestKnownWord();
  if (nearest.empty() || !ctx_.reporter.Compiling()) {
    ctx_.Report(message);
    return;
  }
  lang::Location where = lexer_.Where();
  if (where.Known()) where.notes.push_back(lang::Note{where.at, "did you mean " + nearest + "?"});
  ctx_.reporter.ReportError(message, where);
}

void StatementLoop::DoRate() {
  lexer_.GetNextToken();
  if (!lexer_.Current().TokenIsNum) {
    ctx_.Report("Invalid Rate Parameter");
    return;
  }
  // The clamp keeps the result within a byte and above zero: 35 gives 3, 0 gives -4 and so 1, and
  // from 1290 on it is 254.
  ctx_.Rate = std::clamp((lexer_.Current().TokenNumVal - 20) / 5, 1, 254);
}

void StatementLoop::DoUse() {
  lexer_.GetNextToken();
  switch (lexer_.Current().TokenID) {
    case kw::kFCLK:
      ctx_.ImageFlags |= image_flag::kFclk;
      break;
    case kw::kXIO:
      ctx_.ImageFlags |= image_flag::kAuxIO;
      ctx_.config.AuxIO = false;
      break;
    case kw::kNOXIO:
      ctx_.config.AuxIO = false;
      break;
    case kw::kHBX:
      ctx_.ImageFlags |= image_flag::kHbx;
      ctx_.throttle.HbxThrottle = true;
      ctx_.config.ThrottleType = 1;
      break;
    case kw::kZRK:
      ctx_.throttle.ZrkThrottle = true;
      ctx_.ImageFlags |= image_flag::kZrk;
      ctx_.config.ThrottleType = 2;
      break;
    case kw::kNOTHR:
      ctx_.config.ThrottleType = 0;
      break;
    case kw::kNOMOUSE:
      ctx_.config.MouseType = 0;
      BuildMouseBlock(0);
      break;
    case kw::kMTYPE:
      ctx_.config.MouseType = 0;
      DoMouseType();
      break;
    default:
      ctx_.Report("Unrecognized USE Option");
  }
}

void StatementLoop::DoMouseType() {
  lexer_.GetNextToken();
  const Token& t = lexer_.Current();
  int driver = -1;
  if (t.TokenID >= kw::kA5 && t.TokenID <= kw::kA1) {
    // IDs fall as the names rise: A5 is 68 and gives 5, A1 is 72 and gives 1.
    driver = 73 - t.TokenID;
  } else if (t.TokenID == kw::kIsParm) {
    // B1 to B10 give drivers 6 to 15, C1 to C5 share 1 to 5 with A1 to A5, and C6 to C10 give 16
    // to 20. So B7, value 14, is driver 12.
    const int v = t.TokenNumVal;
    if (v >= 8 && v <= 17)
      driver = v - 2;  // B1 to B10
    else if (v >= 22 && v <= 26)
      driver = v - 21;  // C1 to C5
    else if (v >= 27 && v <= 31)
      driver = v - 11;  // C6 to C10
  } else if (t.TokenID == kw::kNOMOUSE) {
    driver = 0;
  } else if (t.TokenIsNum) {
    driver = t.TokenNumVal;
  }
  if (driver < 0) {
    ctx_.Report("Invalid Mouse Driver ID");
    return;
  }
  BuildMouseBlock(driver);
}

void StatementLoop::BuildMouseBlock(int driver) {
  blocks_.AddToEstimate(1);  // the block's length byte
  blocks_.Start(kMouseBlock);
  keys_.AddCommand(0x28);
  keys_.AddCommand(0x0F);
  // The remainder keeps the byte between 40 and 7F hex, so driver 70 is stored like driver 6, as
  // 46.
  keys_.AddCommand(static_cast<std::uint8_t>(0x40 + driver % 64));
  // If adding a command failed, the length is not stored; the loop then stops on the same check.
  if (!ctx_.Failed()) blocks_.StoreLength();
}

}  // namespace stick_compiler
