// What a window host reports to the program: mouse buttons, the pointer
// messages of the application-wide hook, keys and the mouse wheel, tray
// menu picks, the timer, the arrival and removal of devices, another
// program's exit request and filled recording buffers; and the interface
// it reports them through.
#pragma once

#include <cstdint>
#include <string>

namespace aurivo {

enum class MouseButton { kLeft, kRight, kMiddle };

// The pointer messages the application-wide hook sees.
enum class PointerMessage { kLeftPress, kMove, kLeftRelease };

// The keys the window acts on, named for what they are, not for one
// system's key codes. A host reports no others.
enum class Key {
  kTab,
  kEnter,
  kSpace,
  kEscape,
  kUp,
  kDown,
  kLeft,
  kRight,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kDigit1,  // the digit keys 1 to 4 of the main keyboard or the keypad
  kDigit2,
  kDigit3,
  kDigit4,
};

// The modifier keys held while a key went down.
struct KeyModifiers {
  bool shift = false;
  bool control = false;

  bool operator==(const KeyModifiers&) const = default;
};

// A device notice: a device the program may care about came or went. The
// kinds are the ones the program tells apart; a host reports no others.
enum class DeviceKind {
  kHidInterface,  // a HID interface (the codec's control interface is one)
  kAudioDevice,   // an audio device
};

struct DeviceNotice {
  DeviceKind kind = DeviceKind::kHidInterface;
  // Which device: its interface's path, named as the HID bus names the
  // interfaces it opens, so the program can tell whether it is the one in
  // use.
  std::u16string path;

  bool operator==(const DeviceNotice&) const = default;
};

// Which way a notice goes, for hosts that pass notices along in one queue.
enum class DeviceChange { kArrived, kRemoved };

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
  // A key went down (auto-repeat included) while the window had the
  // keyboard.
  virtual void KeyPressed(Key key, KeyModifiers modifiers) = 0;
  // The mouse wheel turned over a control (nullptr: over the window) by
  // whole notches, positive away from the user.
  virtual void WheelTurned(Control* control, int notches) = 0;
  // A screen reader asked for the control's default action (a button's
  // press, a tab's page); it acts as Space on the focused control does.
  virtual void AccessibleAction(Control* control) = 0;
  // Tray menu picks.
  virtual void LanguageMenuClick(int index) = 0;
  virtual void SkinMenuClick(int index) = 0;
  virtual void CloseMenuClick() = 0;
  // The 20 ms timer, while the program keeps it armed (WindowHost).
  virtual void TimerTimer() = 0;
  // Another program asks this copy to close, by the name the program gave
  // the host (WindowHost::ListenForExitRequest); never before that.
  virtual void ExitRequested() = 0;
  // A device arrived, or its removal is complete.
  virtual void OnDeviceArrived(const DeviceNotice& notice) = 0;
  virtual void OnDeviceRemoved(const DeviceNotice& notice) = 0;
  virtual void OnWaveData(std::uintptr_t token) = 0;
};

}  // namespace aurivo
