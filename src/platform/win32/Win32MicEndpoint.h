// The microphone in Windows: DirectSound capture enumeration, the Core
// Audio endpoints and the waveform mixer.
#pragma once

#include <windows.h>
#include <objbase.h>

#include "platform/api/MicEndpoint.h"

namespace aurivo {

class Win32MicEndpoint final : public MicEndpoint {
 public:
  // COM stays initialised on this thread while the object lives, as the
  // endpoints it hands out need.
  Win32MicEndpoint() : com_(CoInitialize(nullptr)) {}
  ~Win32MicEndpoint() override {
    if (SUCCEEDED(com_)) CoUninitialize();
  }
  Win32MicEndpoint(const Win32MicEndpoint&) = delete;
  Win32MicEndpoint& operator=(const Win32MicEndpoint&) = delete;

  std::vector<CaptureDeviceInfo> CaptureDevices() override;
  std::unique_ptr<CaptureEndpoint> FindEndpoint(const std::u16string& namePart) override;
  bool MixerRead(const std::u16string& captureName, MixerControl control, std::uint32_t& value, std::uint32_t& minimum,
                 std::uint32_t& maximum) override;
  bool MixerWrite(const std::u16string& captureName, MixerControl control, std::uint32_t value) override;

 private:
  HRESULT com_;
};

}  // namespace aurivo
