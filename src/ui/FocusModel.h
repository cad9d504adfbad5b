// The keyboard's view of the form: which controls take the focus, what
// each of them is (its role), the order Tab walks them in, and whether the
// host draws the focus ring. The same roles are what a screen reader is
// told about each control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/ControlLook.h"
#include "ui/Form.h"

namespace aurivo {

// What a control is to a user who cannot point at it.
enum class ControlRole {
  kNone,          // decoration, a slider's track, a hidden helper
  kButton,        // acts once when activated
  kToggleButton,  // switches a setting on or off
  kRadioButton,   // one of a group of which one is chosen
  kPageTab,       // shows a page
  kSlider,        // a value moved up and down a track
  kMovableIcon,   // a picture placed freely on a field (a speaker)
  kStaticText,    // a caption
};

// The role of a control of the main window, from its kind, Tag and bound
// events. A button's picture carries the role; its caption label is the
// picture's name, not a control of its own.
ControlRole RoleOf(const Control& control);

// Whether the control takes the focus: it has a role a key can act on and
// is visible and enabled.
bool TakesFocus(const Control& control);

// The controls that take the focus, as indices into form.controls, in
// reading order: the page tabs first, then top to bottom and left to
// right. Sliders stand where their track starts and the speakers where
// their field is, so moving them never reorders the walk.
std::vector<std::size_t> FocusOrder(const Form& form);

// Moves the focus to the next control of FocusOrder (the previous one when
// backwards), wrapping at the ends; from no focus, or from a control that
// no longer takes it, to the first (last). False when none takes it.
bool MoveFocus(Form& form, bool backwards);

// Puts the focus on a control of the form (nullptr: none).
void SetFocus(Form& form, const Control* control);

// The focused control, or nullptr when none is focused or it no longer
// takes the focus (its page was left).
Control* FocusedControl(Form& form);
const Control* FocusedControl(const Form& form);

// The control the host draws the focus ring around: the focused control,
// but only once a key has been pressed.
const Control* FocusRingControl(const Form& form);

// The ring is kFocusRingWidth pixels wide, drawn just outside the
// control's rectangle, so it never covers the control's own caption or
// picture. Each of its pixels is black or white, whichever stands out more
// from the pixel of the window it covers (0x00RRGGBB in and out), so it
// keeps a contrast of at least 4.5:1 against any skin.
inline constexpr int kFocusRingWidth = 2;
std::uint32_t FocusRingPixel(std::uint32_t under);

// The box the ring around control takes: the control's box grown by the
// ring's width on every side.
ClientBox FocusRingBox(const Control& control);

// Whether the pixel (x, y) of the window belongs to the ring around
// control.
bool OnFocusRing(const Control& control, int x, int y);

}  // namespace aurivo
