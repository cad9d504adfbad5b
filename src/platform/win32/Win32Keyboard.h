// The keyboard and the mouse wheel of the main window in the program's
// neutral words, and the focus ring drawn over the form.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/api/WindowEvents.h"
#include "platform/win32/DeviceScale.h"
#include "ui/Form.h"

namespace aurivo::win32 {

// The key a WM_KEYDOWN's virtual-key code stands for; none for the keys
// the program does not act on.
std::optional<Key> KeyOfVirtualKey(WPARAM virtualKey);

// Shift and Ctrl as the thread's keyboard state holds them for the message
// being handled.
KeyModifiers HeldModifiers();

// Draws the focus ring of the form, if it has one, on dc, which holds the
// form as just drawn at scale; only inside area (screen pixels). The ring
// is scaled with the window: a screen pixel is on it when the model pixel
// it lies in is.
void DrawFocusRing(HDC dc, const Form& form, const RECT& area, DeviceScale scale = {});

}  // namespace aurivo::win32
