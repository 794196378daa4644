#pragma once
// The one error of the LED link: a backend that cannot be had, a keyboard controller that stops
// answering, a device that goes away mid-transfer. It carries the one line the user sees on
// stderr once the terminal has been restored; the run then ends with a non-zero status.
#include <stdexcept>
#include <string>

namespace ledlink {

class LinkError : public std::runtime_error {
 public:
  explicit LinkError(const std::string& line) : std::runtime_error(line) {}
};

}  // namespace ledlink
