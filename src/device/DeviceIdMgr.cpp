/*
 * Loads the supported hardware-ID patterns and admits an entry only if its base64 text decrypts,
 * under the given key, to the pattern written beside it. LoadDeviceList gathers the section's
 * values, and ParseDeviceEntries splits each one and passes its second part to DecryptEntryText,
 * which chains Base64Decode into DesDecryptBlocks. SignDevicePattern goes the other way,
 * encrypting and then encoding. The length arguments of the decoding functions carry the capacity
 * in and the byte count out, and change only on success, so they must be set before each call.
 */
#include "device/DeviceIdMgr.h"

#include <algorithm>
#include <array>

#include "device/BuildSettings.h"

namespace aurivo {

namespace {

// Signing and checking both build their key here, so a long text is cut and a short one
// zero-filled alike on both sides. If they differed, signed entries would no longer decrypt to
// their pattern.
DesKey MakeKey(std::string_view keyText) {
  DesKey key{};
  for (std::size_t i = 0; i < key.size() && i < keyText.size(); ++i) {
    key[i] = static_cast<std::uint8_t>(keyText[i]);
  }
  return key;
}

}  // namespace

std::string_view BuildDeviceListKey() { return kDeviceListKey; }

std::uint32_t Base64CharValue(std::uint8_t c, std::uint8_t& value) {
  if (c >= 'A' && c <= 'Z') {
    value = static_cast<std::uint8_t>(c - 'A');
  } else if (c >= 'a' && c <= 'z') {
    value = static_cast<std::uint8_t>(c - 'a' + 26);
  } else if (c >= '0' && c <= '9') {
    value = static_cast<std::uint8_t>(c - '0' + 52);
  } else if (c == '+') {
    value = 62;
  } else if (c == '/') {
    value = 63;
  } else if (c == '=') {
    // Padding gets a value of its own so that Base64Decode does not refuse it as a foreign
    // character. In a padded last group, the bytes this value spills into are the ones left out of
    // the count.
    value = 64;
  } else {
    return 1;
  }
  return 0;
}

std::uint32_t Base64Decode(std::span<const std::uint8_t> text, std::span<std::uint8_t> area, std::size_t& length) {
  const std::size_t size = text.size();
  if (size == 0 || size % 4 != 0) return 1;
  const std::size_t capacity = std::min(length, area.size());
  // The size is taken as if there were no padding, and reaching the capacity is already refused.
  // An area of 1024 bytes therefore takes at most 341 groups, which is 1364 characters or 1023
  // bytes.
  if ((size / 4) * 3 >= capacity) return 2;

  std::size_t produced = 0;
  for (std::size_t group = 0; group < size; group += 4) {
    std::uint8_t v[4];
    for (std::size_t k = 0; k < 4; ++k) {
      if (Base64CharValue(text[group + k], v[k]) != 0) return 3;
    }
    // Four 6-bit values are regrouped into three bytes, and the casts drop the bits shifted out at
    // the top: "QUJD" has the values 16, 20, 9 and 3 and gives 65, 66 and 67, which is "ABC".
    const std::uint8_t bytes[3] = {
        static_cast<std::uint8_t>((v[0] << 2) | (v[1] >> 4)),
        static_cast<std::uint8_t>((v[1] << 4) | (v[2] >> 2)),
        static_cast<std::uint8_t>((v[2] << 6) | v[3]),
    };
    std::size_t count = 3;
    // Only the last group can yield fewer than three bytes: "QQ==" gives the single byte 0x41.
    if (group + 4 == size) {
      if (text[group + 2] == '=') {
        count = 1;
      } else if (text[group + 3] == '=') {
        count = 2;
      }
    }
    for (std::size_t k = 0; k < count; ++k) area[produced++] = bytes[k];
  }
  length = produced;
  return 0;
}

int DesDecryptBlocks(DesCipher& cipher, std::span<const std::uint8_t> cipherText, std::span<std::uint8_t> area,
                     std::size_t& length, std::string_view keyText) {
  // DES works on blocks of eight bytes, so any other length cannot be whole cipher text.
  if (cipherText.size() % 8 != 0) return -1;
  std::vector<std::uint8_t> plain;
  const std::uint32_t result =
      cipher.Decrypt(MakeKey(keyText), std::vector<std::uint8_t>(cipherText.begin(), cipherText.end()), plain);
  if (result != kDesOk) return static_cast<int>(result);
  const std::size_t capacity = std::min(length, area.size());
  // The bound is the cipher text's length. The copy below has no check of its own and relies on
  // the plaintext being no longer than that.
  if (capacity < cipherText.size()) return 4;
  std::copy(plain.begin(), plain.end(), area.begin());
  length = plain.size();
  return 0;
}

std::uint32_t DecryptEntryText(DesCipher& cipher, std::span<const std::uint8_t> base64Text,
                               std::span<std::uint8_t> plain, std::size_t& length, std::string_view keyText) {
  std::array<std::uint8_t, kDecodedAreaBytes> decoded{};
  std::size_t decodedLength = decoded.size();
  if (Base64Decode(base64Text, decoded, decodedLength) != 0) return 1;
  const std::size_t capacity = std::min(length, plain.size());
  // Clears what an earlier use left in the area, so bytes beyond the new plaintext read as zero,
  // and a refused decryption leaves only zeros.
  std::fill(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(capacity), std::uint8_t{0});
  std::size_t plainLength = capacity;
  if (DesDecryptBlocks(cipher, std::span(decoded.data(), decodedLength), plain, plainLength, keyText) != 0) {
    return 2;
  }
  length = plainLength;
  return 0;
}

CDeviceIdMgr::CDeviceIdMgr(DesCipher& cipher, std::string_view keyText) : cipher_(cipher), keyText_(keyText) {}

std::uint32_t CDeviceIdMgr::LoadDeviceList(const std::u16string& path, const std::u16string& section) {
  // A refused file returns before anything is cleared, so a list loaded earlier stays in force.
  // Once past this line the old list is gone, whatever the result.
  if (ini_.LoadFile(path) != kIniLoaded) return kDeviceListFileRefused;
  entryTexts_.clear();
  entries_.clear();
  if (!ini_.HasSection(section)) return kDeviceListNoSection;
  std::vector<std::u16string> names;
  ini_.GetKeyNames(section, names);
  if (names.empty()) return kDeviceListNoKeys;
  for (const std::u16string& name : names) entryTexts_.push_back(ini_.GetKeyValue(section, name));
  // Entries accepted before the stop remain in entries_, so this result does not mean an empty
  // list.
  if (ParseDeviceEntries(entryTexts_, entries_) == 1) return kDeviceListParseStopped;
  return kDeviceListLoaded;
}

std::uint32_t CDeviceIdMgr::ParseDeviceEntries(const std::vector<std::u16string>& texts, EntryMap& entries) {
  for (const std::u16string& text : texts) {
    // The first comma separates the parts; base64 text holds none itself. A text without a comma
    // is passed over, whereas an empty part below ends the whole walk and leaves later texts
    // unexamined.
    const std::size_t comma = text.find(u',');
    if (comma == std::u16string::npos) continue;
    std::u16string pattern = text.substr(0, comma);
    std::u16string cipherText = text.substr(comma + 1);
    TrimChar(pattern, u' ');
    TrimChar(cipherText, u' ');
    if (pattern.empty() || cipherText.empty()) return 1;

    // One byte per character. A character beyond one byte cannot be base64;
    // it becomes a byte outside the alphabet instead of its low byte, which
    // could pass for a letter.
    std::vector<std::uint8_t> base64;
    base64.reserve(cipherText.size());
    for (char16_t c : cipherText) base64.push_back(c <= 0xFF ? static_cast<std::uint8_t>(c) : 0xFF);

    // One byte more than the area so the plaintext always ends in a zero.
    std::vector<std::uint8_t> plain(kPlainAreaBytes + 1, 0);
    // Set anew for each entry, because a successful call replaces it with the plaintext length.
    std::size_t length = kPlainAreaBytes;
    if (DecryptEntryText(cipher_, base64, std::span(plain.data(), kPlainAreaBytes), length, keyText_) != 0) {
      continue;
    }
    // length is at most kPlainAreaBytes, so this index reaches the spare last byte at the
    // furthest.
    plain[length] = 0;
    std::u16string decrypted;
    // Stopping at the first zero keeps zero bytes after the text from spoiling the comparison.
    for (std::size_t i = 0; i < length && plain[i] != 0; ++i) decrypted.push_back(plain[i]);
    // The comparison is exact, case included, although IsSupportedHardwareId later ignores case.
    // Repeated patterns are kept side by side, since the map is a multimap.
    if (decrypted == pattern) entries.emplace(pattern, cipherText);
  }
  return 0;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Missing bytes at the end count as zero and their characters become "=": the single byte 0x41
    // makes the triple 0x410000 and the text "QQ==".
    const std::uint32_t b0 = bytes[i];
    const std::uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const std::uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const std::uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
    out.push_back(kAlphabet[(triple >> 18) & 0x3F]);
    out.push_back(kAlphabet[(triple >> 12) & 0x3F]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(triple >> 6) & 0x3F] : '=');
    out.push_back(i + 2 < bytes.size() ? kAlphabet[triple & 0x3F] : '=');
  }
  return out;
}

// The pattern has to be given just as it will stand in the list, in the same case and without
// outer spaces, because ParseDeviceEntries trims its copy and then compares exactly.
std::string SignDevicePattern(DesCipher& cipher, std::string_view pattern, std::string_view keyText) {
  std::vector<std::uint8_t> cipherText;
  if (cipher.Encrypt(MakeKey(keyText), std::vector<std::uint8_t>(pattern.begin(), pattern.end()), cipherText) !=
      kDesOk) {
    return {};
  }
  return Base64Encode(cipherText);
}

}  // namespace aurivo
