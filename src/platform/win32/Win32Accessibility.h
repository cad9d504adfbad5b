// The drawn controls as screen readers see them on Windows: Microsoft
// Active Accessibility's IAccessible for the main window's client area,
// handed out through WM_GETOBJECT, whose children are the visible
// controls that have a role; and the events that announce a moved focus
// and changed names, states and values.
//
// The children are simple elements numbered 1 to n in the form's control
// order, not objects of their own, as the system's list controls do it.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/WindowEvents.h"
#include "platform/win32/DeviceScale.h"
#include "ui/FocusModel.h"
#include "ui/Form.h"

namespace aurivo::win32 {

// The controls a screen reader is shown, as indices into form.controls:
// visible, with a role, and at least partly inside the client area; a
// label that names a shown picture counts as that picture's name only.
// Child id i (1 to n) is the (i - 1)th of them.
std::vector<std::size_t> ExposedControls(const Form& form);

// The Active Accessibility role of a control's role. Toggles are check
// buttons: screen readers read a check button's off state too ("not
// checked"), where a push button that is not pressed reads as a plain
// button.
LONG AccessibleRoleOf(ControlRole role);

// The text of a control's default action, "" for a control without one.
std::u16string DefaultActionText(const Control& control);

class AccessibleClient;

// Owned by the window host: answers WM_GETOBJECT, runs the default
// actions screen readers ask for on the window's thread, and announces
// changes. Handed-out objects outlive it safely: once disconnected they
// answer every call with an error.
class WindowAccessibility {
 public:
  // accDoDefaultAction posts this to the window (wParam: the control's
  // index in the form), so the action runs from the window's own loop and
  // the caller never waits on it.
  static constexpr UINT kActionMessage = WM_APP + 40;

  WindowAccessibility() = default;
  ~WindowAccessibility();
  WindowAccessibility(const WindowAccessibility&) = delete;
  WindowAccessibility& operator=(const WindowAccessibility&) = delete;

  // The window whose client area this describes, and where its form
  // comes from (nullptr: no form, no children).
  void SetWindow(HWND window) { window_ = window; }
  // The window's density: the form is in model pixels, a screen reader
  // speaks in screen pixels.
  void SetScale(const DeviceScale& scale) { scale_ = scale; }
  const DeviceScale& scale() const { return scale_; }
  void Attach(WindowEvents* events);

  // WM_GETOBJECT: the answer for the client area, nothing for other
  // objects (the system's default answers those).
  std::optional<LRESULT> OnGetObject(WPARAM flags, LPARAM objectId);
  // kActionMessage: the control's default action, if it is still shown.
  void OnAction(WPARAM controlIndex);
  // Announces what changed since the last call: the focus (once a key
  // was pressed), names, on states and values; the children as a whole
  // when other controls are shown.
  void AnnounceChanges();
  // The window is going: handed-out objects answer errors from now on.
  void Disconnect();

  // For the object: the window and form while connected.
  HWND window() const { return window_; }
  const Form* form() const;
  WindowEvents* events() const { return events_; }

 private:
  struct Announced {
    bool exposed = false;
    AccessibleFacts facts;
  };

  HWND window_ = nullptr;
  DeviceScale scale_;
  WindowEvents* events_ = nullptr;
  AccessibleClient* client_ = nullptr;  // one reference held while connected
  bool comInitialized_ = false;
  // What was last announced, per control of the form.
  bool announcedOnce_ = false;
  std::vector<Announced> announced_;
  std::optional<std::size_t> announcedFocus_;
};

}  // namespace aurivo::win32
