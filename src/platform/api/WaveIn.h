// A low-rate recording from the default recording device for the level
// meter: 8000 samples a second, 8 bits, mono, in two 400-byte buffers that
// alternate. Filled buffers reach the main window through its event loop,
// which passes each one's token to the meter.
#pragma once

#include <cstdint>
#include <span>

namespace aurivo {

inline constexpr std::size_t kWaveInBufferBytes = 400;

class WaveIn {
 public:
  virtual ~WaveIn() = default;

  // Opens the recording, queues both buffers and starts; false (and
  // nothing running) when the recording does not open.
  virtual bool Start() = 0;
  // The bytes of the filled buffer a notice carried; empty for a token
  // this recording does not know.
  virtual std::span<const std::uint8_t> FilledBuffer(std::uintptr_t token) = 0;
  // Gives a filled buffer back to the recording.
  virtual void Requeue(std::uintptr_t token) = 0;
  // Stops and closes the recording and frees the buffers.
  virtual void Stop() = 0;
};

}  // namespace aurivo
