/*
 * Reads and edits INI text while leaving untouched lines as they were. Decode picks an encoding
 * from the leading bytes and splits the text into lines, Find and Set work on those lines, and
 * Encode joins them again behind the same byte order mark. No parsed form is stored: each lookup
 * parses the raw lines afresh, so an edit to a line's text is all that Set needs to do. Names are
 * compared without regard to case or surrounding blanks, and the first match wins for sections and
 * keys alike.
 */
#include "base/IniText.h"

#include <cstdint>

#include "base/WideText.h"

namespace aurivo::ini_text {

namespace {

// Code units that stand for undecodable bytes of a file without a mark.
constexpr char16_t kEscapeBase = 0xDC00;

// Line ends are not listed, since SplitLines has already taken them off.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Reverses FromUtf8KeepingBytes: a byte 0xE9 that was kept as U+DCE9 is written as 0xE9 again.
void EncodeUtf8(std::u16string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xDC80 && unit <= 0xDCFF) {
      // An escaped byte (a lone low surrogate cannot come from UTF-8 text).
      out.push_back(static_cast<char>(unit - kEscapeBase));
      continue;
    }
    // Both halves of a surrogate pair must be converted together, as neither is a character alone.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += ToUtf8(text.substr(i, 2));
      ++i;
      continue;
    }
    out += ToUtf8(text.substr(i, 1));
  }
}

// Cuts after "\r\n", "\n" or a lone "\r". "a\r\nb" gives "a" with "\r\n" and "b" with an empty
// terminator; empty text gives no lines, and a final line end adds no empty line.
void SplitLines(std::u16string_view text, std::vector<Line>& lines) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    Line line{std::u16string(text.substr(start, end - start)), {}};
    if (end < text.size()) {
      const bool crlf = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
      line.terminator = text.substr(end, crlf ? 2 : 1);
      end += crlf ? 2 : 1;
    }
    lines.push_back(std::move(line));
    start = end;
  }
}

// What one line is, as the profile functions see it.
struct Parsed {
  // Only blank lines are kOther. A line starting with ';' gets no special treatment: "; x=1" is a
  // key named "; x", which does not match "x".
  enum class Kind { kOther, kHeader, kKey } kind = Kind::kOther;
  std::u16string_view name;  // header name or key, trimmed
  bool hasValue = false;
  std::u16string_view value;  // trimmed
};

// The views in the result point into the given text, which must outlive them and stay unchanged.
// Text after a header's ']' is ignored.
Parsed ParseLine(std::u16string_view text) {
  Parsed parsed;
  const std::u16string_view line = Trim(text);
  if (line.empty()) return parsed;
  if (line.front() == u'[') {
    // Without a closing bracket the line falls through and is read as a key.
    const std::size_t close = line.find(u']');
    if (close != std::u16string_view::npos) {
      parsed.kind = Parsed::Kind::kHeader;
      parsed.name = Trim(line.substr(1, close - 1));
      return parsed;
    }
  }
  parsed.kind = Parsed::Kind::kKey;
  // The first '=' divides the line, so "a=b=c" is key "a" with value "b=c".
  const std::size_t equals = line.find(u'=');
  if (equals == std::u16string_view::npos) {
    parsed.name = line;
  } else {
    parsed.name = Trim(line.substr(0, equals));
    parsed.hasValue = true;
    parsed.value = Trim(line.substr(equals + 1));
  }
  return parsed;
}

// The line range [begin, end) of the first section so named: begin is the
// header line (or 0 for the nameless part before the first header, which
// has no header line). Returns false when there is no such section.
bool FindSection(const Document& document, std::u16string_view section, std::size_t& begin, std::size_t& end,
                 bool& hasHeader) {
  const std::u16string_view wanted = Trim(section);
  // An empty name means the part before the first header. It counts as found from the start, even
  // in an empty document, and the first header ends it.
  bool found = wanted.empty();
  begin = 0;
  hasHeader = false;
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const Parsed parsed = ParseLine(document.lines[i].text);
    if (parsed.kind != Parsed::Kind::kHeader) continue;
    if (found) {
      end = i;
      return true;
    }
    // A later section with the same name is not reached, because the next header of whatever name
    // ends the range.
    if (EqualsIgnoreCase(parsed.name, wanted)) {
      found = true;
      begin = i;
      hasHeader = true;
    }
  }
  end = document.lines.size();
  return found;
}

// Index of the first line of [begin, end) that is key, or end.
std::size_t FindKey(const Document& document, std::size_t begin, std::size_t end, std::u16string_view key) {
  const std::u16string_view wanted = Trim(key);
  for (std::size_t i = begin; i < end; ++i) {
    const Parsed parsed = ParseLine(document.lines[i].text);
    if (parsed.kind == Parsed::Kind::kKey && EqualsIgnoreCase(parsed.name, wanted)) return i;
  }
  return end;
}

// New lines take the first line end found in the document, or "\r\n" if it has none.
std::u16string DefaultTerminator(const Document& document) {
  for (const Line& line : document.lines) {
    if (!line.terminator.empty()) return line.terminator;
  }
  return u"\r\n";
}

}  // namespace

Document Decode(std::string_view bytes) {
  Document document;
  std::u16string text;
  auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (bytes.size() >= 2 && ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) || (byteAt(0) == 0xFE && byteAt(1) == 0xFF))) {
    const bool bigEndian = byteAt(0) == 0xFE;
    document.encoding = bigEndian ? TextEncoding::kUtf16Be : TextEncoding::kUtf16Le;
    // Whole units after the two-byte mark: 7 bytes give (7 - 2) / 2 = 2 units, and the odd last
    // byte goes to trailingByte.
    const std::size_t units = (bytes.size() - 2) / 2;
    text.resize(units);
    for (std::size_t i = 0; i < units; ++i) {
      const std::uint8_t first = byteAt(2 + 2 * i);
      const std::uint8_t second = byteAt(3 + 2 * i);
      text[i] = bigEndian ? static_cast<char16_t>((first << 8) | second) : static_cast<char16_t>((second << 8) | first);
    }
    if ((bytes.size() - 2) % 2 != 0) document.trailingByte = std::string(bytes.substr(bytes.size() - 1));
  } else if (bytes.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
    document.encoding = TextEncoding::kUtf8Bom;
    text = FromUtf8KeepingBytes(bytes.substr(3));
  } else {
    document.encoding = TextEncoding::kUtf8;
    text = FromUtf8KeepingBytes(bytes);
  }
  SplitLines(text, document.lines);
  return document;
}

// Lines are joined with their own terminators, so mixed line ends survive.
std::string Encode(const Document& document) {
  std::u16string text;
  for (const Line& line : document.lines) {
    text += line.text;
    text += line.terminator;
  }
  std::string out;
  switch (document.encoding) {
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be: {
      const bool bigEndian = document.encoding == TextEncoding::kUtf16Be;
      out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
      for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
      }
      out += document.trailingByte;
      break;
    }
    case TextEncoding::kUtf8Bom:
      out += "\xEF\xBB\xBF";
      EncodeUtf8(text, out);
      break;
    case TextEncoding::kUtf8: EncodeUtf8(text, out); break;
  }
  return out;
}

std::optional<std::u16string> Find(const Document& document, std::u16string_view section, std::u16string_view key) {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool hasHeader = false;
  if (!FindSection(document, section, begin, end, hasHeader)) return std::nullopt;
  // The search starts below the header line; the nameless part has none to skip.
  const std::size_t index = FindKey(document, hasHeader ? begin + 1 : begin, end, key);
  if (index == end) return std::nullopt;
  const Parsed parsed = ParseLine(document.lines[index].text);
  // A key without '=' counts as missing, while "k=" gives an empty value.
  if (!parsed.hasValue) return std::nullopt;
  std::u16string_view value = parsed.value;
  // One matching pair of quotes is removed, and blanks inside it stay. The size test keeps a lone
  // quote from being taken for both ends.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::u16string(value);
}

// Changes the same line Find would read, or adds one. The value is written as given, without
// quotes added.
void Set(Document& document, std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string terminator = DefaultTerminator(document);
  const std::u16string_view trimmedKey = Trim(key);
  std::u16string entry = std::u16string(trimmedKey) + u"=" + std::u16string(value);

  std::size_t begin = 0;
  std::size_t end = 0;
  bool hasHeader = false;
  if (!FindSection(document, section, begin, end, hasHeader)) {
    // An unfinished last line must be ended first, or the new header would be joined to it.
    if (!document.lines.empty() && document.lines.back().terminator.empty()) {
      document.lines.back().terminator = terminator;
    }
    document.lines.push_back({u"[" + std::u16string(Trim(section)) + u"]", terminator});
    document.lines.push_back({std::move(entry), terminator});
    return;
  }

  const std::size_t first = hasHeader ? begin + 1 : begin;
  const std::size_t index = FindKey(document, first, end, key);
  if (index != end) {
    // Keep the line as written up to its '=' and replace only the value.
    std::u16string& text = document.lines[index].text;
    const std::size_t equals = text.find(u'=');
    if (equals == std::u16string::npos) {
      std::size_t indent = 0;
      while (indent < text.size() && IsBlank(text[indent])) ++indent;
      // A bare key has no '=' to keep, so the whole entry replaces it behind its indent.
      text = text.substr(0, indent) + entry;
    } else {
      // Keep the blanks that followed the '=' too: "k = old" becomes "k = new".
      std::size_t valueStart = equals + 1;
      while (valueStart < text.size() && IsBlank(text[valueStart])) ++valueStart;
      text = text.substr(0, valueStart) + std::u16string(value);
    }
    return;
  }

  // A new key goes after the section's last non-blank line.
  std::size_t insertAt = first;
  // Blank lines that separate this section from the next stay below the new key. An empty section
  // gets it right under its header.
  for (std::size_t i = first; i < end; ++i) {
    if (!Trim(document.lines[i].text).empty()) insertAt = i + 1;
  }
  // The line above may be the document's last, without a line end.
  if (insertAt > 0 && document.lines[insertAt - 1].terminator.empty()) {
    document.lines[insertAt - 1].terminator = terminator;
  }
  document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), {std::move(entry), terminator});
}

}  // namespace aurivo::ini_text
