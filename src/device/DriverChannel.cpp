/*
 * Packs small little-endian request buffers and sends them to the kernel driver through Exchange,
 * which opens the device object anew for each request. SetDriverDevicePath has to come first:
 * while the path is empty, requests return 1 without trying to open anything. The two queries read
 * a 32-bit answer at offset 4 and leave the caller's variable alone on failure.
 */
#include "device/DriverChannel.h"

#include <bit>
#include <cstdio>

namespace aurivo {

namespace {

// Writing byte by byte fixes the layout whatever the host's byte order: 0x1234 is stored as 34 12.
void PutU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
         (std::uint32_t{at[3]} << 24);
}

}  // namespace

void DriverChannel::SetDriverDevicePath(std::uint16_t vendorId, std::uint16_t productId) {
  char ids[16];
  // The precision pads each ID to four digits, so 0x1AB and 0x2F give "01AB&002F". That is always
  // nine characters and a terminator, which fits the buffer.
  std::snprintf(ids, sizeof ids, "%.4X&%.4X", static_cast<unsigned>(vendorId), static_cast<unsigned>(productId));
  path_ = u"\\\\.\\Class#AurivoExtension&";
  for (const char* p = ids; *p != '\0'; ++p) path_.push_back(static_cast<char16_t>(*p));
}

std::uint32_t DriverChannel::Exchange(std::uint32_t code, std::span<std::uint8_t> buffer, bool wantsOutput,
                                      std::uint32_t& bytesReturned) {
  bytesReturned = 0;
  if (path_.empty()) return 1;
  std::unique_ptr<DriverDevice> device = port_.Open(path_);
  if (!device) return 1;
  // With wantsOutput the same memory serves as input and output, so the driver's answer overwrites
  // the request.
  const bool accepted = device->Control(code, buffer, wantsOutput ? buffer : std::span<std::uint8_t>(), bytesReturned);
  device.reset();
  return accepted ? 0 : 2;
}

std::uint32_t DriverChannel::QueryDriverState(std::uint32_t& state) {
  std::uint8_t buffer[8] = {};
  // The first field is 1 in both queries and 0 in both sends.
  PutU32(buffer, 1);
  PutU32(buffer + 4, 0);
  std::uint32_t returned = 0;
  const std::uint32_t result = Exchange(kStateQueryRequest, buffer, true, returned);
  if (result != 0) return result;
  state = GetU32(buffer + 4);
  return 0;
}

std::uint32_t DriverChannel::SendSpeakerLayout(std::uint32_t enable, const SpeakerValues& values) {
  std::uint8_t buffer[kSpeakerLayoutBytes] = {};
  PutU32(buffer, 0);
  PutU32(buffer + 4, enable);
  // The floats travel as their bit patterns, so 1.0 is sent as 0x3F800000. The sixteen values fill
  // offsets 8 to 71, so the buffer must hold at least 72 bytes.
  for (std::size_t i = 0; i < values.size(); ++i) PutU32(buffer + 8 + 4 * i, std::bit_cast<std::uint32_t>(values[i]));
  std::uint32_t returned = 0;
  return Exchange(kSpeakerLayoutRequest, buffer, false, returned);
}

std::uint32_t DriverChannel::QueryDriverValue(std::uint16_t index, std::uint32_t& value) {
  std::uint8_t buffer[8] = {};
  PutU16(buffer, 1);
  PutU16(buffer + 2, index);
  // The caller's value is sent along with the index, so it must be initialised before the call.
  PutU32(buffer + 4, value);
  std::uint32_t returned = 0;
  const std::uint32_t result = Exchange(kValueExchangeRequest, buffer, true, returned);
  if (result != 0) return result;
  // Without returned bytes the buffer may still hold the value sent, which would pass for an
  // answer.
  if (returned == 0) return 3;
  value = GetU32(buffer + 4);
  return 0;
}

std::uint32_t DriverChannel::SendRoomEffect(std::uint32_t effect) {
  std::uint8_t buffer[8] = {};
  PutU32(buffer, 0);
  PutU32(buffer + 4, effect);
  std::uint32_t returned = 0;
  return Exchange(kRoomEffectRequest, buffer, true, returned);
}

}  // namespace aurivo
