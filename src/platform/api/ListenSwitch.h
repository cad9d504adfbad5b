// Windows' option to play a recording endpoint through the speakers: the
// endpoints' stored properties in the registry, and the audio service that
// reads them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace aurivo {

enum class ServiceStatus { kUnknown, kRunning, kStopped, kOther };

class AudioService {
 public:
  virtual ~AudioService() = default;
  // kUnknown when the status cannot be queried.
  virtual ServiceStatus Query() = 0;
  // Asks the service to stop; false when refused.
  virtual bool RequestStop() = 0;
  // Starts the service without arguments; false when refused.
  virtual bool Start() = 0;
};

class ListenSwitch {
 public:
  virtual ~ListenSwitch() = default;

  // Names of the capture endpoints' registry keys, in enumeration order.
  virtual std::vector<std::u16string> CaptureEndpointKeys() = 0;
  // The endpoint's hardware identity text (at most 260 bytes); false when
  // it cannot be read.
  virtual bool ReadHardwareIdentity(const std::u16string& endpointKey, std::u16string& identity) = 0;
  // Writes value to both listen properties of the endpoint and flushes.
  virtual bool WriteListenProperties(const std::u16string& endpointKey, const std::array<std::uint8_t, 16>& value) = 0;

  // The audio service with full access (the service manager's handle and
  // the service's, closed when dropped); nullptr when either does not open.
  virtual std::unique_ptr<AudioService> OpenAudioService() = 0;
  // The pause between status queries while the service stops.
  virtual void Pause(unsigned milliseconds) = 0;
};

}  // namespace aurivo
