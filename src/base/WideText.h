// Conversions between the program's 16-bit wide text and byte text.
//
// All names, captions and paths inside the program are UTF-16 code-unit
// strings (std::u16string), the way the Windows API holds them. These
// helpers turn them into UTF-8 for consoles and POSIX file names and back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace aurivo {

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Each byte of a malformed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);

// UTF-8 to UTF-16 keeping every byte: a byte that is not part of a
// well-formed sequence becomes the lone low surrogate U+DC00 + byte (which
// well-formed text never holds), so the text can be encoded back exactly.
std::u16string FromUtf8KeepingBytes(std::string_view text);

// Plain ASCII text widened one byte per code unit (for literals and
// hardware IDs, which are ASCII).
std::u16string WidenAscii(std::string_view text);

// Lower-cases A-Z only; everything else is unchanged.
char16_t AsciiLower(char16_t c);

// Case-insensitive comparison the way the Windows profile functions and
// file systems compare names: Latin letters of every script block fold
// through the simple Unicode lower-case mapping of the BMP's common ranges.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

// Three-way case-insensitive comparison; ties are broken by code unit so
// that the order is total and stable.
int CompareIgnoreCase(std::u16string_view a, std::u16string_view b);

// Sorts names without regard to case (see CompareIgnoreCase).
void SortIgnoreCase(std::vector<std::u16string>& names);

}  // namespace aurivo
