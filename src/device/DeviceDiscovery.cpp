/*
 * Finds a supported audio device, opens its HID interface and keeps the shared ActiveDevice record
 * in step with opening and removal. FindDevice loads the signed list and yields a hardware ID;
 * OpenDevice takes the vendor and product IDs from it, holds a handle as the presence marker and
 * points the driver channel at the same device. OpenDeviceInUse then hands out further handles to
 * the interface recorded there, and ForgetDevice clears the record when a removal notice matches
 * it.
 */
#include "device/DeviceDiscovery.h"

#include "base/WideText.h"
#include "device/BuildSettings.h"
#include "device/HidChannel.h"
#include "settings/AppConfig.h"

namespace aurivo {

namespace {

// Reads up to four hexadecimal digits after position start.
std::uint16_t ReadHex4(std::u16string_view text, std::size_t start) {
  // Text without a leading hexadecimal digit gives 0. Four digits at most fill the 16 bits
  // exactly, so "12aF9" gives 0x12AF.
  std::uint16_t value = 0;
  for (std::size_t i = start; i < text.size() && i < start + 4; ++i) {
    const char16_t c = text[i];
    int digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else {
      break;
    }
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

// The upper spelling wins wherever it stands, even when the mixed one comes earlier in the text.
std::size_t FindMarker(std::u16string_view text, std::u16string_view upper, std::u16string_view mixed) {
  std::size_t at = text.find(upper);
  if (at == std::u16string_view::npos) at = text.find(mixed);
  return at;
}

std::u16string UpperAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
  }
  return out;
}

}  // namespace

// Starting from default IDs gives OpenDeviceInUse something to search for before OpenDevice has
// parsed a hardware ID.
ActiveDevice::ActiveDevice() : vendorId(kDefaultVendorId), productId(kDefaultProductId) {}

void ParseVidPid(std::u16string_view text, std::uint16_t& vendorId, std::uint16_t& productId) {
  vendorId = 0;
  productId = 0;
  const std::size_t vid = FindMarker(text, u"VID_", u"Vid_");
  if (vid == std::u16string_view::npos) return;
  vendorId = ReadHex4(text, vid + 4);
  // The search starts at the beginning again, so the two markers may stand in either order.
  const std::size_t pid = FindMarker(text, u"PID_", u"Pid_");
  if (pid == std::u16string_view::npos) return;
  productId = ReadHex4(text, pid + 4);
}

bool IsSupportedHardwareId(const CDeviceIdMgr& list, std::u16string_view hardwareId) {
  const std::u16string id = UpperAscii(hardwareId);
  for (const auto& [pattern, cipherText] : list.entries()) {
    // Equal lengths are needed before masking, because positions in the pattern index the ID
    // directly.
    if (pattern.size() != id.size()) continue;
    const std::u16string key = UpperAscii(pattern);
    std::u16string masked = id;
    for (std::size_t i = 0; i < key.size(); ++i) {
      // Copying the wildcard into the ID lets a plain comparison decide: the pattern "REV_00XX"
      // turns "REV_0012" into "REV_00XX". Since the pattern was upper-cased, a small "x" in it is
      // a wildcard too.
      if (key[i] == u'X') masked[i] = u'X';
    }
    if (masked == key) return true;
  }
  return false;
}

bool FindSupportedAudioDevice(AudioDevices& audio, std::u16string_view pattern, const CDeviceIdMgr& list,
                              std::u16string& hardwareId) {
  for (const std::u16string& id : audio.FirstHardwareIds()) {
    // Only the pattern's length counts here; its characters are not compared with the ID.
    if (id.size() != pattern.size()) continue;
    if (IsSupportedHardwareId(list, id)) {
      hardwareId = id;
      return true;
    }
  }
  return false;
}

std::u16string FindDevice(AudioDevices& audio, DesCipher& cipher, const std::u16string& programFolder) {
  CDeviceIdMgr list(cipher, BuildDeviceListKey());
  // The result is not examined: a refused file leaves this new list empty, nothing matches and the
  // empty ID is returned. If parsing stopped early, the entries accepted before that still count.
  list.LoadDeviceList(ProgramConfigPath(programFolder), kDeviceListSection);
  std::u16string hardwareId;
  FindSupportedAudioDevice(audio, kDefaultHardwareIdPattern, list, hardwareId);
  return hardwareId;
}

bool OpenDevice(ActiveDevice& device, HidBus& bus, DriverChannel& driver, std::u16string_view hardwareId) {
  // The IDs are replaced before the open is tried and stay replaced if it fails. An empty hardware
  // ID makes both 0.
  ParseVidPid(hardwareId, device.vendorId, device.productId);
  device.interfacePath.clear();
  device.noticePath.clear();
  // OpenHidDevice writes the path only on a match, so the clearing above is what leaves it empty
  // on failure. An earlier presence handle is released only after this call has returned.
  device.presence = OpenHidDevice(bus, device.vendorId, device.productId, &device.interfacePath);
  if (device.presence) {
    device.noticePath = bus.NoticePath(device.interfacePath);
    device.DeviceActive = 1;
    device.SyncOn = 1;
    driver.SetDriverDevicePath(device.vendorId, device.productId);
    return true;
  }
  device.DeviceActive = 0;
  device.SyncOn = 0;
  return false;
}

std::unique_ptr<HidDevice> OpenDeviceInUse(HidBus& bus, const ActiveDevice& device) {
  if (device.interfacePath.empty()) return OpenHidDevice(bus, device.vendorId, device.productId);
  std::unique_ptr<HidDevice> opened = bus.Open(device.interfacePath);
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  // The IDs are read again because the recorded path may by now lead to a different device. On a
  // mismatch the new handle closes as the function returns.
  if (!opened || !opened->Attributes(vendor, product) || vendor != device.vendorId || product != device.productId) {
    return nullptr;
  }
  return opened;
}

ForgetResult ForgetDevice(ActiveDevice& device, std::u16string_view path) {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  ParseVidPid(path, vendorId, productId);
  ForgetResult result;
  // A path without the markers parses as 0 and 0, so it is normally turned away here. When no
  // notice path is recorded, matching IDs alone are enough.
  if (vendorId != device.vendorId || productId != device.productId) return result;
  // Notice paths differ in case between system calls; the IDs matched.
  if (!device.noticePath.empty() && UpperAscii(path) != UpperAscii(device.noticePath)) return result;
  device.DeviceActive = 0;
  device.SyncOn = 0;
  result.wasDeviceInUse = true;
  // Has to be read before the reset below, which empties the pointer.
  result.handleWasOpen = device.presence != nullptr;
  device.presence.reset();
  device.interfacePath.clear();
  device.noticePath.clear();
  return result;
}

bool RegisterDeviceNotifications(DeviceNotifications& notifications) {
  return notifications.RegisterForAllInterfaceClasses();
}

}  // namespace aurivo
