// The device's kernel driver, reached through a named device object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace aurivo {

// The driver's four requests, which the core sends and every driver
// backend answers: device type FILE_DEVICE_UNKNOWN, any access, buffered.
inline constexpr std::uint32_t kValueExchangeRequest = 0x00223028;
inline constexpr std::uint32_t kRoomEffectRequest = 0x002230F0;
inline constexpr std::uint32_t kSpeakerLayoutRequest = 0x00223140;
inline constexpr std::uint32_t kStateQueryRequest = 0x00223190;

// Size of the speaker-layout request: two u32 and sixteen floats.
inline constexpr std::size_t kSpeakerLayoutBytes = 72;

// One opened device object. Destroying it closes the handle.
class DriverDevice {
 public:
  virtual ~DriverDevice() = default;

  // One synchronous device I/O control request. input and output may be
  // the same buffer; output may be empty. bytesReturned is what the driver
  // wrote. False when the driver refused the request.
  virtual bool Control(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                       std::uint32_t& bytesReturned) = 0;
};

class DriverPort {
 public:
  virtual ~DriverPort() = default;

  // Opens the device object at path for reading and writing, shared, no
  // flags; nullptr when it does not open.
  virtual std::unique_ptr<DriverDevice> Open(const std::u16string& path) = 0;
};

}  // namespace aurivo
