/*
 * Records sound into two buffers that circle between the device and the program. Start queues
 * both; when the window is told one is full, its token gives the data through FilledBuffer, and
 * Requeue hands the buffer back for more. Once stopped, a late token yields an empty span.
 */
#include "platform/win32/Win32WaveIn.h"

namespace aurivo {

bool Win32WaveIn::Start() {
  if (wave_ != nullptr) return true;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = 8000;
  format.wBitsPerSample = 8;
  format.nBlockAlign = 1;
  format.nAvgBytesPerSec = 8000;
  HWAVEIN wave = nullptr;
  if (waveInOpen(&wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(window_), 0, CALLBACK_WINDOW) !=
      MMSYSERR_NOERROR) {
    return false;
  }
  wave_ = wave;
  // Headers must be prepared before they are queued, and stay at the same address until Stop
  // unprepares them.
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    headers_[i] = WAVEHDR{};
    headers_[i].lpData = reinterpret_cast<LPSTR>(buffers_[i].data());
    headers_[i].dwBufferLength = static_cast<DWORD>(buffers_[i].size());
    headers_[i].dwLoops = 1;
    waveInPrepareHeader(wave_, &headers_[i], sizeof(WAVEHDR));
  }
  for (WAVEHDR& header : headers_) waveInAddBuffer(wave_, &header, sizeof(WAVEHDR));
  waveInStart(wave_);
  return true;
}

// Tokens are compared as numbers, so an unknown one is never dereferenced.
WAVEHDR* Win32WaveIn::Header(std::uintptr_t token) {
  for (WAVEHDR& header : headers_) {
    if (reinterpret_cast<std::uintptr_t>(&header) == token) return &header;
  }
  return nullptr;
}

std::span<const std::uint8_t> Win32WaveIn::FilledBuffer(std::uintptr_t token) {
  const WAVEHDR* header = wave_ != nullptr ? Header(token) : nullptr;
  if (header == nullptr) return {};
  return {reinterpret_cast<const std::uint8_t*>(header->lpData), kWaveInBufferBytes};
}

void Win32WaveIn::Requeue(std::uintptr_t token) {
  if (WAVEHDR* header = wave_ != nullptr ? Header(token) : nullptr) waveInAddBuffer(wave_, header, sizeof(WAVEHDR));
}

void Win32WaveIn::Stop() {
  if (wave_ == nullptr) return;
  waveInStop(wave_);
  // The reset returns buffers still queued; Windows refuses to unprepare those or close the device
  // before that.
  waveInReset(wave_);
  for (WAVEHDR& header : headers_) waveInUnprepareHeader(wave_, &header, sizeof(WAVEHDR));
  waveInClose(wave_);
  wave_ = nullptr;
}

}  // namespace aurivo
