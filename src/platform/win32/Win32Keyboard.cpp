/*
 * Turns Windows key codes and key state into the program's own key values, and blends the focus
 * ring into a form already drawn. None of the functions keeps state between calls. The ring takes
 * its colour from the pixel beneath it, so the form must be on dc first.
 */
#include "platform/win32/Win32Keyboard.h"

#include <algorithm>

#include "ui/FocusModel.h"

namespace aurivo::win32 {

std::optional<Key> KeyOfVirtualKey(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_TAB: return Key::kTab;
    case VK_RETURN: return Key::kEnter;
    case VK_SPACE: return Key::kSpace;
    case VK_ESCAPE: return Key::kEscape;
    case VK_UP: return Key::kUp;
    case VK_DOWN: return Key::kDown;
    case VK_LEFT: return Key::kLeft;
    case VK_RIGHT: return Key::kRight;
    case VK_PRIOR: return Key::kPageUp;
    case VK_NEXT: return Key::kPageDown;
    case VK_HOME: return Key::kHome;
    case VK_END: return Key::kEnd;
    // Digit-row keys use their ASCII characters as virtual-key codes. The number pad sends digit
    // codes only with Num Lock on; with it off, its 1 arrives as VK_END.
    case '1':
    case VK_NUMPAD1: return Key::kDigit1;
    case '2':
    case VK_NUMPAD2: return Key::kDigit2;
    case '3':
    case VK_NUMPAD3: return Key::kDigit3;
    case '4':
    case VK_NUMPAD4: return Key::kDigit4;
    default: return std::nullopt;
  }
}

KeyModifiers HeldModifiers() {
  KeyModifiers modifiers;
  // A held key sets the top bit, which makes the result negative; the low bit is just the toggle
  // state.
  modifiers.shift = GetKeyState(VK_SHIFT) < 0;
  modifiers.control = GetKeyState(VK_CONTROL) < 0;
  return modifiers;
}

void DrawFocusRing(HDC dc, const Form& form, const RECT& area, DeviceScale scale) {
  const Control* control = FocusRingControl(form);
  if (control == nullptr) return;
  const ClientBox ringBox = FocusRingBox(*control);
  const RECT ring = scale.ToDevice(RECT{ringBox.left, ringBox.top, ringBox.right, ringBox.bottom});
  const long left = std::max<long>(ring.left, area.left);
  const long top = std::max<long>(ring.top, area.top);
  const long right = std::min<long>(ring.right, area.right);
  const long bottom = std::min<long>(ring.bottom, area.bottom);
  for (long y = top; y < bottom; ++y) {
    for (long x = left; x < right; ++x) {
      if (!OnFocusRing(*control, scale.ToModel(static_cast<int>(x)), scale.ToModel(static_cast<int>(y)))) continue;
      const COLORREF under = GetPixel(dc, static_cast<int>(x), static_cast<int>(y));
      if (under == CLR_INVALID) continue;
      // COLORREF keeps red in the low byte, FocusRingPixel takes it in bits 16 to 23: pure red
      // 0x0000FF goes in as 0xFF0000.
      const std::uint32_t colour = FocusRingPixel((std::uint32_t{GetRValue(under)} << 16) |
                                                  (std::uint32_t{GetGValue(under)} << 8) | GetBValue(under));
      SetPixelV(dc, static_cast<int>(x), static_cast<int>(y), RGB(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF));
    }
  }
}

}  // namespace aurivo::win32
