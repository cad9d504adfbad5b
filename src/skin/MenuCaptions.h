// The caption rule the tray menu's skin items follow: the skin switch
// finds the skin's folder by the caption without its hot-key marks.
#pragma once

#include <string>
#include <string_view>

namespace aurivo {

// A menu caption without its hot-key marks: each "&" is dropped and the
// character after it kept whatever it is, so "&&" leaves one "&".
std::u16string StripHotKeyMarks(std::u16string_view caption);

}  // namespace aurivo
