// The level meter's recording through the sound server (libpulse): the
// default source at 8000 samples a second, 8-bit unsigned, mono, in two
// 400-byte buffers that alternate. The stream runs on libpulse's thread;
// a filled buffer's token waits there for the program's one thread, which
// polls fd() and takes the tokens with TakeReadyTokens(), then hands each
// to the window (WindowEvents::OnWaveData). Sound that arrives while both
// buffers are with the program is dropped, as a wave-in device drops it.
// A recording started while the sound server is away, or running when it
// goes, records (again) once the server is back.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/api/WaveIn.h"
#include "platform/linux/sound/PulseConnection.h"

namespace aurivo {

class PulseWaveIn final : public WaveIn {
 public:
  PulseWaveIn();
  ~PulseWaveIn() override;
  PulseWaveIn(const PulseWaveIn&) = delete;
  PulseWaveIn& operator=(const PulseWaveIn&) = delete;

  bool Start() override;
  std::span<const std::uint8_t> FilledBuffer(std::uintptr_t token) override;
  void Requeue(std::uintptr_t token) override;
  void Stop() override;

  // Readable while tokens wait (an eventfd); -1 if it could not be made.
  int fd() const { return eventFd_; }
  // The tokens of the buffers filled since the last call, in order.
  std::vector<std::uintptr_t> TakeReadyTokens();

 private:
  enum class BufferState { kQueued, kFilling, kFilled, kFree };
  // With the loop locked: the stream, recording (false: none); closed.
  bool OpenStream();
  void CloseStream();
  static void OnRead(pa_stream* stream, std::size_t bytes, void* data);
  void Receive(const std::uint8_t* bytes, std::size_t size);

  pulse::Connection connection_;
  int eventFd_ = -1;
  pa_stream* stream_ = nullptr;  // guarded by the connection's loop lock
  bool wanted_ = false;          // started and not stopped; same guard
  std::atomic<bool> ending_{false};
  std::mutex lock_;  // guards everything below
  std::array<std::array<std::uint8_t, kWaveInBufferBytes>, 2> buffers_{};
  std::array<BufferState, 2> states_{BufferState::kFree, BufferState::kFree};
  std::array<std::size_t, 2> filled_{};
  std::deque<std::uintptr_t> queue_;  // buffers given to the recording, in order
  std::vector<std::uintptr_t> ready_;
};

}  // namespace aurivo
