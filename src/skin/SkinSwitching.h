// Skin switching from the tray menu (TAudioMainForm::SkinMenuClick) and
// the caption rule its menu items follow.
#pragma once

#include <string>
#include <string_view>

namespace aurivo {

// A menu caption without its hot-key marks: each "&" is dropped and the
// character after it kept whatever it is, so "&&" leaves one "&".
std::u16string StripHotKeyMarks(std::u16string_view caption);

}  // namespace aurivo
