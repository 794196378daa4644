#include "link/exit_guardian.h"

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
#include "platform/unique_fd.h"

namespace ledlink {
namespace {

constexpr int kTerminalSignals[] = {SIGINT,  SIGQUIT, SIGHUP,  SIGTERM,
                                    SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU};

// Real time, not the link's clock: the waits are for the guardian, a process of its own, to
// end, and they run in destructors while a signal unwinds the run. On a virtual clock they
// would not wait at all.
void PauseMs(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1'000'000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// In the forked guardian, before anything else runs there: plain system calls only.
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

[[noreturn]] void GuardianMain(GuardianRescue rescue, int socket, int keep) {
  setsid();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int sig : kTerminalSignals) sigaction(sig, &ignore, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  CloseAllBut(socket, keep < 0 ? socket : keep);

  bool taken = false;
  bool done = false;
  char line[16];
  std::size_t len = 0;
  char buf[64];
  for (;;) {
    const ssize_t n = read(socket, buf, sizeof buf);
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
  if (!done) rescue.run(rescue.plan, taken);
  _exit(0);
}

}  // namespace

ExitGuardian::ExitGuardian(GuardianRescue rescue, int keepFd, const std::string& prefix)
    : prefix_(prefix) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    throw LinkError(prefix_ + ": cannot start the keyboard's guardian: " + std::strerror(errno) +
                    ".");
  // A Ctrl-C at this moment must end the tool, not the guardian before it ignores it.
  sigset_t terminalSignals, before;
  sigemptyset(&terminalSignals);
  for (int sig : kTerminalSignals) sigaddset(&terminalSignals, sig);
  sigprocmask(SIG_BLOCK, &terminalSignals, &before);
  const pid_t pid = fork();
  if (pid != 0) sigprocmask(SIG_SETMASK, &before, nullptr);
  platform::UniqueFd ours(sv[0]), theirs(sv[1]);
  if (pid < 0) {
    const int err = errno;
    throw LinkError(prefix_ + ": cannot start the keyboard's guardian: " + std::strerror(err) +
                    ".");
  }
  if (pid == 0) GuardianMain(rescue, theirs.Get(), keepFd);
  fd_ = std::move(ours);
  pid_ = pid;
}

ExitGuardian::~ExitGuardian() { Release(true); }

void ExitGuardian::Release(bool allBack) {
  if (!fd_) return;
  if (allBack) Tell("done");
  fd_.Reset();
  // It ends as soon as it has read the word; one that does not is left to end by itself.
  for (int i = 0; i < 2000; ++i) {
    const pid_t r = waitpid(pid_, nullptr, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) return;
    PauseMs(1);
  }
}

bool ExitGuardian::Tell(const char* word) {
  char msg[16];
  const std::size_t len = std::strlen(word);
  std::memcpy(msg, word, len);
  msg[len] = '\n';
  ssize_t n;
  do n = send(fd_.Get(), msg, len + 1, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(len + 1);
}

void ExitGuardian::Taking() {
  // A guardian that died would only be seen when the word fails, so look first.
  if (waitpid(pid_, nullptr, WNOHANG) == pid_ || !Tell("take"))
    throw LinkError(prefix_ +
                    ": the keyboard's guardian is gone; the keyboard is not taken without it.");
}

void ExitGuardian::GaveBack() { Tell("back"); }

}  // namespace ledlink
