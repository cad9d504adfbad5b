/*
 * Computes the longest input and output report from the raw bytes of a HID report descriptor. One
 * pass decodes item after item: global items change the current size, count and report ID, and
 * each Input or Output item adds its bits to the total of the current ID. Malformed data ends the
 * pass without a result; otherwise the largest total of each kind becomes a byte length.
 */
#include "platform/linux/ReportDescriptor.h"

#include <array>
#include <map>
#include <vector>

namespace aurivo {

namespace {

// Item types and the tags this parser needs (HID 1.11, section 6.2.2).
constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;
constexpr unsigned kMainInput = 0x8;
constexpr unsigned kMainOutput = 0x9;
constexpr unsigned kGlobalReportSize = 0x7;
constexpr unsigned kGlobalReportId = 0x8;
constexpr unsigned kGlobalReportCount = 0x9;
constexpr unsigned kGlobalPush = 0xA;
constexpr unsigned kGlobalPop = 0xB;
constexpr std::uint8_t kLongItemPrefix = 0xFE;

// Deeper Push nesting than any real device uses.
constexpr std::size_t kMaxPushDepth = 32;
// The largest report whose byte length plus the ID byte fits 16 bits.
constexpr std::uint64_t kMaxReportBits = std::uint64_t{0xFFFE} * 8;

// The global items that affect lengths. Push and Pop save and restore the three together, and the
// ID 0 stands for unnumbered reports.
struct GlobalState {
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint32_t reportId = 0;
};

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  // Runs from the last byte to the first, so 34 12 gives 0x1234; an item without data gives 0.
  for (std::size_t i = bytes.size(); i > 0; --i) value = (value << 8) | bytes[i - 1];
  return value;
}

std::uint16_t ByteLength(const std::map<std::uint32_t, std::uint64_t>& bitsById) {
  if (bitsById.empty()) return 0;
  std::uint64_t largest = 0;
  for (const auto& [id, bits] : bitsById) largest = std::max(largest, bits);
  // Rounds up to whole bytes and adds the ID byte: 9 bits give 2 + 1 = 3. At the bit limit the
  // result is 0xFFFF, so the cast loses nothing.
  return static_cast<std::uint16_t>((largest + 7) / 8 + 1);
}

}  // namespace

std::optional<ReportLengths> ParseReportLengths(std::span<const std::uint8_t> descriptor) {
  GlobalState global;
  std::vector<GlobalState> stack;
  std::map<std::uint32_t, std::uint64_t> outputBits;
  std::map<std::uint32_t, std::uint64_t> inputBits;

  std::size_t at = 0;
  while (at < descriptor.size()) {
    const std::uint8_t prefix = descriptor[at];
    if (prefix == kLongItemPrefix) {
      // Long items carry no report layout; skip them whole.
      if (at + 3 > descriptor.size()) return std::nullopt;
      const std::size_t dataSize = descriptor[at + 1];
      // Subtracting is sound because the check above proved that three bytes are there.
      if (descriptor.size() - at - 3 < dataSize) return std::nullopt;
      at += 3 + dataSize;
      continue;
    }
    static constexpr std::array<std::size_t, 4> kDataSizes = {0, 1, 2, 4};
    // The low two bits code the data size, where 3 means four bytes. Prefix 0x75 splits into size
    // 1, type 1 and tag 7: a Report Size with one data byte.
    const std::size_t dataSize = kDataSizes[prefix & 0x3];
    const unsigned type = (prefix >> 2) & 0x3;
    const unsigned tag = prefix >> 4;
    if (descriptor.size() - at - 1 < dataSize) return std::nullopt;
    const std::uint32_t data = LittleEndian(descriptor.subspan(at + 1, dataSize));
    at += 1 + dataSize;

    if (type == kTypeGlobal) {
      switch (tag) {
        case kGlobalReportSize: global.reportSize = data; break;
        case kGlobalReportCount: global.reportCount = data; break;
        case kGlobalReportId:
          if (data == 0) return std::nullopt;
          global.reportId = data;
          break;
        case kGlobalPush:
          if (stack.size() >= kMaxPushDepth) return std::nullopt;
          stack.push_back(global);
          break;
        case kGlobalPop:
          if (stack.empty()) return std::nullopt;
          global = stack.back();
          stack.pop_back();
          break;
        default: break;
      }
    } else if (type == kTypeMain && (tag == kMainInput || tag == kMainOutput)) {
      auto& bitsById = tag == kMainInput ? inputBits : outputBits;
      std::uint64_t& bits = bitsById[global.reportId];
      // Widened before multiplying, as both factors can fill 32 bits. With the running total held
      // under the limit after each item, the sum cannot overflow 64 bits. Size 8 and count 63 add
      // 504 bits, a length of 64.
      bits += std::uint64_t{global.reportSize} * global.reportCount;
      if (bits > kMaxReportBits) return std::nullopt;
    }
  }
  return ReportLengths{ByteLength(outputBits), ByteLength(inputBits)};
}

}  // namespace aurivo
