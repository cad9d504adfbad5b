#include "settings/ProfileValues.h"

#include <cstdint>
#include <limits>

namespace aurivo {

std::u16string ReadProfileValue(ProfileStore& store, const std::u16string& file,
                                const std::u16string& section, const std::u16string& key) {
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

std::size_t SplitCommaList(std::u16string_view text, std::span<std::u16string> slots) {
  if (!slots.empty()) slots[0].clear();
  if (text.empty()) return 0;

  std::size_t count = 0;
  auto store = [&](std::u16string item) {
    if (count < slots.size()) slots[count] = KeepWidth(std::move(item), kCommaSlotChars - 1);
    ++count;
  };

  std::size_t pos = 0;
  while (true) {
    std::u16string item;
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
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                      : std::numeric_limits<int>::max();
  bool overflow = false;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
    magnitude = magnitude * 10 + (text[pos] - u'0');
    if (magnitude > limit) {
      overflow = true;
      magnitude = limit;
    }
    ++pos;
  }
  if (pos == digitsStart) {
    value = 0;
    return 0;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return overflow ? std::u16string_view::npos : pos;
}

}  // namespace

int LenientDecimal(std::u16string_view text) {
  int value = 0;
  ParseDecimalPrefix(text, value);
  return value;
}

bool StrictDecimal(std::u16string_view text, int& value) {
  int parsed = 0;
  const std::size_t consumed = ParseDecimalPrefix(text, parsed);
  if (consumed == 0 || consumed != text.size()) return false;
  value = parsed;
  return true;
}

}  // namespace aurivo
