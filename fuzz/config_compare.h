#pragma once
// Field-by-field comparison of two configurations, with a readable difference for the report
// of a broken invariant.
#include <string>

#include "config/tool_config.h"

namespace fuzz {

enum class Fields { All, DlOnly };

// Empty when equal; otherwise "Name: a != b" for every field that differs.
std::string ConfigDifference(const config::ToolConfig& a, const config::ToolConfig& b,
                             Fields fields = Fields::All);
// The number of fields (derived ones excluded) in which a and b differ.
int ChangedSettings(const config::ToolConfig& a, const config::ToolConfig& b);

}  // namespace fuzz
