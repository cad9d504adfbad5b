// What a window host reports to the program: mouse buttons, the pointer
// messages of the application-wide hook, tray menu picks, the timer, and
// the system's device-interface notices; and the interface it reports them
// through.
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

// The form model a host draws and hit-tests.
struct Form;
struct Control;

// What a window host reports to the program: input, the timer, tray menu
// picks and system notices, all on the program's one thread. The main
// window implements it for every host; tests record the calls.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;

  // The form model the window draws and hit-tests. A host repaints the
  // window when the form's change count differs from the one it painted
  // last (see ui/Form.h), so it never has to compare the whole model.
  virtual Form& form() = 0;
  // A button pressed or released on a control (nullptr: on the window).
  virtual void MouseDown(Control* control, MouseButton button) = 0;
  virtual void MouseUp(Control* control, MouseButton button) = 0;
  // The application-wide pointer hook, before the message is dispatched.
  virtual void HandleAppMessage(PointerMessage message) = 0;
  // Tray menu picks.
  virtual void LanguageMenuClick(int index) = 0;
  virtual void SkinMenuClick(int index) = 0;
  virtual void CloseMenuClick() = 0;
  // The 20 ms timer, while the program keeps it armed (WindowHost).
  virtual void TimerTimer() = 0;
  // Another program asks this copy to close, by the name the program gave
  // the host (WindowHost::ListenForExitRequest); never before that.
  virtual void ExitRequested() = 0;
  virtual void OnDeviceChange(std::uint32_t event, const DeviceBroadcast& broadcast) = 0;
  virtual void OnWaveData(std::uintptr_t token) = 0;
};

}  // namespace aurivo
