#pragma once
// What a card takes from the source besides the image: for each statement the compiler
// reported, its words as written, the REM comment right above it, and the macros its words
// name with what they stand for. The image says what a control sends; this says where it was
// written and in whose words.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lang/line_prep.h"
#include "lang/macro_store.h"
#include "lang/statement_record.h"

namespace app {

struct CardStatement {
  long line = 0;
  std::string keyword;             // upper-cased: "BTN", "JSX", "RATE"
  std::vector<std::string> words;  // the words after it, as written, up to the next statement
  std::string caption;
  std::vector<std::string> macros;  // "NAME = text", a macro the text names following its user
};

struct CardLanguage {
  lang::Brackets brackets;
  std::set<std::string> statementWords;  // upper-cased keywords a statement starts with
  const lang::MacroRules* macros = nullptr;
};

class CardSource {
 public:
  // `sourceName` is the DOS name the compile was given, `records` what it reported. A source
  // that cannot be read again gives a card without captions and macros.
  CardSource(const CardLanguage& language, const std::string& sourceName,
             const std::vector<lang::StatementRecord>& records);

  const std::vector<CardStatement>& Statements() const { return statements_; }
  // The last statement whose control word `control` gives the control's name, or nullptr.
  const CardStatement* Last(const std::function<bool(const CardStatement&)>& match) const;

 private:
  std::vector<CardStatement> statements_;
};

}  // namespace app
