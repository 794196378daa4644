/*
 * Drives both comparisons from one table of getters, so a setting missing from it goes unnoticed
 * by either. Each getter widens its field to long, which lets numbers and flags share one loop.
 * The marks on a row then decide which comparison takes it in.
 */
#include "fuzz/config_compare.h"

#include <array>

namespace fuzz {
namespace {

struct Field {
  const char* name;
  long (*get)(const config::ToolConfig&);
  bool dl;  // one of the eleven DL keys, or derived from them
  bool derived;
};

#define FIELD(f, dl, derived)                                                \
  Field {                                                                    \
#f, [](const config::ToolConfig& c) -> long { return c.f; }, dl, derived \
  }

// Keep 18 equal to the number of rows: a shorter list would leave zeroed entries whose null getter
// the loops call.
const std::array<Field, 18> kFields{{
    FIELD(TitleInk, true, false),
    FIELD(TitlePaper, true, false),
    FIELD(PromptInk, true, false),
    FIELD(PromptPaper, true, false),
    FIELD(PromptTitleInk, true, false),
    FIELD(MessageInk, true, false),
    FIELD(MessagePaper, true, false),
    FIELD(MessageTitleInk, true, false),
    FIELD(Beep, true, false),
    FIELD(Dim, true, false),
    FIELD(LedDelay, true, false),
    FIELD(MouseType, false, false),
    FIELD(ThrottleType, false, false),
    FIELD(AuxIO, false, false),
    FIELD(TitleFrameInk, true, true),
    FIELD(PromptFrameInk, true, true),
    FIELD(MessageFrameInk, true, true),
    FIELD(DimInk, true, true),
}};

#undef FIELD

}  // namespace

std::string ConfigDifference(const config::ToolConfig& a, const config::ToolConfig& b,
                             Fields fields) {
  std::string diff;
  for (const Field& f : kFields) {
    // The derived inks stay in, because they carry the DL mark too.
    if (fields == Fields::DlOnly && !f.dl) continue;
    long va = f.get(a), vb = f.get(b);
    if (va != vb)
      diff += std::string(f.name) + ": " + std::to_string(va) + " != " + std::to_string(vb) + "; ";
  }
  return diff;
}

// Derived values are skipped, so a setting and the ink computed from it do not count as two
// changes.
int ChangedSettings(const config::ToolConfig& a, const config::ToolConfig& b) {
  int n = 0;
  for (const Field& f : kFields)
    if (!f.derived && f.get(a) != f.get(b)) ++n;
  return n;
}

}  // namespace fuzz
