// Which device is in use: the supported device found among the present
// audio devices, opened by the vendor and product ID of its hardware ID.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/DeviceIdMgr.h"
#include "device/DriverChannel.h"
#include "platform/api/AudioDevices.h"
#include "platform/api/DesCipher.h"
#include "platform/api/DeviceNotifications.h"
#include "platform/api/HidBus.h"

namespace aurivo {

// The device in use, shared by every feature.
struct ActiveDevice {
  std::uint16_t vendorId;
  std::uint16_t productId;
  std::int32_t DeviceActive = 0;
  // Register writes are allowed while this is exactly 1.
  std::int32_t SyncOn = 0;
  // Held while the device is present; only marks presence, no reports.
  std::unique_ptr<HidDevice> presence;
  // The interface the presence handle holds, by its bus path and by the
  // path its notices carry; both empty while no device is in use. With two
  // codecs of the same IDs plugged in, these tell the one in use.
  std::u16string interfacePath;
  std::u16string noticePath;

  ActiveDevice();
};

// Reads the IDs after the first "VID_" (else "Vid_") and "PID_" (else
// "Pid_"): four characters each, read as hexadecimal up to the first
// character that is not a digit. Both are 0 first; a missing marker stops.
void ParseVidPid(std::u16string_view text, std::uint16_t& vendorId, std::uint16_t& productId);

// Whether the hardware ID matches an entry of the list, without regard to
// case; an "X" in an entry matches any one character.
bool IsSupportedHardwareId(const CDeviceIdMgr& list, std::u16string_view hardwareId);

// The first present audio device whose first hardware ID has the
// pattern's length and is on the list.
bool FindSupportedAudioDevice(AudioDevices& audio, std::u16string_view pattern, const CDeviceIdMgr& list,
                              std::u16string& hardwareId);

// Loads the list from programFolder's "AudioConfig.cfg" and searches the
// audio devices; the hardware ID found, or "".
std::u16string FindDevice(AudioDevices& audio, DesCipher& cipher, const std::u16string& programFolder);

// Fills the device's IDs from the hardware ID and opens its HID interface
// as the presence handle; sets the driver path when it opens.
bool OpenDevice(ActiveDevice& device, HidBus& bus, DriverChannel& driver, std::u16string_view hardwareId);

// A handle for one command sequence: the very interface in use while a
// device is (nullptr when that one no longer opens or has changed IDs,
// never another codec with the same IDs); while none is, the first
// interface with the device's IDs.
std::unique_ptr<HidDevice> OpenDeviceInUse(HidBus& bus, const ActiveDevice& device);

// A removal notice for path: when its IDs are those of the device in use,
// and, while the presence handle is held, it names that handle's own
// interface, the device is marked absent and its presence handle closed.
// The removal of another interface with the same IDs changes nothing.
struct ForgetResult {
  bool wasDeviceInUse = false;
  bool handleWasOpen = false;
};
ForgetResult ForgetDevice(ActiveDevice& device, std::u16string_view path);

// Registers for device-interface notices of every class.
bool RegisterDeviceNotifications(DeviceNotifications& notifications);

}  // namespace aurivo
