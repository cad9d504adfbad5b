/*
 * Moves single values between callers and the profile store, splits comma lists and converts text
 * to integers. The store functions are thin wrappers that fix the default and the length limit.
 * The converters differ in strictness: LenientDecimal and StrictDecimal share ParseDecimalPrefix
 * and judge its result differently, while LanguageInteger parses by itself because it also takes
 * leading blanks and hexadecimal.
 */
#include "settings/ProfileValues.h"

#include <cstdint>
#include <limits>

namespace aurivo {

std::u16string ReadProfileValue(ProfileStore& store, const std::u16string& file, const std::u16string& section,
                                const std::u16string& key) {
  // The size passed counts the terminator, hence one more than the longest value.
  return store.ReadString(file, section, key, u"", kProfileValueChars + 1);
}

bool WriteProfileValue(ProfileStore& store, const std::u16string& file, const std::u16string& section,
                       const std::u16string& key, const std::u16string& value) {
  return store.WriteString(file, section, key, value);
}

std::u16string KeepWidth(std::u16string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// Each round reads one item and steps over the comma after it. The text a,,"b,c", yields a, an
// empty item, b,c and a last empty item, so the result is 4 even when fewer slots were given.
std::size_t SplitCommaList(std::u16string_view text, std::span<std::u16string> slots) {
  // Done before the empty-text return, so a caller that looks at the first slot without checking
  // the count finds "" there.
  if (!slots.empty()) slots[0].clear();
  if (text.empty()) return 0;

  std::size_t count = 0;
  auto store = [&](std::u16string item) {
    // Items beyond the slots are still counted, which lets the caller notice a list that is too
    // long.
    if (count < slots.size()) slots[count] = KeepWidth(std::move(item), kCommaSlotChars - 1);
    ++count;
  };

  std::size_t pos = 0;
  while (true) {
    std::u16string item;
    // A quote opens a quoted item only as its very first character; after a blank it is ordinary
    // text. Without a closing quote the item runs to the end of the text, commas included.
    if (pos < text.size() && text[pos] == u'"') {
      // Quoted item: up to the closing quote; "" inside stands for one ".
      ++pos;
      while (pos < text.size()) {
        if (text[pos] == u'"') {
          if (pos + 1 < text.size() && text[pos + 1] == u'"') {
            item.push_back(u'"');
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item.push_back(text[pos++]);
      }
      // Anything between the closing quote and the next comma stays part
      // of the item rather than being lost.
      while (pos < text.size() && text[pos] != u',') item.push_back(text[pos++]);
    } else {
      const std::size_t comma = text.find(u',', pos);
      const std::size_t end = comma == std::u16string_view::npos ? text.size() : comma;
      item.assign(text.substr(pos, end - pos));
      pos = end;
    }
    store(std::move(item));
    if (pos >= text.size()) break;
    ++pos;  // past the comma
    if (pos == text.size()) {
      store(std::u16string());
      break;
    }
  }
  return count;
}

namespace {

bool IsHexDigit(char16_t c, std::uint32_t& digit) {
  if (c >= u'0' && c <= u'9') {
    digit = static_cast<std::uint32_t>(c - u'0');
  } else if (c >= u'a' && c <= u'f') {
    digit = static_cast<std::uint32_t>(c - u'a' + 10);
  } else if (c >= u'A' && c <= u'F') {
    digit = static_cast<std::uint32_t>(c - u'A' + 10);
  } else {
    return false;
  }
  return true;
}

// Parses [sign]digits at the start of text; returns characters consumed
// (0 when there is no digit) and the value saturated to 32 bits.
std::size_t ParseDecimalPrefix(std::u16string_view text, int& value) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
    negative = text[pos] == u'-';
    ++pos;
  }
  const std::size_t digitsStart = pos;
  std::int64_t magnitude = 0;
  // Worked out in 64 bits because the magnitude of the smallest int, 2147483648, does not fit an
  // int.
  const std::int64_t limit =
      negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
  bool overflow = false;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    magnitude = magnitude * 10 + (text[pos] - u'0');
    if (magnitude > limit) {
      overflow = true;
      // Holding the magnitude at the limit keeps the next multiplication by ten far inside 64
      // bits, however many digits follow.
      magnitude = limit;
    }
    ++pos;
  }
  if (pos == digitsStart) {
    value = 0;
    return 0;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  // After an overflow npos stands in for the length. It never equals a text's size, so
  // StrictDecimal refuses the value while LenientDecimal still gets the saturated one.
  return overflow ? std::u16string_view::npos : pos;
}

}  // namespace

// "12px" gives 12, "-" gives 0 and " 5" gives 0, since blanks are not skipped.
int LenientDecimal(std::u16string_view text) {
  int value = 0;
  ParseDecimalPrefix(text, value);
  return value;
}

bool StrictDecimal(std::u16string_view text, int& value) {
  int parsed = 0;
  const std::size_t consumed = ParseDecimalPrefix(text, parsed);
  // The zero test is needed for empty text, where nothing consumed would equal the size. value is
  // written only after both tests.
  if (consumed == 0 || consumed != text.size()) return false;
  value = parsed;
  return true;
}

bool LanguageInteger(std::u16string_view text, std::int32_t& value) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == u' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
    negative = text[pos] == u'-';
    ++pos;
  }
  bool hex = false;
  if (pos < text.size() && (text[pos] == u'$' || text[pos] == u'x' || text[pos] == u'X')) {
    hex = true;
    ++pos;
  } else if (pos + 1 < text.size() && text[pos] == u'0' && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
    hex = true;
    pos += 2;
  }
  // Rejects empty text and a sign or prefix with no digit after it, such as "-" or "0x".
  if (pos == text.size()) return false;

  std::uint64_t magnitude = 0;
  if (hex) {
    for (; pos < text.size(); ++pos) {
      std::uint32_t digit = 0;
      if (!IsHexDigit(text[pos], digit)) return false;
      magnitude = magnitude * 16 + digit;
      // Testing at each digit keeps the product within 64 bits; leading zeros may be of any
      // number.
      if (magnitude > 0xFFFFFFFFu) return false;
    }
    // Eight hexadecimal digits fill the 32 bits; the sign then negates.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // Unsigned negation wraps instead of overflowing: "$FFFFFFFF" and "-$1" both end as -1.
    if (negative) bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
  }
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  for (; pos < text.size(); ++pos) {
    if (text[pos] < u'0' || text[pos] > u'9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[pos] - u'0');
    if (magnitude > limit) return false;
  }
  // Negated in 64 bits because 2147483648, allowed after a minus, has no positive 32-bit form.
  value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
  return true;
}

}  // namespace aurivo
