#include "link/serio/serio_guardian.h"

#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/link_error.h"
#include "platform/unique_fd.h"

namespace ledlink {
namespace {

bool CopyPath(char (&to)[PATH_MAX], const std::string& from) {
  if (from.size() >= PATH_MAX) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

}  // namespace

// What the guardian needs to give the keyboard back, laid out before its fork.
struct SerioGuardian::Plan {
  char drvctl[PATH_MAX];
  char driverLink[PATH_MAX];

  bool DriverIsAtkbd() const {
    char target[PATH_MAX];
    const ssize_t n = readlink(driverLink, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    const char* base = std::strrchr(target, '/');
    base = base ? base + 1 : target;
    return std::strcmp(base, kAtkbdDriver) == 0;
  }

  // A tool that said "back" may still have died between its own bind and the word.
  static void Run(const void* p, bool taken) {
    const auto& plan = *static_cast<const Plan*>(p);
    if (!taken && plan.DriverIsAtkbd()) return;
    for (int attempt = 0; attempt < 5; ++attempt) {
      platform::UniqueFd fd(open(plan.drvctl, O_WRONLY | O_TRUNC | O_CLOEXEC));
      if (fd) {
        const auto len = std::strlen(kAtkbdDriver);
        const ssize_t n = write(fd.Get(), kAtkbdDriver, len);
        fd.Reset();
        if (n == static_cast<ssize_t>(len)) return;
      }
      // Real time, not the link's clock: this runs in the guardian after the tool is gone,
      // where a clock object of the tool's (a test's virtual one, too) means nothing.
      timespec ts{0, 100'000'000};
      nanosleep(&ts, nullptr);
    }
  }
};

SerioGuardian::SerioGuardian(const SerioPort& port, int keepFd) : plan_(std::make_unique<Plan>()) {
  if (!CopyPath(plan_->drvctl, port.DrvctlPath()) ||
      !CopyPath(plan_->driverLink, port.DriverLinkPath()))
    throw LinkError("serio: the path of " + port.name() + " is too long.");
  guardian_ =
      std::make_unique<ExitGuardian>(GuardianRescue{Plan::Run, plan_.get()}, keepFd, "serio");
}

SerioGuardian::~SerioGuardian() = default;

}  // namespace ledlink
