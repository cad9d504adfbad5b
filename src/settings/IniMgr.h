// CIniMgr: the program's own read-only reader for INI text files.
//
// It loads a whole file, recognises UTF-8, UTF-16 and UTF-32 by their
// byte-order mark (no mark: one byte per character), splits the text into
// lines and sections, and answers exact, case-sensitive lookups. Unlike the
// profile functions it keeps every duplicate and trims nothing inside a
// line, so "Key = Value" stores the key "Key " and the value " Value".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace aurivo {

// The encoding found by the byte-order-mark test.
enum IniEncoding : std::int32_t {
  kIniSingleByte = 0,
  kIniUtf8 = 1,
  kIniUtf16Le = 2,
  kIniUtf16Be = 3,
  kIniUtf32Le = 4,
  kIniUtf32Be = 5,
};

// LoadFile results.
enum IniLoadResult : std::uint32_t {
  kIniLoaded = 0,
  kIniCannotOpen = 1,
  kIniLengthUnknown = 2,
  kIniNoMemory = 3,
  kIniReadFailed = 4,
  kIniCannotDecode = 5,
  kIniSectionNotAllocated = 6,
  kIniNotRegularFile = 7,  // a folder, a FIFO, a device: never opened
};

// The largest file LoadFile reads; a configuration is a few kilobytes.
inline constexpr std::uintmax_t kIniMaxFileBytes = std::uintmax_t{64} << 20;

// One key/value entry: both exactly as they stand around the first '='.
struct VALUE_NAME_DEFINE {
  std::u16string name;
  std::u16string value;
};

class CIniSection {
 public:
  std::u16string name;
  std::vector<VALUE_NAME_DEFINE> values;
};

// One section header line with the lines that follow it.
class CIniSectionDefine {
 public:
  std::u16string name;
  CIniSection section;
  std::vector<std::u16string> rawLines;
};

class CIniMgr {
 public:
  CIniMgr() = default;
  ~CIniMgr();
  CIniMgr(const CIniMgr&) = delete;
  CIniMgr& operator=(const CIniMgr&) = delete;

  // Reads and parses the file; a result of IniLoadResult.
  std::uint32_t LoadFile(const std::u16string& path);

  bool HasSection(const std::u16string& section) const;
  // Empties names, then lists every key of the first section so named.
  void GetKeyNames(const std::u16string& section, std::vector<std::u16string>& names) const;
  // The first matching entry's value; empty when anything is missing.
  std::u16string GetKeyValue(const std::u16string& section, const std::u16string& key) const;
  void Clear();

  IniEncoding encoding() const { return encoding_; }
  const std::u16string& filePath() const { return filePath_; }
  const std::vector<std::u16string>& lines() const { return lines_; }
  const std::vector<std::unique_ptr<CIniSectionDefine>>& defines() const { return defines_; }

 private:
  const CIniSectionDefine* FindDefine(const std::u16string& section) const;
  bool DecodeLines(std::vector<std::uint8_t>& data, std::size_t offset);
  bool BuildSections();

  IniEncoding encoding_ = kIniSingleByte;
  std::u16string filePath_;
  std::vector<std::u16string> lines_;
  std::vector<std::unique_ptr<CIniSectionDefine>> defines_;
};

// Removes every leading and trailing occurrence of c from text in place and
// returns a copy of the result.
std::u16string TrimChar(std::u16string& text, char16_t c);

// The byte-order-mark test: the encoding and how many bytes the mark takes.
struct DetectedEncoding {
  IniEncoding encoding;
  std::size_t markLength;
};
DetectedEncoding DetectEncoding(const std::uint8_t* data, std::size_t size);

// Strict UTF-8 decoding into 16-bit units (Basic Multilingual Plane only);
// false on a malformed or cut-short sequence or a value above U+FFFF.
bool DecodeUtf8Bmp(const std::uint8_t* data, std::size_t size, std::u16string& out);

}  // namespace aurivo
