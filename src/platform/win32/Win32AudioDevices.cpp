/*
 * Collects the first hardware ID of the audio-class devices present, walking a SetupAPI device set
 * by index. A device that reports no ID, or whose ID cannot be read as text, is skipped, so a
 * position in the result is not an enumeration index.
 */
#include "platform/win32/Win32AudioDevices.h"

#include <windows.h>
#include <setupapi.h>

#include <vector>

#include "platform/win32/WideApi.h"
#include "platform/win32/Win32Handles.h"

namespace aurivo {

namespace {
// KSCATEGORY_AUDIO.
constexpr GUID kAudioInterfaceClass = {0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
}  // namespace

std::vector<std::u16string> Win32AudioDevices::FirstHardwareIds() {
  std::vector<std::u16string> ids;
  win32::DeviceInfoSet set(
      SetupDiGetClassDevsW(&kAudioInterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  if (!set.valid()) return ids;
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    if (!SetupDiEnumDeviceInfo(set.get(), index, &device)) break;
    DWORD needed = 0;
    // With no buffer this call only measures: its result is ignored and the byte count left in
    // needed decides.
    SetupDiGetDeviceRegistryPropertyW(set.get(), &device, SPDRP_HARDWAREID, nullptr, nullptr, 0, &needed);
    if (needed == 0) continue;
    // Room for a terminator even if the stored list lacks one.
    std::vector<wchar_t> buffer(needed / sizeof(wchar_t) + 2, L'\0');
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set.get(), &device, SPDRP_HARDWAREID, &type,
                                           reinterpret_cast<BYTE*>(buffer.data()), needed, nullptr) ||
        (type != REG_MULTI_SZ && type != REG_SZ)) {
      continue;
    }
    // A multi-string ends each entry with a null, so reading from the buffer's start yields just
    // the first.
    ids.push_back(win32::FromWide(buffer.data()));
  }
  return ids;
}

}  // namespace aurivo
