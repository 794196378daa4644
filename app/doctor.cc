/*
 * Probes every backend for its LED paths, works out which one a run without --link would take, and
 * prints a line for each path. The choice is made before printing, so that the line of the chosen
 * path can say so; the exit status tells whether there was one.
 */
#include "app/doctor.h"

#include <ostream>

#include "link/link.h"

namespace app {
namespace {

std::string LinkForm(const ledlink::PathReport& r) {
  return r.device.empty() ? r.backend : r.backend + ":" + r.device;
}

bool IsDefault(const ledlink::PathReport& r, const ledlink::DefaultPath& d) {
  return r.backend == d.backend && r.device == d.device;
}

}  // namespace

// The limits are tested after rounding, so 10.0 s and 60 s are not printed: 9949 ms gives 99
// tenths, "about 9.9 s", 9950 ms gives "about 10 s", and 59500 ms "about 1 min 0 s".
std::string DurationText(std::int64_t ms) {
  const std::int64_t tenths = (ms + 50) / 100;
  if (tenths < 100)
    return "about " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
  const std::int64_t s = (ms + 500) / 1000;
  if (s < 60) return "about " + std::to_string(s) + " s";
  return "about " + std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

int RunDoctor(const DoctorInput& in, std::ostream& out) {
  struct Row {
    ledlink::PathReport report;
    const ledlink::BackendInfo* backend;
  };
  std::vector<Row> rows;
  for (const auto& b : ledlink::Backends())
    for (auto& r : b.probe(in.env)) rows.push_back({std::move(r), &b});

  // The rule a run applies, over what the probes found: the first default path that is usable.
  const Row* chosen = nullptr;
  // The order of the defaults decides, not the order of the probes. chosen points into rows, so
  // rows must not grow or move from here on.
  for (const auto& d : ledlink::DefaultPaths(in.env)) {
    for (const auto& row : rows)
      if (IsDefault(row.report, d) && row.report.usable) chosen = &row;
    if (chosen) break;
  }

  out << "LED paths on this machine for " << (in.env.user.empty() ? "this user" : in.env.user)
      << (in.env.root() ? " (root)" : "") << ":\n";
  for (const auto& row : rows) {
    const auto& r = row.report;
    out << "  " << LinkForm(r) << " (" << r.what << "): ";
    if (r.usable)
      out << "usable" << (&row == chosen ? ", taken without --link" : "");
    else
      out << "not usable (" << r.why << ")" << (r.fix.empty() ? "" : "; fix: " + r.fix);
    // A path that is not usable still gets a time if it names a device and has a fix, since it
    // could serve once that is applied.
    if (in.imageBytes && (r.usable || (!r.device.empty() && !r.fix.empty())))
      out << "; " << in.fileName << " downloads in "
          << DurationText(row.backend->downloadMs(*in.imageBytes, in.ledDelayMs));
    out << '\n';
  }
  if (chosen) {
    out << "A run without --link uses --link=" << LinkForm(chosen->report) << ".\n";
    return 0;
  }
  out << "A run without --link finds no usable LED path: apply a fix above, or try the tools with "
         "--link=sim.\n";
  return 1;
}

}  // namespace app
