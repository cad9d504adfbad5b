// Listening to the microphone through the speakers, on the sound server:
// a module-loopback from the codec's capture source to the codec's sink,
// tagged (aurivo.listen=<source>) so that it is found again after the
// program restarts. The capture endpoints are the sources; a source's
// hardware identity is "USB\VID_vvvv&PID_pppp\<source>" in lower-case hex
// when it carries USB IDs. Writing the listen properties only records the
// wish; the "audio service" that the core restarts afterwards applies it
// when started: the loopback is loaded or unloaded. The user's sound
// server itself is never restarted. When the sound server restarts (and
// loses its modules) the loopbacks that were on are loaded again.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/api/ListenSwitch.h"
#include "platform/linux/sound/PulseConnection.h"

namespace aurivo {

class PulseListenSwitch final : public ListenSwitch {
 public:
  PulseListenSwitch();
  ~PulseListenSwitch() override;
  PulseListenSwitch(const PulseListenSwitch&) = delete;
  PulseListenSwitch& operator=(const PulseListenSwitch&) = delete;

  std::vector<std::u16string> CaptureEndpointKeys() override;
  bool ReadHardwareIdentity(const std::u16string& endpointKey, std::u16string& identity) override;
  bool WriteListenProperties(const std::u16string& endpointKey, const std::array<std::uint8_t, 16>& value) override;
  std::unique_ptr<AudioService> OpenAudioService() override;
  void Pause(unsigned milliseconds) override;

  // Whether a tagged loopback from `source` is loaded now.
  bool Listening(const std::string& source);
  // Loads or unloads the loopbacks of every pending change; false when
  // one could not be applied.
  bool ApplyPending();

 private:
  // Loads the tagged loopback of `source`; false when it could not.
  bool Load(const std::string& source);

  pulse::Connection connection_;
  std::map<std::string, bool> pending_;  // source name -> listen
  std::mutex applyLock_;                 // guards wanted_ and the loading
  std::map<std::string, bool> wanted_;   // source name -> listen, as last applied
};

}  // namespace aurivo
