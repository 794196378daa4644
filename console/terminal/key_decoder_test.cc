/*
 * Feeds byte strings to TerminalKeyDecoder and compares the DOS codes that come out. Most cases
 * sit in one table run through Decode, which feeds the bytes, settles the decoder and empties its
 * queue. No clock is involved: Settle stands for the terminal's silence, so the tests decide
 * exactly when it happens. The separate tests look at what is held between bytes, at input without
 * UTF-8 and at a long burst.
 */
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

struct DecodeCase {
  const char* name;
  // A std::string rather than a C string, so that a case can contain the zero byte of Ctrl-@.
  std::string bytes;
  std::vector<int> codes;  // after the bytes and a settle
};

// With `settle` false a sequence still held at the end yields no codes, which shows whether the
// bytes alone were enough.
std::vector<int> Decode(const std::string& bytes, bool utf8 = true, bool settle = true) {
  TerminalKeyDecoder d(utf8);
  for (unsigned char b : bytes) d.Feed(b);
  if (settle) d.Settle();
  std::vector<int> out;
  while (d.HasCode()) out.push_back(d.PopCode());
  return out;
}

// A key without a character takes two codes, 0 and its scan code, so {0, 0} is one unknown key and
// not two. In the overlong case the 33rd '1' passes the limit of 32 and delivers that key at once;
// the other seven and the '~' are swallowed, and 'z' is a key again.
const DecodeCase kCases[] = {
    {"cr_is_enter", "\r", {13}},
    {"lf_is_enter", "\n", {13}},
    {"keypad_enter", "\x1bOM", {13}},
    {"del_is_backspace", "\x7f", {8}},
    {"bs_is_backspace", "\x08", {8}},
    {"letters_as_they_are", "aY", {'a', 'Y'}},
    {"tab", "\t", {9}},
    {"lone_escape", "\x1b", {27}},
    {"two_escapes", "\x1b\x1b", {27, 27}},
    {"escape_then_enter_is_alt_key", "\x1b\r", {0, 0}},
    {"up", "\x1b[A", {0, 72}},
    {"down", "\x1b[B", {0, 80}},
    {"right", "\x1b[C", {0, 77}},
    {"left", "\x1b[D", {0, 75}},
    {"up_application_mode", "\x1bOA", {0, 72}},
    {"ctrl_up_is_up", "\x1b[1;5A", {0, 72}},
    {"home_end_csi", "\x1b[H\x1b[F", {0, 71, 0, 79}},
    {"home_end_tilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 71, 0, 79, 0, 71, 0, 79}},
    {"ins_del", "\x1b[2~\x1b[3~", {0, 82, 0, 83}},
    {"pgup_pgdn", "\x1b[5~\x1b[6~", {0, 73, 0, 81}},
    {"f1_f4_ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"f5_f10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"f1_tilde", "\x1b[11~", {0, 59}},
    {"f11_f12", "\x1b[23~\x1b[24~", {0, 133, 0, 134}},
    {"linux_console_f1_f5", "\x1b[[A\x1b[[E", {0, 59, 0, 63}},
    {"shift_f1_is_f1", "\x1b[1;2P", {0, 59}},
    {"shift_tab", "\x1b[Z", {0, 15}},
    {"unknown_csi_is_one_key", "\x1b[99~x", {0, 0, 'x'}},
    {"unknown_final_is_one_key", "\x1b[200u", {0, 0}},
    {"keypad_digits", "\x1bOp\x1bOy\x1bOk", {'0', '9', '+'}},
    {"alt_letter", "\x1bx", {0, 45}},
    {"alt_digit",
     "\x1b"
     "1",
     {0, 120}},
    {"escape_bracket_alone", "\x1b[", {0, 0}},
    {"alt_shift_o_alone", "\x1bO", {0, 24}},
    {"unfinished_sequence_at_silence", "\x1b[1;", {0, 0}},
    {"sequence_broken_by_control", "\x1b[1\r", {0, 0, 13}},
    {"sequence_broken_by_escape", "\x1b[1\x1b[A", {0, 0, 0, 72}},
    {"ctrl_at", std::string(1, '\0'), {0, 3}},
    {"utf8_letter_in_code_page", "\xc3\xa9", {0x82}},
    {"utf8_box_corner", "\xe2\x94\x8c", {218}},
    {"utf8_outside_code_page", "\xe2\x82\xac", {0, 0}},
    {"utf8_broken_off",
     "\xc3"
     "a",
     {0, 0, 'a'}},
    {"stray_continuation_dropped", "\xa9z", {'z'}},
    {"overlong_sequence_is_one_key", "\x1b[" + std::string(40, '1') + "~z", {0, 0, 'z'}},
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, BytesGiveDosCodes) { EXPECT_EQ(Decode(GetParam().bytes), GetParam().codes); }

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, DecodeTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalKeyDecoder, HoldsAnEscapeUntilSettled) {
  TerminalKeyDecoder d;
  d.Feed(0x1b);
  EXPECT_TRUE(d.Holding());
  EXPECT_FALSE(d.HasCode());
  d.Feed('[');
  EXPECT_FALSE(d.HasCode());
  d.Feed('A');
  EXPECT_FALSE(d.Holding());
  ASSERT_TRUE(d.HasCode());
  EXPECT_EQ(d.PopCode(), 0);
  EXPECT_EQ(d.PopCode(), 72);
  // Settle in the idle state must add nothing, since the sequence has already been delivered.
  d.Settle();  // nothing held: nothing made up
  EXPECT_FALSE(d.HasCode());
}

TEST(TerminalKeyDecoder, WithoutUtf8EachHighByteIsAKey) {
  EXPECT_EQ(Decode("\xc3\xa9", false), (std::vector<int>{0xC3, 0xA9}));
}

TEST(TerminalKeyDecoder, ManyKeysInOneBurstNoneLostNoneDoubled) {
  std::string burst;
  std::vector<int> want;
  for (int i = 0; i < 500; ++i) {
    burst += static_cast<char>('a' + i % 26);
    want.push_back('a' + i % 26);
    burst += "\x1b[B\r\x7f";
    want.insert(want.end(), {0, 80, 13, 8});
  }
  // No settle here: each sequence is ended by its own final byte, so the 500 rounds must give all
  // 2500 codes without any silence.
  EXPECT_EQ(Decode(burst, true, false), want);
}

}  // namespace
}  // namespace console
