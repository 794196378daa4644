// Host side of the VM bench: decodes the LED bytes QEMU's emulated keyboard received and
// compares them with the images the tools compiled.
//   vm_led_wire [--usb] TRACE [IMAGE...]     (--usb: the USB keyboard's states, not the PS/2's)
// One line per image, in order, then the whole wire's count and its last state:
//   transfer N: bytes=B states=S extra=E lost=L seconds_per_byte=X longest_gap=G result=...
//   wire: states=S last=L
// Exit status 0 when every image arrived exactly.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/vm/led_wire.h"

int main(int argc, char** argv) {
  const bool usb = argc > 1 && std::strcmp(argv[1], "--usb") == 0;
  if (usb) --argc, ++argv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: vm_led_wire [--usb] TRACE [IMAGE...]\n");
    return 2;
  }
  std::ifstream trace(argv[1]);
  if (!trace) return std::perror(argv[1]), 2;
  const auto wire =
      vmbench::ReadQemuTrace(trace, usb ? vmbench::Keyboard::Usb : vmbench::Keyboard::Ps2);
  std::vector<std::vector<std::uint8_t>> images;
  for (int i = 2; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    if (!f) return std::perror(argv[i]), 2;
    images.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  bool allExact = true;
  const auto transfers = vmbench::DecodeTransfers(wire, images);
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    const auto& t = transfers[i];
    std::printf(
        "transfer %zu: bytes=%zu states=%zu extra=%zu lost=%zu seconds_per_byte=%.4f "
        "longest_gap=%.3f result=",
        i + 1, t.bytes, t.statesOnWire, t.ExtraStates(), t.lostStates,
        t.bytes ? t.seconds / t.bytes : 0.0, t.longestGapS);
    if (!t.found)
      std::printf("no-start-byte\n");
    else if (t.Exact())
      std::printf("exact\n");
    else if (t.firstWrongByte >= 0)
      std::printf("wrong-byte-%d:got-0x%02X-sent-0x%02X\n", t.firstWrongByte, t.got, t.sent);
    else
      std::printf("lost-states\n");
    allExact = allExact && t.Exact();
  }
  std::printf("wire: states=%zu last=%d\n", wire.size(), wire.empty() ? -1 : wire.back().leds);
  return allExact ? 0 : 1;
}
