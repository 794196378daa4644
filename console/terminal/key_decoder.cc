#include "console/terminal/key_decoder.h"

#include <array>
#include <cstdlib>

#include "console/ports.h"
#include "console/terminal/glyphs.h"

namespace console {
namespace {

// DOS scan codes of the keys without a character.
constexpr int kF1 = 59, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kCentre = 76, kRight = 77,
              kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83, kF11 = 133, kF12 = 134,
              kShiftTab = 15;

// A CSI or SS3 sequence longer than this is not a key we could know; it still counts as one.
constexpr std::size_t kLongestSequence = 32;

// Final byte of ESC [ ... or ESC O ... for the cursor block and the first function keys.
int ScanOfFinal(std::uint8_t final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'E':
      return kCentre;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF1 + 1;
    case 'R':
      return kF1 + 2;
    case 'S':
      return kF1 + 3;
    case 'Z':
      return kShiftTab;
    default:
      return kUnknownKeyScan;
  }
}

// ESC [ n ~ (VT220 style keys).
int ScanOfTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kF1 + 5 + (n - 17);
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return kUnknownKeyScan;
  }
}

// Alt with a letter or digit (ESC then the character): the DOS Alt scan codes.
int AltScan(std::uint8_t c) {
  static constexpr std::array<std::uint8_t, 26> kLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                            36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                            31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  return kUnknownKeyScan;
}

// ESC O x in the keypad's application mode: the characters of the keypad.
int KeypadCharacter(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
  switch (final) {
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    case 'M':
      return kEnter;
    default:
      return -1;
  }
}

bool IsParameter(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

int TerminalKeyDecoder::PopCode() {
  const int code = codes_.front();
  codes_.pop_front();
  return code;
}

void TerminalKeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::Idle:
      return FeedIdle(byte);
    case State::Escape:
      return FeedEscape(byte);
    case State::Utf8:
      return FeedUtf8(byte);
    default:
      return FeedSequence(byte);
  }
}

void TerminalKeyDecoder::FeedIdle(std::uint8_t byte) {
  if (byte == kEscape) {
    state_ = State::Escape;
    return;
  }
  if (utf8_ && byte >= 0xC2 && byte <= 0xF4) {
    continuationLeft_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    codePoint_ = byte & (0x3F >> continuationLeft_);
    state_ = State::Utf8;
    return;
  }
  if (utf8_ && byte >= 0x80 && byte <= 0xBF) return;  // the tail of a character already counted
  switch (byte) {
    case '\r':
    case '\n':
      return Key(kEnter);
    case 0x7F:
    case 0x08:
      return Key(kBackspace);
    case 0x00:
      return Extended(3);  // Ctrl-@ on a PC keyboard
    default:
      return Key(byte);
  }
}

void TerminalKeyDecoder::FeedEscape(std::uint8_t byte) {
  params_.clear();
  if (byte == '[') {
    state_ = State::Csi;
    return;
  }
  if (byte == 'O') {
    state_ = State::Ss3;
    return;
  }
  if (byte == kEscape) {  // the first ESC stood alone
    Key(kEscape);
    return;
  }
  state_ = State::Idle;
  Extended(AltScan(byte));
}

void TerminalKeyDecoder::FeedSequence(std::uint8_t byte) {
  if (state_ == State::Overlong) {  // swallow the rest of a key already delivered
    if (IsFinal(byte)) state_ = State::Idle;
    if (!IsParameter(byte) && !IsFinal(byte)) {
      state_ = State::Idle;
      Feed(byte);
    }
    return;
  }
  if (state_ == State::LinuxFunction) {  // ESC [ [ A..E: the Linux console's F1-F5
    state_ = State::Idle;
    return Extended(byte >= 'A' && byte <= 'E' ? kF1 + (byte - 'A') : kUnknownKeyScan);
  }
  if (state_ == State::Csi && byte == '[' && params_.empty()) {
    state_ = State::LinuxFunction;
    return;
  }
  if (IsParameter(byte)) {
    params_.push_back(static_cast<char>(byte));
    if (params_.size() > kLongestSequence) {
      Extended(kUnknownKeyScan);
      state_ = State::Overlong;
    }
    return;
  }
  const State was = state_;
  state_ = State::Idle;
  if (!IsFinal(byte)) {  // broken off: what we had is one key, the byte starts afresh
    Extended(kUnknownKeyScan);
    Feed(byte);
    return;
  }
  if (was == State::Csi) return FinishCsi(byte);
  FinishSs3(byte);
}

void TerminalKeyDecoder::FinishCsi(std::uint8_t final) {
  if (final != '~') return Extended(ScanOfFinal(final));
  // Only the key number counts; a modifier after ';' (Shift, Ctrl) does not change the key.
  Extended(ScanOfTilde(std::atoi(params_.c_str())));
}

void TerminalKeyDecoder::FinishSs3(std::uint8_t final) {
  const int ch = KeypadCharacter(final);
  if (ch >= 0) return Key(ch);
  Extended(ScanOfFinal(final));
}

void TerminalKeyDecoder::FeedUtf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {  // not a continuation: the character was broken off
    state_ = State::Idle;
    Extended(kUnknownKeyScan);
    Feed(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--continuationLeft_ > 0) return;
  state_ = State::Idle;
  const int cp437 = UnicodeToCp437(codePoint_);
  if (cp437 >= 0) return Key(cp437);
  Extended(kUnknownKeyScan);
}

void TerminalKeyDecoder::Settle() {
  const State was = state_;
  state_ = State::Idle;
  switch (was) {
    case State::Idle:
      return;
    case State::Escape:
      return Key(kEscape);
    case State::Overlong:
      return;
    case State::Csi:
      // ESC [ alone is Alt with '['.
      return Extended(params_.empty() ? AltScan('[') : kUnknownKeyScan);
    case State::Ss3:
      return Extended(params_.empty() ? AltScan('O') : kUnknownKeyScan);
    default:
      return Extended(kUnknownKeyScan);
  }
}

}  // namespace console
