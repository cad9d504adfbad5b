// The keyboard of the main window in the program's neutral words, and the
// focus ring drawn over the form.
#pragma once

#include <QtCore/qnamespace.h>

#include <optional>

#include "platform/api/WindowEvents.h"
#include "ui/Form.h"

class QImage;

namespace aurivo {

struct KeyPress {
  Key key = Key::kTab;
  KeyModifiers modifiers;

  bool operator==(const KeyPress&) const = default;
};

// The key of a key event (Qt::Key) with the modifiers held; none for the
// keys the program does not act on. Shift+Tab arrives as its own key.
std::optional<KeyPress> ToKeyPress(int qtKey, Qt::KeyboardModifiers modifiers);

// The focus ring around the control, as an image of the ring's box
// (FocusRingBox): transparent except on the ring, where each pixel is the
// ring's colour over the pixel of under (the form drawn in that box) it
// covers.
QImage FocusRingImage(const Control& control, const QImage& under);

}  // namespace aurivo
