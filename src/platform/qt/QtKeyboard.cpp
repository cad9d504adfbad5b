/*
 * Translates Qt key codes into the program's own key presses and builds the picture of the focus
 * ring. The two functions share no state: the window host passes on the presses that have a value,
 * and lays the ring over the form after drawing it.
 */
#include "platform/qt/QtKeyboard.h"

#include <QImage>

#include "ui/FocusModel.h"

namespace aurivo {

std::optional<KeyPress> ToKeyPress(int qtKey, Qt::KeyboardModifiers modifiers) {
  KeyPress press;
  // Other modifiers are dropped, so Alt+Enter gives the same press as Enter.
  press.modifiers.shift = modifiers.testFlag(Qt::ShiftModifier);
  press.modifiers.control = modifiers.testFlag(Qt::ControlModifier);
  switch (qtKey) {
    case Qt::Key_Tab: press.key = Key::kTab; break;
    case Qt::Key_Backtab:
      press.key = Key::kTab;
      // Set even when the event's modifiers lack Shift, so backward Tab has one form.
      press.modifiers.shift = true;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: press.key = Key::kEnter; break;
    case Qt::Key_Space: press.key = Key::kSpace; break;
    case Qt::Key_Escape: press.key = Key::kEscape; break;
    case Qt::Key_Up: press.key = Key::kUp; break;
    case Qt::Key_Down: press.key = Key::kDown; break;
    case Qt::Key_Left: press.key = Key::kLeft; break;
    case Qt::Key_Right: press.key = Key::kRight; break;
    case Qt::Key_PageUp: press.key = Key::kPageUp; break;
    case Qt::Key_PageDown: press.key = Key::kPageDown; break;
    case Qt::Key_Home: press.key = Key::kHome; break;
    case Qt::Key_End: press.key = Key::kEnd; break;
    case Qt::Key_1: press.key = Key::kDigit1; break;
    case Qt::Key_2: press.key = Key::kDigit2; break;
    case Qt::Key_3: press.key = Key::kDigit3; break;
    case Qt::Key_4: press.key = Key::kDigit4; break;
    default: return std::nullopt;
  }
  return press;
}

QImage FocusRingImage(const Control& control, const QImage& under) {
  const ClientBox box = FocusRingBox(control);
  QImage ring(box.right - box.left, box.bottom - box.top, QImage::Format_ARGB32);
  ring.fill(Qt::transparent);
  for (int y = 0; y < ring.height(); ++y) {
    for (int x = 0; x < ring.width(); ++x) {
      // The ring test takes form coordinates: with box.left 10, column 3 is tested as 13.
      if (!OnFocusRing(control, box.left + x, box.top + y)) continue;
      // Pixels beyond under count as black.
      const std::uint32_t below = x < under.width() && y < under.height() ? under.pixel(x, y) & 0xFFFFFFu : 0u;
      ring.setPixel(x, y, 0xFF000000u | FocusRingPixel(below));
    }
  }
  return ring;
}

}  // namespace aurivo
