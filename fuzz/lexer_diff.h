#pragma once
// What both lexer fuzz targets do with a carved input: read the source with the lexer and with
// its plain reference token by token, tokens put back now and then as the statement compilers
// do, and require every field, the resolved place with its macro notes, the reporters' texts
// and the line counts to agree.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "lang/diagnostics.h"

namespace fuzz {

// An empty word (a blank right after a macro text that the cut at 255 characters or an empty
// text left there) is placed where its blank stood, which the two readers attribute to the text
// or to what encloses it; its kind and text are compared, its place is not.
template <class Token>
std::string DescribeToken(const Token& t, const lang::Location& where) {
  if (t.TokenGroup.Str().empty())
    return "[] id " + std::to_string(t.TokenID) + " char " + std::to_string(t.TokenIsChar) +
           " isnum " + std::to_string(t.TokenIsNum) + " line " + std::to_string(t.Pos.line);
  std::string s = "[" + t.TokenGroup.Str() + "] id " + std::to_string(t.TokenID) + " num " +
                  std::to_string(t.TokenNumVal) + " code " + std::to_string(t.TokenCharCode) +
                  " char " + std::to_string(t.TokenIsChar) + " isnum " +
                  std::to_string(t.TokenIsNum) + " shf " + std::to_string(t.TokenShift) + " ctl " +
                  std::to_string(t.TokenCtl) + " alt " + std::to_string(t.TokenAlt) + " pos " +
                  std::to_string(t.Pos.line) + "/" + std::to_string(t.Pos.offset) + "/" +
                  std::to_string(t.Pos.expansion) + " at " + std::to_string(where.at.line) + ":" +
                  std::to_string(where.at.column);
  if constexpr (requires { t.TokenIsRaw; }) s += " raw " + std::to_string(t.TokenIsRaw);
  for (const auto& n : where.notes)
    s += " | " + n.text + " " + std::to_string(n.place.line) + ":" + std::to_string(n.place.column);
  return s;
}

// How an input asks to be read: its last byte chooses whether a key is waiting and how often a
// token is put back.
struct LexerDiffChoice {
  bool keyWaiting;
  unsigned putBackEvery;
};
inline LexerDiffChoice ChoiceOf(std::string_view bytes) {
  const unsigned c = bytes.empty() ? 0 : static_cast<unsigned char>(bytes.back());
  return {c % 7 == 0, 2 + c % 5};
}

// `Reading` holds a lexer and its reporter; `endKeyword` is the language's EOF keyword.
template <class Reading>
void CompareReadings(Reading& fast, Reading& plain, const LexerDiffChoice& choice, int endKeyword) {
  const lang::Location noPlace;
  // A macro naming itself makes a chain of notes as long as the tokens read on its line: places
  // are compared for the first tokens, so an input costs at most a few million notes.
  for (unsigned n = 0; n < 4000; ++n) {
    const bool placed = n < 500;
    if (n % choice.putBackEvery == 1) {
      fast.lexer.PutTokenBack();
      plain.lexer.PutTokenBack();
    }
    fast.lexer.GetNextToken();
    plain.lexer.GetNextToken();
    const std::string a =
        DescribeToken(fast.lexer.Current(), placed ? fast.lexer.Where() : noPlace);
    const std::string b =
        DescribeToken(plain.lexer.Current(), placed ? plain.lexer.Where() : noPlace);
    FUZZ_CHECK(a == b, "token " + std::to_string(n) + ":\n  own   " + a + "\n  plain " + b);
    FUZZ_CHECK(fast.reporter.Text() == plain.reporter.Text(),
               "reports: " + fast.reporter.Text() + " / " + plain.reporter.Text());
    FUZZ_CHECK(fast.lexer.LineCount() == plain.lexer.LineCount(), "line counts");
    // The end of the file, not a word EOF written in it.
    if (fast.lexer.Current().TokenID == endKeyword && fast.lexer.Current().Pos.offset < 0) break;
  }
}

}  // namespace fuzz
