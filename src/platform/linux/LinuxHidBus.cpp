/*
 * Lists hidraw nodes, opens them, and exchanges HID reports with them through ioctls. Lookups go
 * through one enumeration helper that walks the present nodes until its visitor has what it wants.
 * Opening a node hands its descriptor to a device object, which closes it when destroyed. A node
 * refused for access rights is kept in a list with its IDs until the caller takes that list.
 */
#include "platform/linux/LinuxHidBus.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <vector>

#include "base/WideText.h"
#include "platform/linux/ReportDescriptor.h"
#include "platform/linux/UdevNames.h"

namespace aurivo {

namespace {

// The hidraw ioctls carry the buffer length in their request number.
constexpr std::size_t kMaxIoctlLength = (std::size_t{1} << _IOC_SIZEBITS) - 1;

// Owns the open descriptor of one node; the calls below are synchronous requests on it.
class LinuxHidDevice final : public HidDevice {
 public:
  explicit LinuxHidDevice(udev::FileDescriptor fd) : fd_(std::move(fd)) {}

  bool Attributes(std::uint16_t& vendorId, std::uint16_t& productId) override {
    hidraw_devinfo info{};
    if (::ioctl(fd_.get(), HIDIOCGRAWINFO, &info) < 0) return false;
    // The kernel declares these two fields as signed 16-bit numbers, so an ID such as 0xA0B1
    // arrives negative; the cast restores its bit pattern.
    vendorId = static_cast<std::uint16_t>(info.vendor);
    productId = static_cast<std::uint16_t>(info.product);
    return true;
  }

  void ReportLengths(std::uint16_t& outputLength, std::uint16_t& inputLength) override {
    // Cleared first, so each early return below leaves both lengths at 0, which the caller sees as
    // no reports.
    outputLength = 0;
    inputLength = 0;
    int size = 0;
    if (::ioctl(fd_.get(), HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) return;
    hidraw_report_descriptor descriptor{};
    // The kernel reads this field to learn how many bytes to copy, so it must be set before the
    // request.
    descriptor.size = static_cast<std::uint32_t>(size);
    if (::ioctl(fd_.get(), HIDIOCGRDESC, &descriptor) < 0 || descriptor.size > HID_MAX_DESCRIPTOR_SIZE) return;
    const std::optional<aurivo::ReportLengths> lengths =
        ParseReportLengths(std::span<const std::uint8_t>(descriptor.value, descriptor.size));
    if (!lengths) return;
    outputLength = lengths->output;
    inputLength = lengths->input;
  }

  bool SetOutputReport(std::span<const std::uint8_t> report) override {
    // With 14 size bits the limit is 16383 bytes; a longer length would spill into the direction
    // bits and form a different request.
    if (report.empty() || report.size() > kMaxIoctlLength) return false;
    // The ioctl does not change the buffer; its argument is not const.
    std::vector<std::uint8_t> copy(report.begin(), report.end());
    // SET_REPORT on the control pipe, as Windows sends it (kernel 5.11 and
    // later); older kernels refuse the request as unknown, and there the
    // node's write() sends the report.
    const int sent = ::ioctl(fd_.get(), HIDIOCSOUTPUT(copy.size()), copy.data());
    if (sent >= 0) return true;
    // Other errors, such as a device that has gone, end the attempt here, so a report that failed
    // on its way is not sent a second time through write().
    if (errno != ENOTTY && errno != EINVAL) return false;
    // A partial write counts as failure.
    return ::write(fd_.get(), copy.data(), copy.size()) == static_cast<ssize_t>(copy.size());
  }

  bool GetInputReport(std::span<std::uint8_t> buffer) override {
    if (buffer.empty() || buffer.size() > kMaxIoctlLength) return false;
    // hidraw takes the wanted report's ID from the first byte of the buffer, so the caller sets it
    // beforehand. A report shorter than the buffer also succeeds, and its length is not passed on.
    return ::ioctl(fd_.get(), HIDIOCGINPUT(buffer.size()), buffer.data()) >= 0;
  }

 private:
  udev::FileDescriptor fd_;
};

// Visits every hidraw device udev lists, in its order.
template <typename Visit>
void ForEachHidraw(struct udev* context, Visit visit) {
  if (context == nullptr) return;
  udev::Enumerate enumerate(udev_enumerate_new(context));
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0) {
    return;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    udev::Device device(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
    // The visitor returns true to go on and false to stop. A device that vanished since the scan
    // is skipped.
    if (device && !visit(device.get())) return;
  }
}

}  // namespace

LinuxHidBus::LinuxHidBus() : udev_(udev_new()) {}

std::vector<std::u16string> LinuxHidBus::PresentInterfaces() {
  std::vector<std::u16string> paths;
  ForEachHidraw(udev_.get(), [&](udev_device* device) {
    const char* node = udev_device_get_devnode(device);
    if (node != nullptr) paths.push_back(FromUtf8(node));
    return true;
  });
  return paths;
}

std::unique_ptr<HidDevice> LinuxHidBus::Open(const std::u16string& path) {
  const std::string node = ToUtf8(path);
  udev::FileDescriptor fd(::open(node.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.valid()) return std::make_unique<LinuxHidDevice>(std::move(fd));
  // errno still holds the result of open() here. Reasons other than access rights, such as a
  // missing node, are not recorded.
  if (errno != EACCES && errno != EPERM) return nullptr;
  for (const DeniedHidNode& denied : denied_) {
    // Keeps one entry per node however often the caller retries, until the list is taken.
    if (denied.devnode == node) return nullptr;
  }
  // The IDs come from the node's kernel path, which needs no access.
  DeniedHidNode denied{node};
  ForEachHidraw(udev_.get(), [&](udev_device* device) {
    if (udev::Text(udev_device_get_devnode(device)) != node) return true;
    // If the path yields no IDs, or the node is no longer listed, the denial is still recorded,
    // with both IDs at 0.
    if (const std::optional<UsbIds> ids = HidIdsFromKernelPath(udev::Text(udev_device_get_devpath(device)))) {
      denied.vendorId = ids->vendorId;
      denied.productId = ids->productId;
    }
    return false;
  });
  denied_.push_back(std::move(denied));
  return nullptr;
}

std::u16string LinuxHidBus::NoticePath(const std::u16string& path) {
  const std::string node = ToUtf8(path);
  std::u16string noticePath;
  ForEachHidraw(udev_.get(), [&](udev_device* device) {
    if (udev::Text(udev_device_get_devnode(device)) != node) return true;
    const std::string_view devpath = udev::Text(udev_device_get_devpath(device));
    if (const std::optional<UsbIds> ids = HidIdsFromKernelPath(devpath)) noticePath = HidNoticePath(*ids, devpath);
    // A node name belongs to one present device, so the search ends at the match even when its
    // path gave no IDs.
    return false;
  });
  return noticePath;
}

// Leaves the list empty, so a node refused again later is reported again.
std::vector<DeniedHidNode> LinuxHidBus::TakeAccessDenials() { return std::exchange(denied_, {}); }

}  // namespace aurivo
