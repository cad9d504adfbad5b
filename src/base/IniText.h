// The text model of INI files shared by the profile stores: a file's bytes
// decoded into lines that keep their own line ends, so that encoding them
// again gives back the same bytes. Kept apart from the file handling so it
// can be fuzzed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aurivo::ini_text {

enum class TextEncoding { kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };

struct Line {
  std::u16string text;        // without the line end
  std::u16string terminator;  // "\r\n", "\n" or "" for a last line without one
};

struct Document {
  TextEncoding encoding = TextEncoding::kUtf8;
  std::vector<Line> lines;
  std::string trailingByte;  // an odd byte at the end of UTF-16 text, kept as is
};

// Decodes bytes. Bytes that are not UTF-8 in a file without a mark are
// kept as the code units U+DC80..U+DCFF and written back unchanged.
Document Decode(std::string_view bytes);
std::string Encode(const Document& document);

// The value of key in section, quotes stripped, or nothing when missing.
std::optional<std::u16string> Find(const Document& document, std::u16string_view section, std::u16string_view key);

// Sets key in section to value, changing or adding one line.
void Set(Document& document, std::u16string_view section, std::u16string_view key, std::u16string_view value);

}  // namespace aurivo::ini_text
