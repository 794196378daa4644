#include "link/serio/serio_guardian.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "link/link_error.h"

namespace ledlink {
namespace {

constexpr int kTerminalSignals[] = {SIGINT,  SIGQUIT, SIGHUP,  SIGTERM,
                                    SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU};

// Everything the guardian needs, laid out before the fork: after it the guardian calls only
// system calls, so a tool that forked with a lock held in another thread cannot hang it.
struct Plan {
  char drvctl[PATH_MAX];
  char driverLink[PATH_MAX];
  int socket;
  int keep;
};

bool CopyPath(char (&to)[PATH_MAX], const std::string& from) {
  if (from.size() >= PATH_MAX) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

void Pause(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1'000'000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool DriverIsAtkbd(const Plan& plan) {
  char target[PATH_MAX];
  const ssize_t n = readlink(plan.driverLink, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  const char* base = std::strrchr(target, '/');
  base = base ? base + 1 : target;
  return std::strcmp(base, kAtkbdDriver) == 0;
}

void GiveBack(const Plan& plan) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    platform::UniqueFd fd(open(plan.drvctl, O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd) {
      const auto len = std::strlen(kAtkbdDriver);
      const ssize_t n = write(fd.Get(), kAtkbdDriver, len);
      fd.Reset();
      if (n == static_cast<ssize_t>(len)) return;
    }
    Pause(100);
  }
}

void CloseAllBut(int a, int b) {
  if (a > b) std::swap(a, b);
  const auto closeRange = [](int from, int to) {
    if (from > to) return;
    if (close_range(static_cast<unsigned>(from), static_cast<unsigned>(to), 0) == 0) return;
    for (int fd = from; fd <= to && fd < 4096; ++fd) platform::UniqueFd(fd).Reset();
  };
  closeRange(0, a - 1);
  closeRange(a + 1, b - 1);
  closeRange(b + 1, INT_MAX);
}

[[noreturn]] void GuardianMain(const Plan& plan) {
  setsid();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int sig : kTerminalSignals) sigaction(sig, &ignore, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  CloseAllBut(plan.socket, plan.keep < 0 ? plan.socket : plan.keep);

  bool taken = false;
  bool done = false;
  char line[16];
  std::size_t len = 0;
  char buf[64];
  for (;;) {
    const ssize_t n = read(plan.socket, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        if (len < sizeof line - 1) line[len++] = buf[i];
        continue;
      }
      line[len] = '\0';
      len = 0;
      if (std::strcmp(line, "take") == 0) taken = true;
      if (std::strcmp(line, "back") == 0) taken = false;
      if (std::strcmp(line, "done") == 0) done = true;
    }
  }
  // A tool that said "back" may still have died between its own bind and the word.
  if (!done && (taken || !DriverIsAtkbd(plan))) GiveBack(plan);
  _exit(0);
}

}  // namespace

SerioGuardian::SerioGuardian(const SerioPort& port, int keepFd) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    throw LinkError(std::string("serio: cannot start the keyboard's guardian: ") +
                    std::strerror(errno) + ".");
  platform::UniqueFd ours(sv[0]), theirs(sv[1]);
  Plan plan{};
  if (!CopyPath(plan.drvctl, port.DrvctlPath()) ||
      !CopyPath(plan.driverLink, port.DriverLinkPath()))
    throw LinkError("serio: the path of " + port.name() + " is too long.");
  plan.socket = theirs.Get();
  plan.keep = keepFd;
  // A Ctrl-C at this moment must end the tool, not the guardian before it ignores it.
  sigset_t terminalSignals, before;
  sigemptyset(&terminalSignals);
  for (int sig : kTerminalSignals) sigaddset(&terminalSignals, sig);
  sigprocmask(SIG_BLOCK, &terminalSignals, &before);
  const pid_t pid = fork();
  if (pid != 0) sigprocmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) {
    const int err = errno;
    throw LinkError(std::string("serio: cannot start the keyboard's guardian: ") +
                    std::strerror(err) + ".");
  }
  if (pid == 0) GuardianMain(plan);
  theirs.Reset();
  fd_ = std::move(ours);
  pid_ = pid;
}

SerioGuardian::~SerioGuardian() { Release(true); }

void SerioGuardian::Release(bool keyboardBack) {
  if (!fd_) return;
  if (keyboardBack) Tell("done");
  fd_.Reset();
  // It ends as soon as it has read the word; one that does not is left to end by itself.
  for (int i = 0; i < 2000; ++i) {
    const pid_t r = waitpid(pid_, nullptr, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) return;
    Pause(1);
  }
}

bool SerioGuardian::Tell(const char* word) {
  char msg[16];
  const std::size_t len = std::strlen(word);
  std::memcpy(msg, word, len);
  msg[len] = '\n';
  ssize_t n;
  do n = send(fd_.Get(), msg, len + 1, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(len + 1);
}

void SerioGuardian::Taking() {
  // A guardian that died would only be seen when the word fails, so look first.
  if (waitpid(pid_, nullptr, WNOHANG) == pid_ || !Tell("take"))
    throw LinkError(
        "serio: the keyboard's guardian is gone; the keyboard is not taken without it.");
}

void SerioGuardian::GaveBack() { Tell("back"); }

}  // namespace ledlink
