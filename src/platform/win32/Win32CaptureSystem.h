// The microphone's layer of Windows: the version query, DirectSound
// capture enumeration, the Core Audio endpoints and the waveform mixer.
#pragma once

#include <windows.h>
#include <objbase.h>

#include "platform/win32/CaptureSystem.h"

namespace aurivo {

class Win32CaptureSystem final : public CaptureSystem {
 public:
  // COM stays initialised on this thread while the object lives, as the
  // endpoints it hands out need.
  Win32CaptureSystem() : com_(CoInitialize(nullptr)) {}
  ~Win32CaptureSystem() override {
    if (SUCCEEDED(com_)) CoUninitialize();
  }
  Win32CaptureSystem(const Win32CaptureSystem&) = delete;
  Win32CaptureSystem& operator=(const Win32CaptureSystem&) = delete;

  // The kernel's own answer (RtlGetVersion), else GetVersionEx's.
  WindowsVersion Version() override;
  std::vector<CaptureDeviceInfo> CaptureDevices() override;
  std::unique_ptr<CaptureEndpoint> FindEndpoint(const std::u16string& namePart) override;
  bool MixerRead(const std::u16string& captureName, MixerControl control, std::uint32_t& value, std::uint32_t& minimum,
                 std::uint32_t& maximum) override;
  bool MixerWrite(const std::u16string& captureName, MixerControl control, std::uint32_t value) override;

 private:
  HRESULT com_;
};

}  // namespace aurivo
