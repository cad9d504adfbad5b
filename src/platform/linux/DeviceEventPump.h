// What a Linux window host does when the udev monitor's descriptor is
// readable: deliver every pending notice to the main window and, when an
// arrival found the supported device's HID node but could not open it for
// want of access rights, show one notice that says how to fix it. The core
// stays silent about device failures, as on Windows; this notice is the
// host's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/linux/LinuxHidBus.h"
#include "platform/linux/UdevDeviceMonitor.h"

namespace aurivo {

// The device the main window is after: the IDs of its device in use and
// whether that device is open.
struct SoughtDevice {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  bool active = false;
};

// The notice for the nodes of the sought device that were refused, naming
// them, the missing rule and the commands that install and apply
// rulesFile; nothing when the device is open or none of its nodes was
// refused.
std::optional<std::string> HidAccessNotice(std::span<const DeniedHidNode> denied, const SoughtDevice& sought,
                                           const std::string& rulesFile);

class DeviceEventPump {
 public:
  using Deliver = UdevDeviceMonitor::Deliver;
  using Sought = std::function<SoughtDevice()>;
  using ShowNotice = std::function<void(const std::string& text)>;

  // rulesFile: where the shipped rules file lies, for the notice's command.
  DeviceEventPump(UdevDeviceMonitor& monitor, LinuxHidBus& bus, std::string rulesFile);

  // Delivers every pending notice; after each arrival, at most one access
  // notice about that arrival.
  void DispatchPending(const Deliver& deliver, const Sought& sought, const ShowNotice& show);

  // The same check once after the start-up discovery.
  void CheckAccess(const Sought& sought, const ShowNotice& show);

 private:
  UdevDeviceMonitor& monitor_;
  LinuxHidBus& bus_;
  std::string rulesFile_;
};

}  // namespace aurivo
