#pragma once
// Turns the bytes a terminal sends into DOS key codes: ENTER 13 for CR, LF and the keypad's
// ESC O M; BACKSPACE 8 for DEL and BS; a cursor or function key (an escape sequence) as 0 and
// its scan code; a lone ESC as 27 once the terminal has been silent for a moment (Settle).
#include <cstdint>
#include <deque>
#include <string>

namespace console {

// The second code of an escape sequence we do not know: still one key, read and dropped by
// the waits like any other.
inline constexpr int kUnknownKeyScan = 0;

class TerminalKeyDecoder {
 public:
  // `utf8`: the terminal sends UTF-8, so a multi-byte character is one key (its code page 437
  // code when it has one).
  explicit TerminalKeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void Feed(std::uint8_t byte);
  // The terminal sent nothing more for the escape timeout: an ESC still held is a lone ESC,
  // an unfinished sequence is one key.
  void Settle();
  // Part of a key is held back, waiting for more bytes or for Settle.
  bool Holding() const { return state_ != State::Idle; }

  bool HasCode() const { return !codes_.empty(); }
  int PopCode();

 private:
  enum class State { Idle, Escape, Csi, Ss3, LinuxFunction, Overlong, Utf8 };

  void Key(int code) { codes_.push_back(code); }
  void Extended(int scan) {
    codes_.push_back(0);
    codes_.push_back(scan);
  }
  void FeedIdle(std::uint8_t byte);
  void FeedEscape(std::uint8_t byte);
  void FeedSequence(std::uint8_t byte);
  void FeedUtf8(std::uint8_t byte);
  void FinishCsi(std::uint8_t final);
  void FinishSs3(std::uint8_t final);

  bool utf8_;
  State state_ = State::Idle;
  std::string params_;
  char32_t codePoint_ = 0;
  int continuationLeft_ = 0;
  std::deque<int> codes_;
};

}  // namespace console
