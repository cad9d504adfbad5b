// The level meter's recording through the waveform-audio input API: the
// wave mapper, 8 kHz 8-bit mono, two 400-byte buffers, each filled buffer
// announced to a window as MM_WIM_DATA with its header as the token.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <array>

#include "platform/api/WaveIn.h"

namespace aurivo {

class Win32WaveIn final : public WaveIn {
 public:
  // window receives the MM_WIM_DATA notices.
  explicit Win32WaveIn(HWND window) : window_(window) {}
  ~Win32WaveIn() override { Stop(); }
  Win32WaveIn(const Win32WaveIn&) = delete;
  Win32WaveIn& operator=(const Win32WaveIn&) = delete;

  bool Start() override;
  std::span<const std::uint8_t> FilledBuffer(std::uintptr_t token) override;
  void Requeue(std::uintptr_t token) override;
  void Stop() override;

 private:
  WAVEHDR* Header(std::uintptr_t token);

  HWND window_;
  HWAVEIN wave_ = nullptr;
  std::array<std::array<std::uint8_t, kWaveInBufferBytes>, 2> buffers_{};
  std::array<WAVEHDR, 2> headers_{};
};

}  // namespace aurivo
