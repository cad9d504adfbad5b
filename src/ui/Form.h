// A window of the form model: its own properties and its controls in
// component order (the order the lookups and the hit-test walk).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace aurivo {

// The keyboard focus: the focused control's index in the form's controls
// (-1: none), and whether a key has been pressed yet; until then the host
// draws no focus ring, so a mouse user sees the window unchanged.
struct FocusState {
  int index = -1;
  bool ringShown = false;
};

struct Form {
  std::u16string Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  Color BackgroundColor = kColorButtonFace;
  FontSpec Font;
  std::vector<Control> controls;
  // Grows whenever what the window shows may have changed (MarkChanged);
  // a host repaints when it differs from the count it last painted.
  std::uint64_t changeCount = 0;
  FocusState focus;
};

// Marks the form as changed for its host.
inline void MarkChanged(Form& form) { ++form.changeCount; }

// The last picture ("TImage"), respectively label ("TLabel"), in component
// order whose Tag is tag: the list is walked from its end. None: nullptr.
Control* FindImageByTag(Form& form, int tag);
Control* FindLabelByTag(Form& form, int tag);

// The control under a point of the client area, as the window class
// library finds it for a press: the last visible control in component
// order whose rectangle holds the point, disabled ones included and
// controls with a window of their own skipped (so the search never
// descends into a nested container). None: nullptr.
Control* ControlAtPos(Form& form, int x, int y);

// Sizes every auto-sized label to its text in the host's fonts, as the
// window class library does when a window is loaded; a host calls it once
// when it realises the window.
void AdjustAutoSizedLabels(Form& form, WindowHost& host);

// The control named name, or nullptr.
Control* FindControlByName(Form& form, std::u16string_view name);

}  // namespace aurivo
