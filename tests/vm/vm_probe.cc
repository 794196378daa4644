// Runs inside the VM: what the bench needs to see of the real console and keyboard.
//   vm_probe screen          the 25 rows of /dev/vcsa1, one line each: "NN|text|"
//   vm_probe attr ROW COL    the character code and attribute at a cell (rows, columns from 1)
//   vm_probe leds            "leds=N flags=N evdev=N usb=N": /dev/tty0's LEDs and lock flags,
//                            the PS/2 keyboard's input device LEDs (the USB keyboard's on a
//                            machine without one) and the USB keyboard's, in the set-LEDs bit
//                            order; -1 for a keyboard that is not there
//   vm_probe setflags N      sets /dev/tty0's lock flags (the LEDs a user has before a run)
//   vm_probe grabbed DEVICE  "grabbed=1" while another descriptor holds the input device's
//                            grab (EVIOCGRAB answers EBUSY), else "grabbed=0"
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace {

struct Vcsa {
  int rows = 0, cols = 0;
  std::vector<unsigned char> cells;  // character, attribute
};

bool ReadVcsa(Vcsa& v) {
  platform::UniqueFd fd(open("/dev/vcsa1", O_RDONLY));
  if (!fd) return false;
  std::vector<unsigned char> buf(4 + 2 * 256 * 256);
  const ssize_t n = read(fd.Get(), buf.data(), buf.size());
  fd.Reset();
  if (n < 4) return false;
  v.rows = buf[0];
  v.cols = buf[1];
  v.cells.assign(buf.begin() + 4, buf.begin() + n);
  return v.cells.size() >= static_cast<std::size_t>(v.rows * v.cols * 2);
}

// Code page 437 as plain text: the shades and frames the screens use become ASCII stand-ins.
char Plain(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  switch (c) {
    case 0xB0:
    case 0xB1:
      return '.';
    case 0xB2:
    case 0xDB:
      return '#';
    case 0xC4:
    case 0xCD:
      return '-';
    case 0xB3:
    case 0xBA:
      return '|';
    case 0x00:
      return ' ';
    default:
      return (c >= 0xB3 && c <= 0xDA) ? '+' : '?';
  }
}

int Screen() {
  Vcsa v;
  if (!ReadVcsa(v)) return perror("/dev/vcsa1"), 1;
  for (int r = 0; r < v.rows; ++r) {
    std::string line;
    for (int c = 0; c < v.cols; ++c) line += Plain(v.cells[2 * (r * v.cols + c)]);
    std::printf("%02d|%s|\n", r + 1, line.c_str());
  }
  return 0;
}

int Attr(int row, int col) {
  Vcsa v;
  if (!ReadVcsa(v)) return perror("/dev/vcsa1"), 1;
  if (row < 1 || row > v.rows || col < 1 || col > v.cols) return 2;
  const std::size_t i = 2 * static_cast<std::size_t>((row - 1) * v.cols + col - 1);
  std::printf("char=%02X attr=%02X\n", v.cells[i], v.cells[i + 1]);
  return 0;
}

int EvdevLeds(const char* keyboard) {
  for (int n = 0; n < 32; ++n) {
    const std::string path = "/dev/input/event" + std::to_string(n);
    const platform::UniqueFd fd(open(path.c_str(), O_RDONLY));
    if (!fd) continue;
    char name[128] = {};
    unsigned char bits[8] = {};
    ioctl(fd.Get(), EVIOCGNAME(sizeof name - 1), name);
    const bool ok = ioctl(fd.Get(), EVIOCGLED(sizeof bits), bits) >= 0;
    if (!ok || std::strcmp(name, keyboard) != 0) continue;
    return ((bits[0] >> LED_SCROLLL) & 1) | ((bits[0] >> LED_NUML) & 1) << 1 |
           ((bits[0] >> LED_CAPSL) & 1) << 2;
  }
  return -1;
}

int Leds() {
  platform::UniqueFd fd(open("/dev/tty0", O_RDWR));
  if (!fd) return perror("/dev/tty0"), 1;
  char leds = 0, flags = 0;
  ioctl(fd.Get(), KDGETLED, &leds);
  ioctl(fd.Get(), KDGKBLED, &flags);
  fd.Reset();
  const int usb = EvdevLeds("QEMU QEMU USB Keyboard");
  const int ps2 = EvdevLeds("AT Translated Set 2 keyboard");
  std::printf("leds=%d flags=%d evdev=%d usb=%d\n", leds & 7, flags & 7, ps2 >= 0 ? ps2 : usb, usb);
  return 0;
}

int SetFlags(int flags) {
  platform::UniqueFd fd(open("/dev/tty0", O_RDWR));
  if (!fd) return perror("/dev/tty0"), 1;
  const int r = ioctl(fd.Get(), KDSKBLED, static_cast<unsigned long>(flags & 7));
  fd.Reset();
  return r < 0 ? (perror("KDSKBLED"), 1) : 0;
}

int Grabbed(const char* path) {
  const platform::UniqueFd fd(open(path, O_RDONLY));
  if (!fd) return perror(path), 1;
  const bool busy = ioctl(fd.Get(), EVIOCGRAB, 1) < 0 && errno == EBUSY;
  if (!busy) ioctl(fd.Get(), EVIOCGRAB, 0);
  std::printf("grabbed=%d\n", busy ? 1 : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "screen") return Screen();
  if (cmd == "attr" && argc == 4) return Attr(std::atoi(argv[2]), std::atoi(argv[3]));
  if (cmd == "leds") return Leds();
  if (cmd == "setflags" && argc == 3) return SetFlags(std::atoi(argv[2]));
  if (cmd == "grabbed" && argc == 3) return Grabbed(argv[2]);
  std::fprintf(stderr,
               "usage: vm_probe screen | attr ROW COL | leds | setflags N | grabbed DEVICE\n");
  return 2;
}
