#pragma once
// The "already loaded" box both tools put up when the file they were given is the one the
// controller already holds: each tool brings its own texts, box width and reminder line.
#include <optional>
#include <string>

#include "app/tool_ui.h"

namespace app {

struct AlreadyLoadedQuestion {
  // The box spans rows 13 to 17, one row more with a reminder line; columns as given.
  int left = 0, right = 0;
  std::string title;       // at column 21, row 14
  std::string baseName;    // without directory, at most 8 characters: moves the name line
  std::string ext;         // with the dot
  std::string lastByLine;  // after base name and extension: " Was the Last File ..."
  // Row 16, above the question: at `reminderCol`, or centred when that is empty.
  std::optional<std::string> reminder;
  std::optional<int> reminderCol;
};

// Draws the box in a window of its own, sounds the alert, reads keys until Y, y, N or n and
// closes the window again. True for Y or y: download anyway.
bool AskDownloadAnyway(ToolUi& ui, const AlreadyLoadedQuestion& q);

}  // namespace app
