/*
 * Finds the USB sound cards and turns each into a Windows-style hardware ID. An enumeration of the
 * sound subsystem gives sysfs paths. Each path is opened as a device, filtered by name, and
 * resolved through its USB parents to four hexadecimal attributes. A failure on one card drops
 * that card, while a failure of udev itself gives an empty list.
 */
#include "platform/linux/LinuxAudioDevices.h"

#include <string_view>

#include "platform/linux/UdevNames.h"

namespace aurivo {

namespace {

std::optional<std::uint16_t> HexAttribute(udev_device* device, const char* name) {
  const char* text = udev_device_get_sysattr_value(device, name);
  if (text == nullptr) return std::nullopt;
  return ParseHexAttribute(text);
}

}  // namespace

bool IsSoundCard(udev_device* device) {
  const std::string_view name = udev::Text(udev_device_get_sysname(device));
  // The name needs at least one character after "card", so "card" alone fails, as does
  // "controlC0"; "card12" passes.
  if (name.size() <= 4 || name.substr(0, 4) != "card") return false;
  return name.find_first_not_of("0123456789", 4) == std::string_view::npos;
}

std::optional<std::u16string> SoundCardHardwareId(udev_device* card) {
  // Parents belong to the card: libudev frees them with it.
  udev_device* function = udev_device_get_parent_with_subsystem_devtype(card, "usb", "usb_interface");
  // The interface carries the function's number and the device above it the IDs, so both parents
  // are needed.
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(card, "usb", "usb_device");
  if (function == nullptr || usb == nullptr) return std::nullopt;
  const std::optional<std::uint16_t> vendor = HexAttribute(usb, "idVendor");
  const std::optional<std::uint16_t> product = HexAttribute(usb, "idProduct");
  const std::optional<std::uint16_t> revision = HexAttribute(usb, "bcdDevice");
  const std::optional<std::uint16_t> interfaceNumber = HexAttribute(function, "bInterfaceNumber");
  // The parser accepts up to four digits, so a value such as 0x0100 must be refused before the
  // cast cuts it to 0x00.
  if (!vendor || !product || !revision || !interfaceNumber || *interfaceNumber > 0xFF) return std::nullopt;
  return UsbHardwareId(*vendor, *product, *revision, static_cast<std::uint8_t>(*interfaceNumber));
}

LinuxAudioDevices::LinuxAudioDevices() : udev_(udev_new()) {}

std::vector<std::u16string> LinuxAudioDevices::FirstHardwareIds() {
  std::vector<std::u16string> ids;
  if (!udev_) return ids;
  udev::Enumerate enumerate(udev_enumerate_new(udev_.get()));
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "sound") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0) {
    return ids;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    udev::Device device(udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
    // A device can vanish between the scan and this call, which then gives null.
    if (!device || !IsSoundCard(device.get())) continue;
    if (std::optional<std::u16string> id = SoundCardHardwareId(device.get())) ids.push_back(std::move(*id));
  }
  return ids;
}

}  // namespace aurivo
