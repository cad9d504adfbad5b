/*
 * Turns the bytes of an INI file into sections of key/value entries and answers lookups from
 * memory. LoadFile drives the chain: the byte-order mark sets encoding_, DecodeLines reads
 * encoding_ to fill lines_, and BuildSections turns lines_ into defines_, so these steps cannot
 * change places. The lookups go through FindDefine and see just what the last load left in
 * defines_.
 */
#include "settings/IniMgr.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <new>

#include "base/FilePath.h"
#include "base/RegularFile.h"

namespace aurivo {

namespace {

// Splits wide text at line feeds; runs of line feeds yield no empty piece.
// Each piece loses its blanks, then its carriage returns, at both ends.
void SplitIntoLines(std::u16string_view text, std::vector<std::u16string>& lines) {
  // With "a\n\nb" the pieces are [0,1), the empty [2,2), which is skipped, and [3,4); start then
  // becomes 5 and ends the loop. A start equal to the size, after a final line feed, finds nothing
  // and adds no piece.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) {
      std::u16string piece(text.substr(start, end - start));
      // Blanks go first, so one standing before the carriage return survives here: "k=v \r"
      // becomes "k=v ". A piece holding just "\r" becomes an empty string and is still stored, so
      // readers of lines_ must expect empty lines.
      TrimChar(piece, u' ');
      TrimChar(piece, u'\r');
      lines.push_back(std::move(piece));
    }
    start = end + 1;
  }
}

// Shifting single bytes together keeps the result independent of the machine's byte order and of
// the alignment of p.
std::uint32_t ReadUnit32(const std::uint8_t* p, bool bigEndian) {
  if (bigEndian) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  }
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[0]};
}

bool StartsWith(const std::u16string& s, char16_t c) { return !s.empty() && s.front() == c; }

// The length test keeps front() and back() off an empty string and makes substr(1, size - 2) valid
// for callers. "[]" passes and names a section "".
bool IsHeader(const std::u16string& line) { return line.size() >= 2 && line.front() == u'[' && line.back() == u']'; }

}  // namespace

std::u16string TrimChar(std::u16string& text, char16_t c) {
  const std::size_t first = text.find_first_not_of(c);
  // Text made of c alone, or empty text, has no first kept character; substr would throw on npos.
  if (first == std::u16string::npos) {
    text.clear();
  } else {
    const std::size_t last = text.find_last_not_of(c);
    text = text.substr(first, last - first + 1);
  }
  return text;
}

DetectedEncoding DetectEncoding(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {kIniSingleByte, 0};
  if (size >= 4) {
    // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 one FF FE, so it has to be
    // tested first, or such a file would be split into 16-bit units.
    if (data[0] == 0xFF && data[1] == 0xFE && data[2] == 0x00 && data[3] == 0x00) return {kIniUtf32Le, 4};
    if (data[0] == 0x00 && data[1] == 0x00 && data[2] == 0xFE && data[3] == 0xFF) return {kIniUtf32Be, 4};
  }
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return {kIniUtf8, 3};
  if (data[0] == 0xFF && data[1] == 0xFE) return {kIniUtf16Le, 2};
  if (data[0] == 0xFE && data[1] == 0xFF) return {kIniUtf16Be, 2};
  return {kIniSingleByte, 0};
}

bool DecodeUtf8Bmp(const std::uint8_t* data, std::size_t size, std::u16string& out) {
  // First pass: validate and count code points, so the output is sized once.
  auto sequenceLength = [](std::uint8_t lead) -> std::size_t {
    if (lead <= 0x7F) return 1;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xF8 && lead <= 0xFB) return 5;
    if (lead >= 0xFC && lead <= 0xFD) return 6;
    // Continuation bytes 80 to BF and the bytes FE and FF cannot start a sequence; 0 makes the
    // caller reject the text.
    return 0;
  };
  std::size_t count = 0;
  for (std::size_t i = 0; i < size;) {
    const std::size_t length = sequenceLength(data[i]);
    // Comparing with size - i, which is positive here, catches a sequence cut off by the end
    // before its bytes are read.
    if (length == 0 || length > size - i) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((data[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
    ++count;
  }
  // Second pass: assemble the code points; anything past U+FFFF fails.
  std::u16string decoded;
  decoded.reserve(count);
  // Indexed by sequence length, this keeps the payload bits of the lead byte. E2 82 AC has length
  // 3: E2 & 0F is 2, then 2 << 6 | 02 is 82, then 82 << 6 | 2C is 20AC.
  static constexpr std::uint8_t kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
  for (std::size_t i = 0; i < size;) {
    const std::size_t length = sequenceLength(data[i]);
    std::uint32_t cp = data[i] & kLeadMask[length];
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (data[i + k] & 0x3F);
    // One char16_t holds one code point here and no surrogate pairs are made, so a single
    // character such as U+1F600 fails the whole text.
    if (cp > 0xFFFF) return false;
    decoded.push_back(static_cast<char16_t>(cp));
    i += length;
  }
  // out is assigned on success alone; a failed decode leaves the caller's string as it was.
  out = std::move(decoded);
  return true;
}

CIniMgr::~CIniMgr() { Clear(); }

// Destroys the sections, so pointers and references taken from defines() or FindDefine end here.
// filePath_ and encoding_ keep their values.
void CIniMgr::Clear() {
  defines_.clear();
  lines_.clear();
}

std::uint32_t CIniMgr::LoadFile(const std::u16string& path) {
  filePath_ = path;
  // Only a regular file is opened: a FIFO would wait for a writer for
  // ever, a device would never end.
  std::string bytes;
  // These early returns come before Clear, so a file that cannot be read leaves the earlier
  // content in place, although filePath_ already names the new one.
  switch (ReadRegularFile(path, kIniMaxFileBytes, bytes)) {
    case FileRead::kRead: break;
    case FileRead::kNotRegular: return kIniNotRegularFile;
    case FileRead::kTooLarge: return kIniNoMemory;
    case FileRead::kMissing:
    case FileRead::kFailed: return kIniCannotOpen;
  }
  std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
  bytes.clear();

  Clear();
  const DetectedEncoding detected = DetectEncoding(buffer.data(), buffer.size());
  encoding_ = detected.encoding;
  if (!DecodeLines(buffer, detected.markLength)) {
    Clear();
    return kIniCannotDecode;
  }
  if (!BuildSections()) return kIniSectionNotAllocated;
  return kIniLoaded;
}

// offset must not exceed data.size(), or size would wrap; the mark lengths from DetectEncoding
// keep to that.
bool CIniMgr::DecodeLines(std::vector<std::uint8_t>& data, std::size_t offset) {
  std::uint8_t* text = data.data() + offset;
  const std::size_t size = data.size() - offset;
  std::u16string wide;
  switch (encoding_) {
    case kIniSingleByte:
      // Bytes above 0x7F become the code units of the same value (Latin-1).
      wide.assign(text, text + size);
      break;
    case kIniUtf8:
      if (!DecodeUtf8Bmp(text, size, wide)) return false;
      break;
    case kIniUtf16Le:
    case kIniUtf16Be: {
      // A trailing odd byte is not part of any unit and is ignored.
      const bool bigEndian = encoding_ == kIniUtf16Be;
      wide.resize(size / 2);
      for (std::size_t i = 0; i < wide.size(); ++i) {
        // For big-endian the low byte is the second of the pair: 4F 60 gives lo 60, hi 4F and the
        // unit 4F60.
        const std::uint8_t lo = text[2 * i + (bigEndian ? 1 : 0)];
        const std::uint8_t hi = text[2 * i + (bigEndian ? 0 : 1)];
        wide[i] = static_cast<char16_t>(lo | (hi << 8));
      }
      break;
    }
    case kIniUtf32Le:
    case kIniUtf32Be: {
      // Unlike UTF-16, a length that is not a multiple of four rejects the file.
      if (size % 4 != 0) return false;
      const bool bigEndian = encoding_ == kIniUtf32Be;
      wide.resize(size / 4);
      for (std::size_t i = 0; i < wide.size(); ++i) {
        const std::uint32_t unit = ReadUnit32(text + 4 * i, bigEndian);
        if (unit > 0xFFFF) return false;
        wide[i] = static_cast<char16_t>(unit);
      }
      break;
    }
  }
  // Appends to lines_, which LoadFile has emptied beforehand.
  SplitIntoLines(wide, lines_);
  return true;
}

bool CIniMgr::BuildSections() {
  // Stays null until the first header, so lines before it belong to no section and are dropped. It
  // points at the heap object, not at the slot in defines_, and so stays valid while that vector
  // grows.
  CIniSectionDefine* current = nullptr;
  for (const std::u16string& line : lines_) {
    if (line.empty() || line.front() == u';') continue;
    if (IsHeader(line)) {
      std::unique_ptr<CIniSectionDefine> define(new (std::nothrow) CIniSectionDefine);
      if (!define) return false;
      define->name = line.substr(1, line.size() - 2);
      // The header is kept as the first raw line because the second pass takes section.name from
      // it.
      define->rawLines.push_back(line);
      current = define.get();
      defines_.push_back(std::move(define));
    } else if (current != nullptr) {
      current->rawLines.push_back(line);
    }
  }
  for (const auto& define : defines_) {
    CIniSection& section = define->section;
    // A copy, since TrimChar works in place and rawLines must keep the text as read.
    for (std::u16string line : define->rawLines) {
      TrimChar(line, u' ');
      TrimChar(line, u'\r');
      TrimChar(line, u'\n');
      if (line.empty() || StartsWith(line, u';')) continue;
      if (IsHeader(line)) {
        section.name = line.substr(1, line.size() - 2);
        continue;
      }
      const std::size_t equals = line.find(u'=');
      // A line without '=' or with nothing before it makes no entry, so no stored name is empty.
      // "a=b=c" gives the name "a" and the value "b=c"; "a=" gives an empty value.
      if (equals == std::u16string::npos || equals == 0) continue;
      section.values.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
  }
  return true;
}

// The first section of that name wins; later duplicates can be reached through defines() alone.
const CIniSectionDefine* CIniMgr::FindDefine(const std::u16string& section) const {
  for (const auto& define : defines_) {
    if (define->name == section) return define.get();
  }
  return nullptr;
}

bool CIniMgr::HasSection(const std::u16string& section) const { return FindDefine(section) != nullptr; }

void CIniMgr::GetKeyNames(const std::u16string& section, std::vector<std::u16string>& names) const {
  names.clear();
  const CIniSectionDefine* define = FindDefine(section);
  if (define == nullptr) return;
  for (const VALUE_NAME_DEFINE& entry : define->section.values) names.push_back(entry.name);
}

// An empty result can also mean an entry stored with an empty value. Of "a=1" and "a=2" in one
// section the first, "1", is returned.
std::u16string CIniMgr::GetKeyValue(const std::u16string& section, const std::u16string& key) const {
  if (key.empty()) return {};
  const CIniSectionDefine* define = FindDefine(section);
  if (define == nullptr) return {};
  for (const VALUE_NAME_DEFINE& entry : define->section.values) {
    if (entry.name == key) return entry.value;
  }
  return {};
}

}  // namespace aurivo
