/*
 * Turns a QEMU trace into timed LED states and checks how well known images survived the trip.
 * ReadQemuTrace picks one keyboard's states out of the text. DecodeTransfers reduces them to
 * latches, hunts for the start byte of each image in order, and compares what follows both state
 * by state and byte by byte. Latch positions drive the decoding, while the wire index kept in each
 * latch leads back to the times and to states that latched nothing.
 */
#include "tests/vm/led_wire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vmbench {
namespace {

constexpr std::uint8_t kCaps = 4;
constexpr std::uint8_t kStart = 0xC1;

struct Latch {
  std::uint8_t state;  // Caps Lock and the two data bits
  std::size_t wireIndex;
};

// Keeps a state only when its Caps Lock bit differs from the state before it on the wire. A
// leading state 2 therefore gives no latch, since the bit starts at 0.
std::vector<Latch> Latches(const std::vector<WireState>& wire) {
  std::vector<Latch> out;
  std::uint8_t previous = 0;  // the emulated keyboard starts with every LED off
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if ((wire[i].leds ^ previous) & kCaps)
      out.push_back({static_cast<std::uint8_t>(wire[i].leds & 7), i});
    previous = wire[i].leds;
  }
  return out;
}

// The four states that carry one byte, Caps Lock on in the first and third: 0xC1 is 11 00 00 01 in
// pairs and gives 7, 0, 4, 1.
std::vector<std::uint8_t> Frames(std::uint8_t b) {
  return {static_cast<std::uint8_t>(4 | (b >> 6 & 3)), static_cast<std::uint8_t>(b >> 4 & 3),
          static_cast<std::uint8_t>(4 | (b >> 2 & 3)), static_cast<std::uint8_t>(b & 3)};
}

// Needs at + 4 <= l.size(), which both callers check first.
std::uint8_t ByteAt(const std::vector<Latch>& l, std::size_t at) {
  return static_cast<std::uint8_t>((l[at].state & 3) << 6 | (l[at + 1].state & 3) << 4 |
                                   (l[at + 2].state & 3) << 2 | (l[at + 3].state & 3));
}

// Longest common subsequence length, two rows of memory.
std::size_t Common(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::vector<std::size_t> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j)
      cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
    std::swap(prev, cur);
  }
  // The swap after each row leaves the newest row in prev.
  return prev[b.size()];
}

}  // namespace

namespace {

double TimeOf(const std::string& line, std::size_t event) {
  const auto at = line.find('@');
  return at != std::string::npos && at < event ? std::strtod(line.c_str() + at + 1, nullptr) : 0;
}

// "name V" in the line after `from`: V is not 0.
bool FlagIn(const std::string& line, const char* name, std::size_t from) {
  const auto at = line.find(name, from);
  return at != std::string::npos && std::strtol(line.c_str() + at + std::strlen(name), nullptr, 10);
}

}  // namespace

std::vector<WireState> ReadQemuTrace(std::istream& in, Keyboard which) {
  std::vector<WireState> out;
  std::string line;
  int ps2Echo = -1;  // the display's report of this PS/2 state is due; -1 for none
  while (std::getline(in, line)) {
    const auto ev = line.find("ps2_set_ledstate");
    // The event name itself ends in "ledstate ", so the search runs from the right to reach the
    // value.
    const auto val = line.rfind("ledstate ");
    if (ev != std::string::npos && val != std::string::npos && val > ev) {
      const auto leds =
          static_cast<std::uint8_t>(std::strtoul(line.c_str() + val + 9, nullptr, 0) & 7);
      ps2Echo = leds;
      if (which == Keyboard::Ps2) out.push_back({TimeOf(line, ev), leds});
      continue;
    }
    const auto vnc = line.find("vnc_key_guest_leds");
    if (vnc == std::string::npos || which != Keyboard::Usb) continue;
    const auto leds = static_cast<std::uint8_t>((FlagIn(line, "caps ", vnc) ? 4 : 0) |
                                                (FlagIn(line, "num ", vnc) ? 2 : 0) |
                                                (FlagIn(line, "scroll ", vnc) ? 1 : 0));
    // Only the first display line after a PS/2 line can be its echo. The pending state is cleared
    // either way, so a later repeat of the same state counts as the USB keyboard's.
    const bool echo = ps2Echo == leds;
    ps2Echo = -1;
    if (echo) continue;
    out.push_back({TimeOf(line, vnc), leds});
  }
  return out;
}

std::vector<Transfer> DecodeTransfers(const std::vector<WireState>& wire,
                                      const std::vector<std::vector<std::uint8_t>>& images) {
  const std::vector<Latch> latches = Latches(wire);
  std::vector<Transfer> out;
  // A latch index. It stays put when an image is not found, so the next image is sought from the
  // same place.
  std::size_t from = 0;
  for (const auto& image : images) {
    Transfer t;
    t.bytes = image.size() + 1;
    std::size_t q = from;
    // A byte begins with Caps Lock on. For latches 7, 0, 7, 0, 4, 1 the first four read 0xCC, the
    // second is skipped for its Caps Lock, and the third gives 0xC1.
    while (q + 4 <= latches.size() && !((latches[q].state & kCaps) && ByteAt(latches, q) == kStart))
      ++q;
    if (q + 4 > latches.size()) {
      out.push_back(t);
      continue;
    }
    t.found = true;
    std::vector<std::uint8_t> want;
    for (std::uint8_t b : Frames(kStart)) want.push_back(b);
    for (std::uint8_t b : image)
      for (std::uint8_t f : Frames(b)) want.push_back(f);
    const std::size_t end = std::min(latches.size(), q + want.size());
    std::vector<std::uint8_t> seen;
    for (std::size_t i = q; i < end; ++i) seen.push_back(latches[i].state);
    // A common subsequence keeps one lost state from spoiling the count for all that follow it.
    // With 12 states wanted and 10 latched in the right order, 2 are lost.
    t.lostStates = want.size() - Common(want, seen);
    for (std::size_t i = 0; i < image.size(); ++i) {
      const std::size_t at = q + 4 * (i + 1);
      // -1 stands for a byte cut off by the end of the wire; it equals no image byte and is
      // reported as got 0.
      const int got = at + 4 <= latches.size() ? ByteAt(latches, at) : -1;
      if (got != image[i]) {
        t.firstWrongByte = static_cast<int>(i);
        t.got = static_cast<std::uint8_t>(got < 0 ? 0 : got);
        t.sent = image[i];
        break;
      }
    }
    const std::size_t first = latches[q].wireIndex, last = latches[end - 1].wireIndex;
    // Counts on the wire, not in latches, so states that latched nothing show up as extra.
    t.statesOnWire = last - first + 1;
    t.seconds = wire[last].atS - wire[first].atS;
    for (std::size_t i = first + 1; i <= last; ++i)
      t.longestGapS = std::max(t.longestGapS, wire[i].atS - wire[i - 1].atS);
    out.push_back(t);
    from = end;
  }
  return out;
}

}  // namespace vmbench
