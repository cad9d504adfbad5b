// Owning handles for libudev objects and file descriptors.
#pragma once

#include <libudev.h>
#include <unistd.h>

#include <memory>
#include <string_view>
#include <utility>

namespace aurivo::udev {

// One deleter for each libudev type, so a unique_ptr gives back its one reference when it goes. An
// empty handle calls nothing.
struct ContextUnref {
  void operator()(struct udev* context) const { udev_unref(context); }
};
struct DeviceUnref {
  void operator()(udev_device* device) const { udev_device_unref(device); }
};
struct EnumerateUnref {
  void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
};
struct MonitorUnref {
  void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};

using Context = std::unique_ptr<struct udev, ContextUnref>;
using Device = std::unique_ptr<udev_device, DeviceUnref>;
using Enumerate = std::unique_ptr<udev_enumerate, EnumerateUnref>;
using Monitor = std::unique_ptr<udev_monitor, MonitorUnref>;

// A device's text, "" where libudev has none; valid while the device is.
inline std::string_view Text(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

// A file descriptor, closed on destruction.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes ownership. A negative value, as a failed open() returns, makes an invalid handle that
  // closes nothing.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    // 0 is a valid descriptor, so the test is against negative values.
    if (fd_ >= 0) ::close(fd_);
  }
  // The source is left at -1; otherwise both objects would close the same number, which may by
  // then belong to another file.
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    // Without this test a self-move would close the descriptor and go on holding its number.
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  // Lends the number; the caller must not close it.
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace aurivo::udev
