// What a window host reports to the main window besides menu picks and
// timer ticks: mouse buttons, the pointer messages of the application-wide
// hook, and the system's device-interface notices.
#pragma once

#include <cstdint>
#include <string>

namespace aurivo {

enum class MouseButton { kLeft, kRight, kMiddle };

// The pointer messages the application-wide hook sees.
enum class PointerMessage { kLeftPress, kMove, kLeftRelease };

// Device-change events and the broadcast record of a device interface.
inline constexpr std::uint32_t kDeviceArrival = 0x8000;
inline constexpr std::uint32_t kDeviceRemoveComplete = 0x8004;
inline constexpr std::uint32_t kDeviceTypeInterface = 5;
// The interface class GUIDs in their registry form, lower case.
inline constexpr char16_t kHidInterfaceClass[] = u"{4d1e55b2-f16f-11cf-88cb-001111000030}";
inline constexpr char16_t kAudioInterfaceClass[] = u"{6994ad04-93ef-11d0-a3cc-00a0c9223196}";

struct DeviceBroadcast {
  std::uint32_t deviceType = 0;
  std::u16string classGuid;  // "{...}", compared without regard to case
  std::u16string devicePath;
};

}  // namespace aurivo
