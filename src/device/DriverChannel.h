// The driver control channel: four device I/O control requests to the
// device's kernel driver (room effect, speaker layout, state query, value
// exchange). The only state is the driver's device path.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/api/DriverPort.h"

namespace aurivo {

// Eight gains, then eight angles, in speaker order.
using SpeakerValues = std::array<float, 16>;

// Results: 0 accepted, 1 the device object did not open, 2 the request
// was refused, 3 (value exchange) the driver returned no data.
class DriverChannel {
 public:
  explicit DriverChannel(DriverPort& port) : port_(port) {}

  // "\\.\Class#AurivoExtension&VVVV&PPPP" from the two IDs; opens nothing.
  void SetDriverDevicePath(std::uint16_t vendorId, std::uint16_t productId);
  const std::u16string& devicePath() const { return path_; }

  std::uint32_t QueryDriverState(std::uint32_t& state);
  std::uint32_t SendSpeakerLayout(std::uint32_t enable, const SpeakerValues& values);
  std::uint32_t QueryDriverValue(std::uint16_t index, std::uint32_t& value);
  std::uint32_t SendRoomEffect(std::uint32_t effect);

 private:
  // Opens the device object, sends one request, closes it.
  std::uint32_t Exchange(std::uint32_t code, std::span<std::uint8_t> buffer, bool wantsOutput,
                         std::uint32_t& bytesReturned);

  DriverPort& port_;
  std::u16string path_;
};

}  // namespace aurivo
