#pragma once
// A source name as the messages show it: directories removed ("\" or "/"), a trailing dot
// removed, the extension kept (C:\GAMES\JET1.K7R is JET1.K7R, JET1. is JET1).
#include <string>

namespace platform {

inline std::string MessageFileName(std::string name) {
  const auto sep = name.find_last_of("\\/");
  if (sep != std::string::npos) name.erase(0, sep + 1);
  const auto dot = name.find('.');
  if (dot != std::string::npos && dot + 1 == name.size()) name.pop_back();
  return name;
}

}  // namespace platform
