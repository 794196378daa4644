/*
 * Opens a hidraw node and wraps its file descriptor in an FdNode, which owns it and uses it for
 * the descriptor ioctls and the report writes.
 */
#include "link/hidraw/hidraw_node.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace ledlink {
namespace {

class FdNode : public HidrawNode {
 public:
  explicit FdNode(int fd) : fd_(fd) {}
  FdNode(const FdNode&) = delete;
  FdNode& operator=(const FdNode&) = delete;

  std::vector<std::uint8_t> ReportDescriptor() override {
    int size = 0;
    // A size outside 1 to HID_MAX_DESCRIPTOR_SIZE is refused, since d.value holds no more than
    // that.
    if (ioctl(fd_.Get(), HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 ||
        size > HID_MAX_DESCRIPTOR_SIZE)
      return {};
    hidraw_report_descriptor d{};
    // The kernel reads this field to know how many bytes to copy.
    d.size = static_cast<__u32>(size);
    if (ioctl(fd_.Get(), HIDIOCGRDESC, &d) < 0) return {};
    return {d.value, d.value + size};
  }

  int Write(std::span<const std::uint8_t> report) override {
    ssize_t n;
    // Interrupted by a signal before anything was written, the same report is sent again.
    do n = write(fd_.Get(), report.data(), report.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) return errno;
    // A report counts only whole: 1 byte taken of 2 gives EIO.
    return static_cast<std::size_t>(n) == report.size() ? 0 : EIO;
  }

 private:
  platform::UniqueFd fd_;
};

}  // namespace

std::unique_ptr<HidrawNode> OpenHidrawNode(const std::string& path, int& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  error = 0;
  return std::make_unique<FdNode>(fd);
}

}  // namespace ledlink
