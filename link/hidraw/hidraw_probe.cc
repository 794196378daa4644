/*
 * Turns the hidraw path's state into a report for the user: which keyboards were found, whether
 * each can be used, and if not, why and what to do. Outcomes travel as one int that is an errno
 * value, kDeviceUsable or kNotLedDevice, and ProbeHidraw maps it to a reason and, through
 * HidrawFix, to advice. HidrawDownloadMs estimates a transfer's duration.
 */
#include <algorithm>
#include <cerrno>

#include "link/hidraw/hidraw_link.h"
#include "link/link_probe.h"

namespace ledlink {

std::string HidrawFix(unsigned uid, const std::string& user, const std::string& node, int error) {
  // Tested before the uid, since root cannot help a node without LED output either.
  if (error == kNotLedDevice) return "use --link=evdev or --link=console";
  // An empty string means no advice: an ACL entry cures only a refused permission, and root would
  // gain nothing from it.
  if ((error != EACCES && error != EPERM) || uid == 0) return "";
  // Write access only: whoever may read a keyboard's hidraw node reads its key presses.
  return "give " + (user.empty() ? std::string("your user") : user) +
         " write access only (reading the node would give the key presses): sudo setfacl -m u:" +
         (user.empty() ? std::string("$USER") : user) + ":w " + node +
         " (again after the keyboard is plugged in anew), or run as root";
}

int CheckHidrawNode(const std::string& path) {
  int error = 0;
  const auto node = OpenHidrawNode(path, error);
  // A failed open ends here with its errno, so a refused node is never judged on its report
  // descriptor.
  if (!node) return error;
  return FindLedOutputReport(node->ReportDescriptor()) ? kDeviceUsable : kNotLedDevice;
}

std::vector<PathReport> ProbeHidraw(const ProbeEnv& env) {
  std::vector<PathReport> reports;
  for (const auto& k : FindHidrawKeyboards(env.sysRoot, env.devRoot)) {
    PathReport r{"hidraw",
                 k.hidraw,
                 (k.name.empty() ? std::string("a USB keyboard") : k.name) + ", keyboard " +
                     k.event + "; the fast path for USB adapters, taken only when named",
                 false,
                 "",
                 ""};
    // Without a check function, a keyboard counts as usable once it is found.
    const int error = env.check ? env.check("hidraw", k.hidraw) : kDeviceUsable;
    r.usable = error == kDeviceUsable;
    if (!r.usable) {
      r.why = error == kNotLedDevice              ? "no LED output report"
              : error == EACCES || error == EPERM ? "no write access"
                                                  : WhyNot("hidraw", error);
      r.fix = HidrawFix(env.uid, env.user, k.hidraw, error);
    }
    reports.push_back(std::move(r));
  }
  // Keeps the result from being empty, so the path still appears with a reason.
  if (reports.empty())
    reports.push_back({"hidraw", "", "no USB keyboard with lock LEDs", false, "none found", ""});
  return reports;
}

std::int64_t HidrawDownloadMs(std::size_t bytes, int ledDelayMs) {
  // A report's own time on USB (its SET_REPORT): under 2 ms in the VM bench, on xHCI and UHCI.
  constexpr std::int64_t kReportMs = 2;
  // Four LED states a byte, for one byte more than the data: 124 bytes make 4 * 125 = 500 states.
  const auto states = 4 * static_cast<std::int64_t>(bytes + 1);
  // The longer of gap and LED delay counts, not their sum. If a 20 ms delay is the longer, 500
  // states take 50 + 500 * 22 = 11050 ms.
  return 50 + states * (std::max<std::int64_t>(kHidrawGapUs / 1000, ledDelayMs) + kReportMs);
}

}  // namespace ledlink
