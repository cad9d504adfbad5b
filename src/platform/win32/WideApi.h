// The program's char16_t text and the Windows API's wchar_t text are the
// same 16-bit units; these casts pass one as the other.
#pragma once

#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are 16-bit");

namespace aurivo::win32 {

inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

inline std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

inline std::u16string FromWide(const wchar_t* text) {
  return text == nullptr ? std::u16string() : FromWide(text, std::char_traits<wchar_t>::length(text));
}

}  // namespace aurivo::win32
