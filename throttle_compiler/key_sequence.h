#pragma once
// Press and release strings: reads them from the token stream into the row being defined,
// storing every new key in its modifier group's code list.
#include <cstdint>

#include "lang/diagnostics.h"
#include "formats/throttle_layout.h"
#include "throttle_compiler/compile_tables.h"
#include "throttle_compiler/lexer.h"

namespace throttle_compiler {

class KeySequenceCompiler {
 public:
  KeySequenceCompiler(ThrottleLexer& lexer, ThrottleTables& tables, lang::ErrorReporter& reporter,
                      const formats::ThrottleSize& size)
      : lexer_(lexer), tables_(tables), reporter_(reporter), size_(size) {}

  void AddToEstimate(int n);
  void AddHeaderItem(std::uint8_t value);
  // Appends the current token, a key or the /N command.
  void AddKeyItem();
  // [ /P ] key { key } [ /R key { key } ]; the token after the string is put back.
  void ReadPressRelease();

  // Reports and returns false when the row being defined has no item left.
  bool RoomForItems(int n);

 private:
  // Out of the way of the keys: the message's string is built only when one is reported.
  [[gnu::cold, gnu::noinline]] void Report(const char* message);
  [[gnu::cold, gnu::noinline]] void ReportAboutWord(const char* message);

  ThrottleLexer& lexer_;
  ThrottleTables& tables_;
  lang::ErrorReporter& reporter_;
  const formats::ThrottleSize& size_;
};

inline constexpr const char* kRowFullText = "More Than 129 Items in One Definition";

}  // namespace throttle_compiler
