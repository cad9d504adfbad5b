// "Listen to this device" in Windows: the capture endpoints' properties
// under HKEY_LOCAL_MACHINE (64-bit view) and the "audiosrv" service.
#pragma once

#include "platform/api/ListenSwitch.h"

namespace aurivo {

class Win32ListenSwitch final : public ListenSwitch {
 public:
  std::vector<std::u16string> CaptureEndpointKeys() override;
  bool ReadHardwareIdentity(const std::u16string& endpointKey, std::u16string& identity) override;
  bool WriteListenProperties(const std::u16string& endpointKey, const std::array<std::uint8_t, 16>& value) override;
  std::unique_ptr<AudioService> OpenAudioService() override;
  void Pause(unsigned milliseconds) override;
};

}  // namespace aurivo
