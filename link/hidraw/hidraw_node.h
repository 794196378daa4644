#pragma once
// An open hidraw node: its report descriptor, and one output report written at a time. The
// node is opened for writing only: reading a keyboard's hidraw node would give its key presses.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ledlink {

class HidrawNode {
 public:
  virtual ~HidrawNode() = default;
  // The report descriptor (HIDIOCGRDESC); empty when it cannot be read.
  virtual std::vector<std::uint8_t> ReportDescriptor() = 0;
  // One output report, the report ID first (0 when the device numbers none). The write
  // returns once the keyboard took the report (its SET_REPORT completed): 0, or the errno.
  virtual int Write(std::span<const std::uint8_t> report) = 0;
};

// Opens `path` write-only; null with `error` (an errno) when it cannot.
std::unique_ptr<HidrawNode> OpenHidrawNode(const std::string& path, int& error);

}  // namespace ledlink
