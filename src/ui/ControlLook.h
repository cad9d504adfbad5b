// What a paint shows of each control, so that a window host repaints only
// where the form model changed between two paints: a control's box, and a
// digest of everything drawn inside it.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/Form.h"

namespace aurivo {

// A rectangle of the client area; right and bottom are outside it.
struct ClientBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const ClientBox&) const = default;
};

// A control draws nothing outside its box, and two equal looks draw the
// same pixels.
struct ControlLook {
  bool visible = false;
  ClientBox box;
  std::uint64_t digest = 0;
};
ControlLook LookOf(const Control& control);
bool SameLook(const ControlLook& a, const ControlLook& b);

// Where a window must be drawn again: all of it, or the boxes listed
// (none: nothing changed).
struct RepaintArea {
  bool whole = false;
  std::vector<ClientBox> boxes;
};

// Remembers what the last paint request covered and answers what changed
// since: the first request, another client size or background, or another
// number of controls is the whole window; otherwise the old and the new box
// of every control whose look changed, and of the focus ring when it moved,
// came or went.
class RepaintTracker {
 public:
  RepaintArea Changes(const Form& form);

 private:
  bool tracked_ = false;
  ClientBox client_;
  Color background_ = 0;
  std::vector<ControlLook> looks_;
  // The box of the control the focus ring was drawn around, if any.
  bool ringDrawn_ = false;
  ClientBox ring_;
};

}  // namespace aurivo
