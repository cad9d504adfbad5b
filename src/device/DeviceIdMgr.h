// CDeviceIdMgr: the supported-device list of the program configuration
// file. Each entry is a hardware-ID pattern ("X" matches any character)
// followed by the same pattern encrypted with DES under the build's key,
// in base64; an entry counts only when it decrypts to its own pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/DesCipher.h"
#include "settings/IniMgr.h"

namespace aurivo {

// LoadDeviceList results.
enum DeviceListResult : std::uint32_t {
  kDeviceListLoaded = 0,
  kDeviceListFileRefused = 1,
  kDeviceListNoSection = 2,
  kDeviceListNoKeys = 3,
  kDeviceListParseStopped = 4,
};

// Sizes of the working areas.
inline constexpr std::size_t kDecodedAreaBytes = 1024;
inline constexpr std::size_t kPlainAreaBytes = 4096;

// The key the build signs entries with (see the AURIVO_DEVICE_LIST_KEY
// build setting).
std::string_view BuildDeviceListKey();

class CDeviceIdMgr {
 public:
  using EntryMap = std::multimap<std::u16string, std::u16string>;

  // keyText: the signing key; its first eight bytes are used.
  CDeviceIdMgr(DesCipher& cipher, std::string_view keyText);

  std::uint32_t LoadDeviceList(const std::u16string& path, const std::u16string& section);
  // 0 when every text was examined, 1 when an empty part stopped the walk.
  std::uint32_t ParseDeviceEntries(const std::vector<std::u16string>& texts, EntryMap& entries);

  const std::vector<std::u16string>& entryTexts() const { return entryTexts_; }
  // Accepted entries: trimmed pattern to trimmed base64 text, in key order.
  const EntryMap& entries() const { return entries_; }

 private:
  DesCipher& cipher_;
  std::string keyText_;
  CIniMgr ini_;
  std::vector<std::u16string> entryTexts_;
  EntryMap entries_;
};

// "A"-"Z" 0-25, "a"-"z" 26-51, "0"-"9" 52-61, "+" 62, "/" 63, "=" 64;
// 0 on success, 1 for any other character.
std::uint32_t Base64CharValue(std::uint8_t c, std::uint8_t& value);

// Decodes text into area; length is the area's capacity on entry and the
// byte count on success. 1: length not a positive multiple of 4; 2: the
// decoded size would reach the capacity; 3: a character outside the alphabet.
std::uint32_t Base64Decode(std::span<const std::uint8_t> text, std::span<std::uint8_t> area, std::size_t& length);

// DES-CBC decryption with the first eight bytes of keyText (zero-filled).
// length is the capacity on entry and the plaintext length on success.
// -1: not a multiple of 8; 1-3: the cipher's step that failed; 4: the
// capacity is smaller than the cipher text.
int DesDecryptBlocks(DesCipher& cipher, std::span<const std::uint8_t> cipherText, std::span<std::uint8_t> area,
                     std::size_t& length, std::string_view keyText);

// Base64-decodes and decrypts one entry's text into plain (zeroed first
// over length). 0 ok, 1 decoding refused, 2 decryption refused.
std::uint32_t DecryptEntryText(DesCipher& cipher, std::span<const std::uint8_t> base64Text,
                               std::span<std::uint8_t> plain, std::size_t& length, std::string_view keyText);

std::string Base64Encode(std::span<const std::uint8_t> bytes);

// The base64 text that makes pattern (ASCII) an accepted entry under
// keyText; "" when the cipher fails.
std::string SignDevicePattern(DesCipher& cipher, std::string_view pattern, std::string_view keyText);

}  // namespace aurivo
