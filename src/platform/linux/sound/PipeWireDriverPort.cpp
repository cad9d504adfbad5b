/*
 * Turns a driver path and byte-coded control requests into calls on the spatial engine. Open
 * parses the two IDs out of the path, attaches the engine to them and hands out a Device, which
 * passes each Control call back to the port; the devices of one port therefore share its engine
 * and its value store. Control checks the buffer sizes for the request code before it reads or
 * writes at fixed offsets, with numbers in little-endian order. A false return covers a wrong
 * size, an unknown code and a refusal by the engine alike.
 */
#include "platform/linux/sound/PipeWireDriverPort.h"

#include <bit>
#include <string_view>
#include <vector>

namespace aurivo {

namespace {

constexpr std::uint32_t kLastEffect = 4;

// Does no bounds check: the caller must have made sure that at + 4 bytes exist.
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

void PutU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// "\\.\Class#AurivoExtension&VVVV&PPPP" -> the two IDs.
bool ParseDriverPath(const std::u16string& path, std::uint16_t& vendor, std::uint16_t& product) {
  static constexpr std::u16string_view kPrefix = u"\\\\.\\Class#AurivoExtension&";
  // The 9 is four digits, '&' and four digits. Fixing the exact length here keeps the indexing
  // below in range.
  if (path.size() != kPrefix.size() + 9 || path.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  auto hex = [&](std::size_t at, std::uint16_t& out) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char16_t c = path[at + i];
      unsigned digit = 0;
      // Only upper-case digits count: "0A1B" gives 0x0A1B, while "0a1b" makes the whole path fail.
      if (c >= u'0' && c <= u'9') {
        digit = static_cast<unsigned>(c - u'0');
      } else if (c >= u'A' && c <= u'F') {
        digit = static_cast<unsigned>(c - u'A' + 10);
      } else {
        return false;
      }
      value = value * 16 + digit;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
  };
  return hex(kPrefix.size(), vendor) && path[kPrefix.size() + 4] == u'&' && hex(kPrefix.size() + 5, product);
}

}  // namespace

class PipeWireDriverPort::Device final : public DriverDevice {
 public:
  explicit Device(PipeWireDriverPort& port) : port_(port) {}
  bool Control(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
               std::uint32_t& bytesReturned) override {
    return port_.Control(code, input, output, bytesReturned);
  }

 private:
  PipeWireDriverPort& port_;
};

PipeWireDriverPort::PipeWireDriverPort(SpatialEngineSettings settings) : engine_(std::move(settings)) {}

PipeWireDriverPort::~PipeWireDriverPort() = default;

std::unique_ptr<DriverDevice> PipeWireDriverPort::Open(const std::u16string& path) {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  // The path is checked first, so the engine is asked to attach only with IDs that were fully
  // parsed.
  if (!ParseDriverPath(path, vendor, product) || !engine_.Attach(vendor, product)) return nullptr;
  return std::make_unique<Device>(*this);
}

bool PipeWireDriverPort::Control(std::uint32_t code, std::span<const std::uint8_t> input,
                                 std::span<std::uint8_t> output, std::uint32_t& bytesReturned) {
  // Input and output may share one buffer: read the request first.
  const std::vector<std::uint8_t> request(input.begin(), input.end());
  switch (code) {
    case kStateQueryRequest:
      if (request.size() != 8 || output.size() != 8) return false;
      // Only bytes 4 to 7 are written; the first four bytes of the output stay as the caller left
      // them.
      PutU32(output, 4, engine_.GraphLoaded() ? 1 : 0);
      bytesReturned = 8;
      return true;
    case kValueExchangeRequest: {
      if (request.size() != 8 || output.size() != 8) return false;
      // Keeps the value given at the index and answers the one before.
      const std::size_t index = (request[2] | (request[3] << 8)) % values_.size();
      const std::uint32_t given = GetU32(request, 4);
      PutU32(output, 4, values_[index]);
      values_[index] = given;
      bytesReturned = 8;
      return true;
    }
    case kRoomEffectRequest:
      // The size test must come first, since GetU32 would read past a shorter request.
      if (request.size() != 8 || GetU32(request, 4) > kLastEffect || !engine_.SetRoomEffect(GetU32(request, 4))) {
        return false;
      }
      // The output is optional here and is not written to; its size only decides the count
      // reported.
      bytesReturned = output.size() >= 8 ? 8 : 0;
      return true;
    case kSpeakerLayoutRequest: {
      if (request.size() != kSpeakerLayoutBytes || !output.empty()) return false;
      // Two u32 (the second: virtual 7.1 on or off), then eight gains and eight angles.
      SpeakerLayout layout;
      layout.on = GetU32(request, 4) != 0;
      for (std::size_t s = 0; s < 8; ++s) {
        // Gains fill bytes 8 to 39 and angles bytes 40 to 71, so for s = 2 they are read at 16 and
        // 48. kSpeakerLayoutBytes has to cover all 72 bytes.
        layout.gains[s] = std::bit_cast<float>(GetU32(request, 8 + 4 * s));
        layout.angles[s] = std::bit_cast<float>(GetU32(request, 40 + 4 * s));
      }
      return engine_.SetSpeakerLayout(layout);
    }
    default: return false;
  }
}

}  // namespace aurivo
