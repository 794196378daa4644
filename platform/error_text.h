#pragma once
// The run-error handler's text for a DOS run-time error code. Both tools share the table;
// they differ only in the text for internal errors (codes of 200 and above).
#include <string>

namespace platform {

enum class Tool { Stick, Throttle };

inline std::string IoErrorText(int code, Tool tool) {
  switch (code) {
    case 2:
      return "File Not Found";
    case 3:
      return "Path Not Found";
    case 4:
      return "Too Many Files Open";
    case 5:
      return "Disk/Directory Full or File is Write-Protected";
    case 33:
      return "Record File in Use by Another Run";
    case 100:
      return "Disk Read Error";
    case 101:
      return "Disk Write Error";
    case 150:
      return "Disk is Write-Protected";
    case 152:
      return "Disk Read Error";
    case 154:
      return "CRC Error";
    case 156:
      return "Disk Seek Error";
    case 158:
      return "Sector Not Found";
    case 162:
      return "General Hardware Failure";
    default:
      break;
  }
  if (code < 200) return "Unknown Disk/System Error";
  return tool == Tool::Stick ? "Unknown Error. Send the .K7R File to Corvane"
                             : "Unknown Error. Send the .ADV File to Corvane";
}

}  // namespace platform
