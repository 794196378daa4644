/*
 * Checks that ShownText escapes what a terminal could take as a command, and that ShownPadding
 * keeps a caret aligned with the escaped line.
 */
#include "platform/shown_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ShownText, OnlyWhatATerminalPrintsAsItselfPasses) {
  // Literals are split after \x9b because a hex escape would swallow the digit 2 that follows. The
  // NUL case gives its length, 7, as the string would otherwise end at the NUL.
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"BTN S1 a b", "BTN S1 a b"},
      {"BTN S1 \x1b]2;PWNED\x07", "BTN S1 \\x1b]2;PWNED\\x07"},
      {"\x1b[2J", "\\x1b[2J"},
      {"DEL\x7f", "DEL\\x7f"},
      {"A\nB\rC", "A\\nB\\rC"},
      {"tab\there", "tab\\x09here"},
      {"caf\xc3\xa9 \xe2\x94\x80", "caf\xc3\xa9 \xe2\x94\x80"},  // UTF-8 letters and frames
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},  // C1 CSI spelt in UTF-8
      {"raw\x9b"
       "2J",
       "raw\\x9b2J"},  // and as a byte alone
      {"cp437 \xb3\xc4", "cp437 \\xb3\\xc4"},
      {"cut \xe2\x94", "cut \\xe2\\x94"},
      {std::string("nul\0end", 7), "nul\\x00end"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
  EXPECT_EQ(ShownText("tab\there", true), "tab\there");
}

TEST(ShownText, ThePaddingBeforeACaretIsAsWideAsTheShownText) {
  const std::string line = "\tBTN \x1b x \xc3\xa9 WORD";
  const std::size_t at = line.find("WORD");
  // After the tab come "BTN " (4), ESC shown as \x1b (4), " x " (3), and the two-byte letter as
  // one column plus a space (2): 13 blanks.
  EXPECT_EQ(ShownPadding(line, at), "\t" + std::string(4 + 4 + 3 + 2, ' '));
  const std::string shown = ShownText(line, true);
  EXPECT_EQ(shown.substr(shown.size() - 4), "WORD");
}

}  // namespace
}  // namespace platform
