// How Linux device names become the names the core knows from Windows:
// the hardware ID of a USB audio function, and the device paths of the
// device-interface notices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace aurivo {

struct UsbIds {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// The IDs in the last component of a kernel device path that names a HID
// device, "BBBB:VVVV:PPPP.NNNN" (bus, vendor, product, instance, in
// hexadecimal), as in /devices/.../0003:0A1B:00C2.0005/hidraw/hidraw0. The
// path alone carries them, so a removal decodes after the parents are gone.
std::optional<UsbIds> HidIdsFromKernelPath(std::string_view devpath);

// A sysfs attribute holding a hexadecimal number ("0a1b", "0100", "03"):
// nothing unless it is 1 to 4 hexadecimal digits, optionally followed by
// a line end.
std::optional<std::uint16_t> ParseHexAttribute(std::string_view text);

// USB\VID_vvvv&PID_pppp&REV_rrrr&MI_nn, upper-case hexadecimal, as Windows
// reports the hardware ID of one interface of a composite USB device.
std::u16string UsbHardwareId(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t revision,
                             std::uint8_t interfaceNumber);

// The device paths of the notices: "HID#VID_vvvv&PID_pppp#" or
// "USB#VID_vvvv&PID_pppp&MI_nn#" before the kernel device path, so the
// core reads the IDs from them as from a Windows interface path.
std::u16string HidNoticePath(const UsbIds& ids, std::string_view devpath);
std::u16string SoundNoticePath(const std::optional<UsbIds>& ids, std::optional<std::uint8_t> interfaceNumber,
                               std::string_view devpath);

}  // namespace aurivo
