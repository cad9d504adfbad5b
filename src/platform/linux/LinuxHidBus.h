// The HID class on Linux: the hidraw nodes found through libudev, opened
// with open(2) and driven with the hidraw ioctls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/HidBus.h"
#include "platform/linux/UdevHandles.h"

namespace aurivo {

// A hidraw node that exists but that this user may not open.
struct DeniedHidNode {
  std::string devnode;  // "/dev/hidraw3"
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

class LinuxHidBus final : public HidBus {
 public:
  // A bus without a udev context (udev_new failed) finds no interfaces.
  LinuxHidBus();

  // The device nodes of the present hidraw devices, in udev's enumeration
  // order (by kernel path).
  std::vector<std::u16string> PresentInterfaces() override;
  // Opens a node for reading and writing; nullptr when it does not open.
  // A refusal for want of access rights is remembered (see below).
  std::unique_ptr<HidDevice> Open(const std::u16string& path) override;
  // The monitor's notice path of the node, "HID#VID_vvvv&PID_pppp#<kernel
  // path>": the kernel path names each plugging of a device afresh, even
  // when its node's name comes again. Empty when the node is not present.
  std::u16string NoticePath(const std::u16string& path) override;

  // The nodes refused for access rights since the last call, in the
  // order tried, each once.
  std::vector<DeniedHidNode> TakeAccessDenials();

 private:
  udev::Context udev_;
  std::vector<DeniedHidNode> denied_;
};

}  // namespace aurivo
