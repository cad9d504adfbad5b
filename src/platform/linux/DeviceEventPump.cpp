/*
 * Turns refused HID nodes into a message the user can act on, while passing device notices through
 * to the window. For an arrival, DispatchPending discards the bus's earlier denials, delivers the
 * notice, then lets CheckAccess collect what was refused meanwhile. HidAccessNotice makes the text
 * from those denials, or nothing.
 */
#include "platform/linux/DeviceEventPump.h"

#include <cstdio>

namespace aurivo {

std::optional<std::string> HidAccessNotice(std::span<const DeniedHidNode> denied, const SoughtDevice& sought,
                                           const std::string& rulesFile) {
  // One open node is enough: refusals of the device's other nodes then go unreported.
  if (sought.active) return std::nullopt;
  std::string nodes;
  for (const DeniedHidNode& node : denied) {
    if (node.vendorId != sought.vendorId || node.productId != sought.productId) continue;
    nodes += (nodes.empty() ? "" : ", ") + node.devnode;
  }
  if (nodes.empty()) return std::nullopt;
  // Nine characters and the terminator fit: IDs 0x1a and 0x2b give "001a:002b".
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x:%04x", static_cast<unsigned>(sought.vendorId),
                static_cast<unsigned>(sought.productId));
  return "Aurivo found the audio device " + std::string(ids) + " but may not open its control interface " + nodes +
         ": the udev rule that gives the user at this seat access to it is not installed.\n"
         "Install the rule and apply it (or unplug the device and plug it in again):\n"
         "  sudo install -m 644 " +
         rulesFile +
         " /etc/udev/rules.d/\n"
         "  sudo udevadm trigger --action=change --subsystem-match=hidraw\n";
}

// The monitor and bus are held by reference and must outlive the pump.
DeviceEventPump::DeviceEventPump(UdevDeviceMonitor& monitor, LinuxHidBus& bus, std::string rulesFile)
    : monitor_(monitor), bus_(bus), rulesFile_(std::move(rulesFile)) {}

void DeviceEventPump::DispatchPending(const Deliver& deliver, const Sought& sought, const ShowNotice& show) {
  monitor_.DispatchPending([&](DeviceChange change, const DeviceNotice& notice) {
    if (change != DeviceChange::kArrived) {
      deliver(change, notice);
      return;
    }
    // Only what this arrival's discovery tried counts; refusals of earlier
    // commands were the window's to stay silent about.
    bus_.TakeAccessDenials();
    deliver(change, notice);
    CheckAccess(sought, show);
  });
}

void DeviceEventPump::CheckAccess(const Sought& sought, const ShowNotice& show) {
  const std::vector<DeniedHidNode> denied = bus_.TakeAccessDenials();
  // sought is called only now, after any delivery, so its active flag reflects what the window
  // managed to open.
  if (std::optional<std::string> notice = HidAccessNotice(denied, sought(), rulesFile_)) show(*notice);
}

}  // namespace aurivo
