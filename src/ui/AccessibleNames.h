// What a screen reader calls each control a user can act on. A control
// with a caption of its own (a page tab) is named by it; a picture is named
// by the caption of the label drawn on or beside it; a picture with no
// caption anywhere (the window's buttons, the speakers, the knobs whose
// label is a Greek letter) has an English name here, which a language file
// may translate in its section "Names" under the control's name.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ui/Form.h"

namespace aurivo {

struct AccessibleNameEntry {
  std::u16string_view control;       // the control's name in the layout
  std::u16string_view captionLabel;  // the label whose caption names it, "" for none
  std::u16string_view englishName;   // the name when no caption gives one, "" for none
};

// One entry for every picture that takes the focus, in layout order.
std::span<const AccessibleNameEntry> AccessibleNameTable();

// The entry for the control named control, or nullptr.
const AccessibleNameEntry* FindAccessibleName(std::u16string_view control);

// The language file's section and key of a translated name.
inline constexpr std::u16string_view kAccessibleNamesSection = u"Names";

// A caption as it is read out: hot-key marks dropped ("&&" is one "&"),
// line breaks and runs of blanks as one blank, no blanks at either end.
std::u16string SpokenCaption(std::u16string_view caption);

}  // namespace aurivo
