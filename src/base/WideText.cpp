/*
 * Converts text between UTF-16 code units and UTF-8 bytes, and compares names without regard to
 * case. Both UTF-8 readers share one decoder and differ only in the callable that turns a rejected
 * byte into a code unit. Encoding and decoding go one code point at a time through the append
 * helpers. Equality, ordering and sorting rest on the same per-unit fold, so they agree on which
 * letters belong together. Nothing here keeps state, so calls may come in any order.
 */
#include "base/WideText.h"

#include <algorithm>
#include <cstdint>

namespace aurivo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Splits cp into groups of six bits behind a lead byte: 0x20AC becomes E2 82 AC. Surrogates are
// not checked here, so the caller must have paired or replaced them.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // The remaining 20 bits are split in halves of ten: 0x1F600 leaves 0xF600, which gives 0xD83D
    // and 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Simple lower-case mapping for the ranges names are written in: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic.
char16_t FoldCase(char16_t c) {
  if (c < 0x80) return AsciiLower(c);
  // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  // Here a capital stands directly before its small letter. Capitals are the even units in this
  // run, the odd ones from 0x139, the even ones again from 0x14A and the odd ones from 0x179, so
  // each run needs its own parity test.
  if (c >= 0x100 && c <= 0x137 && (c % 2) == 0) return static_cast<char16_t>(c + 1);
  if (c >= 0x139 && c <= 0x148 && (c % 2) == 1) return static_cast<char16_t>(c + 1);
  if (c >= 0x14A && c <= 0x177 && (c % 2) == 0) return static_cast<char16_t>(c + 1);
  // The small form of this letter lies back in Latin-1, where neither the parity rule nor a fixed
  // offset of the other ranges would reach it.
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E && (c % 2) == 1) return static_cast<char16_t>(c + 1);
  // 0x3A2 is an unassigned gap in the Greek capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  return c;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    // The bounds test must come before the reads of text[i + 1], or a high surrogate at the very
    // end would read past the text.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Advancing i here consumes the low half, so the loop does not meet it again as a lone
      // surrogate.
      char32_t low = text[++i];
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // Only this one unit is replaced; the unit after an unpaired high surrogate is examined
      // afresh.
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

namespace {

// Decodes well-formed sequences; each other byte becomes invalid(byte).
template <typename Invalid>
std::u16string DecodeUtf8(std::string_view text, Invalid invalid) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    // Stays 0 for a byte that cannot lead a sequence (0x80 to 0xC1, 0xF5 to 0xFF), which marks it
    // invalid below. Leaving out 0xC0 and 0xC1 also means that two-byte forms need no overlong
    // test.
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
    }
    // A sequence cut off by the end of the text fails here, before a missing byte is read.
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Reject overlong forms, surrogates and values past U+10FFFF.
    if (valid && ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) ||
                  cp > 0x10FFFF)) {
      valid = false;
    }
    if (!valid) {
      // Only the lead byte is consumed, and the bytes after it are tried again as leads: E2 82 41
      // yields two invalid units and then "A".
      out.push_back(invalid(lead));
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += length;
  }
  return out;
}

}  // namespace

std::u16string FromUtf8(std::string_view text) {
  return DecodeUtf8(text, [](std::uint8_t) { return static_cast<char16_t>(kReplacement); });
}

std::u16string FromUtf8KeepingBytes(std::string_view text) {
  // Bytes below 0x80 always decode, so the units made here lie between 0xDC80 and 0xDCFF.
  return DecodeUtf8(text, [](std::uint8_t byte) { return static_cast<char16_t>(0xDC00 + byte); });
}

std::u16string WidenAscii(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended to 0xFFxx
  // where char is signed.
  for (char c : text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

int CompareIgnoreCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t fa = FoldCase(a[i]);
    const char16_t fb = FoldCase(b[i]);
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Reached only when both texts fold to the same units. The raw units then decide, so "A" comes
  // before "a" and 0 means identical texts.
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

void SortIgnoreCase(std::vector<std::u16string>& names) {
  // std::sort does not keep the order of equal elements, but here only identical strings compare
  // equal, so the result is still fixed.
  std::sort(names.begin(), names.end(),
            [](const std::u16string& a, const std::u16string& b) { return CompareIgnoreCase(a, b) < 0; });
}

}  // namespace aurivo
