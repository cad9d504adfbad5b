// The primitives every part of the window uses to put skin pictures on
// picture controls and to draw buttons in the state of a setting: one
// entry on one picture, a two-state button, and the preset and effect
// radio groups.
#pragma once

#include "skin/SkinnedWindow.h"

namespace aurivo {

// Puts one skin entry on one picture: an entry without a file name (or
// named "(null)") hides the control, otherwise it takes the file of the
// current skin folder and is shown, unless page switching hides it (its
// page is neither 0 nor the current page); a given left or top moves it; a given width
// or height sizes it (the picture stretched); with neither, it takes the
// picture's natural size. Place and size apply with or without a picture.
Outcome ApplyPictureEntry(SkinnedWindow& window, const SkinPictureEntry& entry, Control& image);

// Flips one two-state button (Tags 7, 8, 13, 21, 22, 47, 49, 50, 51):
// setting 1 draws the Up picture and the Up colour and becomes 0, setting
// 0 the Down ones and becomes 1; a picture entry without a file name
// leaves the picture as it is. Other Tags change nothing.
Outcome ToggleImageButton(SkinnedWindow& window, int tag, int& setting);

// Draws preset n (1..4) selected and the others not, and shows its caption
// in the current-setting label.
Outcome ShowPresetButtons(SkinnedWindow& window, int preset);

// Draws effect n (1..5) selected and the others not, and puts its
// illustration on the effect picture.
Outcome ShowEffectButtons(SkinnedWindow& window, int effect);

}  // namespace aurivo
