// The shared helpers every configuration reader uses: one value in or out
// of an INI file through the profile functions, and comma lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/api/ProfileStore.h"

namespace aurivo {

// Longest value ReadProfileValue returns (its buffer holds 256 characters).
inline constexpr std::size_t kProfileValueChars = 255;

// Reads one value; a missing file, section or key gives "". At most 255
// characters. Callers that keep the value in a narrower field cut it with
// KeepWidth.
std::u16string ReadProfileValue(ProfileStore& store, const std::u16string& file, const std::u16string& section,
                                const std::u16string& key);

// Writes one value, creating file, section or key as needed. The profile
// functions' own result is passed on so a caller may ignore it.
bool WriteProfileValue(ProfileStore& store, const std::u16string& file, const std::u16string& section,
                       const std::u16string& key, const std::u16string& value);

// text cut to at most width characters.
std::u16string KeepWidth(std::u16string text, std::size_t width);

// Width of one comma-list slot, terminator included: an item keeps at most
// 127 characters.
inline constexpr std::size_t kCommaSlotChars = 128;

// Splits text at every comma. Blanks stay inside items; an item that starts
// with a double quote is quoted (quotes removed, a doubled quote is one);
// a trailing comma adds a final empty item; an empty text has no items.
// The first slot is emptied first, items are stored in order into the
// slots there are, and slots past the item count keep what they held.
// Returns the number of items in the text, stored or not.
std::size_t SplitCommaList(std::u16string_view text, std::span<std::u16string> slots);

// Integer conversions of configuration values.
// Lenient: an optional sign and the decimal digits that follow; anything
// else, or nothing, is 0. Values beyond 32 bits saturate.
int LenientDecimal(std::u16string_view text);
// Strict: the whole text must be an optional sign and decimal digits that
// fit 32 bits; otherwise false (the conversion error).
bool StrictDecimal(std::u16string_view text, int& value);
// The class library's integer rules: blanks may lead, then an optional
// sign, then decimal digits, or hexadecimal digits after "$", "x", "X" or
// "0x"; nothing may follow. Decimal values must fit 32 bits; hexadecimal
// ones up to FFFFFFFF wrap to negative values. False when text breaks a
// rule (value unchanged).
bool LanguageInteger(std::u16string_view text, std::int32_t& value);

}  // namespace aurivo
