/*
 * Turns udev events into device notices. Registration opens a filtered netlink monitor;
 * dispatching then drains its queue and hands each event to the HID or sound handler, which builds
 * a notice path and calls the caller's deliver function. Two tables keyed by kernel path remember
 * what was announced: one lets a card's arrival repeat the HID nodes of the same USB device, the
 * other lets a removal use the name given at arrival. Until registration succeeds, dispatching
 * does nothing.
 */
#include "platform/linux/UdevDeviceMonitor.h"

#include <string_view>

#include "platform/linux/LinuxAudioDevices.h"

namespace aurivo {

namespace {

// The path serves as a key: a HID node and a sound card with the same value sit on the same
// physical device.
std::string UsbDeviceOf(udev_device* device) {
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
  return usb != nullptr ? std::string(udev::Text(udev_device_get_syspath(usb))) : std::string();
}

}  // namespace

UdevDeviceMonitor::UdevDeviceMonitor() : udev_(udev_new()) {}

bool UdevDeviceMonitor::RegisterForAllInterfaceClasses() {
  // Registering again keeps the running monitor and its queued events.
  if (monitor_) return true;
  if (!udev_) return false;
  udev::Monitor monitor(udev_monitor_new_from_netlink(udev_.get(), "udev"));
  // The two filters add up, so a device of either subsystem passes. They are set before receiving
  // starts. On failure the local handle frees the monitor, and fd() stays at -1.
  if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "sound", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor.get()) < 0) {
    return false;
  }
  monitor_ = std::move(monitor);
  return true;
}

int UdevDeviceMonitor::fd() const { return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1; }

void UdevDeviceMonitor::DispatchPending(const Deliver& deliver) {
  if (!monitor_) return;
  // The monitor's socket does not block: an empty queue gives no device.
  while (udev::Device device{udev_monitor_receive_device(monitor_.get())}) {
    // Both views point into the device, which lives until the end of this pass.
    const std::string_view action = udev::Text(udev_device_get_action(device.get()));
    const std::string_view subsystem = udev::Text(udev_device_get_subsystem(device.get()));
    if (subsystem == "hidraw") {
      // A "change" is udev applying rules again (udevadm trigger), maybe
      // with new access rights: worth another discovery.
      if (action == "add" || action == "change" || action == "remove") {
        // A "change" is passed on as an arrival; it overwrites the node's table entry and adds no
        // second one.
        HidEvent(device.get(), action != "remove", deliver);
      }
    } else if (subsystem == "sound" && IsSoundCard(device.get()) && (action == "add" || action == "remove")) {
      SoundCardEvent(device.get(), action == "add", deliver);
    }
  }
}

void UdevDeviceMonitor::HidEvent(udev_device* device, bool added, const Deliver& deliver) {
  const std::string devpath(udev::Text(udev_device_get_devpath(device)));
  // Every hidraw node lies below a HID device named by bus and IDs.
  const std::optional<UsbIds> ids = HidIdsFromKernelPath(devpath);
  if (!ids) return;
  const DeviceNotice notice{DeviceKind::kHidInterface, HidNoticePath(*ids, devpath)};
  if (added) {
    // The table is updated before the notice goes out, so a dispatch nested inside deliver already
    // finds it current.
    hidNodes_[devpath] = AnnouncedHidNode{UsbDeviceOf(device), notice.path};
    deliver(DeviceChange::kArrived, notice);
  } else {
    // The notice path was built from the kernel path alone, so a removal is delivered even for a
    // node that was never announced.
    hidNodes_.erase(devpath);
    deliver(DeviceChange::kRemoved, notice);
  }
}

void UdevDeviceMonitor::SoundCardEvent(udev_device* device, bool added, const Deliver& deliver) {
  const std::string devpath(udev::Text(udev_device_get_devpath(device)));
  if (!added) {
    // The USB parents may be gone by now: name the card as it arrived.
    const auto known = soundCards_.find(devpath);
    // The name is read before the entry is erased, because erasing invalidates the iterator. A
    // card that was present before registration has no entry and gets "USB#" followed by its
    // kernel path.
    const DeviceNotice notice{DeviceKind::kAudioDevice,
                              known != soundCards_.end() ? known->second : SoundNoticePath({}, {}, devpath)};
    if (known != soundCards_.end()) soundCards_.erase(known);
    deliver(DeviceChange::kRemoved, notice);
    return;
  }
  std::optional<UsbIds> ids;
  std::optional<std::uint8_t> interfaceNumber;
  if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device")) {
    const auto vendor = ParseHexAttribute(udev::Text(udev_device_get_sysattr_value(usb, "idVendor")));
    const auto product = ParseHexAttribute(udev::Text(udev_device_get_sysattr_value(usb, "idProduct")));
    // Both IDs or neither: with one unreadable, the notice path leaves out the ID part altogether.
    if (vendor && product) ids = UsbIds{*vendor, *product};
  }
  if (udev_device* function = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface")) {
    const auto number = ParseHexAttribute(udev::Text(udev_device_get_sysattr_value(function, "bInterfaceNumber")));
    if (number && *number <= 0xFF) interfaceNumber = static_cast<std::uint8_t>(*number);
  }
  const DeviceNotice notice{DeviceKind::kAudioDevice, SoundNoticePath(ids, interfaceNumber, devpath)};
  // Stored for the removal, which must carry the same path as this arrival.
  soundCards_[devpath] = notice.path;
  deliver(DeviceChange::kArrived, notice);

  // The device is still valid after the delivery, since the dispatch loop's handle owns it.
  const std::string usbDevice = UsbDeviceOf(device);
  // HID nodes without a USB parent are stored with an empty path as well; without this return, a
  // card on another bus would match them all.
  if (usbDevice.empty()) return;
  // The core lets pending messages run while it handles a notice, which
  // may dispatch further events and change the table: copy it first.
  std::vector<std::u16string> again;
  for (const auto& [path, node] : hidNodes_) {
    if (node.usbDevice == usbDevice) again.push_back(node.noticePath);
  }
  for (const std::u16string& path : again) {
    deliver(DeviceChange::kArrived, DeviceNotice{DeviceKind::kHidInterface, path});
  }
}

}  // namespace aurivo
