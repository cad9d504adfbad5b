// The device services the Linux program has no system backend for yet:
// the driver's device object (Linux has none; its two requests will go to
// the sound server), the microphone's endpoint, the recording and the
// listen switch. Each behaves as Windows does when the thing is missing:
// nothing opens, nothing is found, and the core carries on without it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/api/DriverPort.h"
#include "platform/api/ListenSwitch.h"
#include "platform/api/MicEndpoint.h"
#include "platform/api/WaveIn.h"

namespace aurivo {

class AbsentDriverPort final : public DriverPort {
 public:
  std::unique_ptr<DriverDevice> Open(const std::u16string&) override { return nullptr; }
};

class AbsentMicEndpoint final : public MicEndpoint {
 public:
  std::vector<CaptureDeviceInfo> CaptureDevices() override { return {}; }
  std::unique_ptr<CaptureEndpoint> FindEndpoint(const std::u16string&) override { return nullptr; }
  bool MixerRead(const std::u16string&, MixerControl, std::uint32_t&, std::uint32_t&, std::uint32_t&) override {
    return false;
  }
  bool MixerWrite(const std::u16string&, MixerControl, std::uint32_t) override { return false; }
};

class AbsentWaveIn final : public WaveIn {
 public:
  bool Start() override { return false; }
  std::span<const std::uint8_t> FilledBuffer(std::uintptr_t) override { return {}; }
  void Requeue(std::uintptr_t) override {}
  void Stop() override {}
};

class AbsentListenSwitch final : public ListenSwitch {
 public:
  std::vector<std::u16string> CaptureEndpointKeys() override { return {}; }
  bool ReadHardwareIdentity(const std::u16string&, std::u16string&) override { return false; }
  bool WriteListenProperties(const std::u16string&, const std::array<std::uint8_t, 16>&) override { return false; }
  std::unique_ptr<AudioService> OpenAudioService() override { return nullptr; }
  void Pause(unsigned) override {}
};

}  // namespace aurivo
