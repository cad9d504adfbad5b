// The codec's microphone through the sound server (libpulse): its capture
// source stands for the DirectSound capture device and the Core Audio
// endpoint. A source carrying USB IDs is listed with the path
// "\\?\USB#VID_vvvv&PID_pppp#<source name>" so the core's USB match finds
// it; monitors of sinks are not listed. Volume is shown in 101 steps,
// step = round(100 * volume / PA_VOLUME_NORM), the percent desktop mixers
// show; mute is the source's mute; boost is the sound card's automatic
// gain control through ALSA. The old Windows mixer path has no Linux
// counterpart and always fails.
#pragma once

#include <memory>
#include <string>

#include "platform/api/MicEndpoint.h"
#include "platform/linux/sound/PulseConnection.h"

namespace aurivo {

// The automatic-gain switch of a sound card; false when the card has none
// or it cannot be read or set.
class AutoGainControl {
 public:
  virtual ~AutoGainControl() = default;
  virtual bool Get(int card, bool& on) = 0;
  virtual bool Set(int card, bool on) = 0;
};

// The first boolean mixer control of ALSA card `card` whose name contains
// "Auto Gain Control" (the USB audio class's AGC, as snd-usb-audio names it).
class AlsaAutoGainControl final : public AutoGainControl {
 public:
  bool Get(int card, bool& on) override;
  bool Set(int card, bool on) override;
};

class PulseMicEndpoint final : public MicEndpoint {
 public:
  // autoGain: the switches' access; nullptr uses ALSA.
  explicit PulseMicEndpoint(std::unique_ptr<AutoGainControl> autoGain = nullptr);

  std::vector<CaptureDeviceInfo> CaptureDevices() override;
  std::unique_ptr<CaptureEndpoint> FindEndpoint(const std::u16string& namePart) override;
  bool MixerRead(const std::u16string& captureName, MixerControl control, std::uint32_t& value, std::uint32_t& minimum,
                 std::uint32_t& maximum) override;
  bool MixerWrite(const std::u16string& captureName, MixerControl control, std::uint32_t value) override;

 private:
  pulse::Connection connection_;
  std::unique_ptr<AutoGainControl> autoGain_;
};

}  // namespace aurivo
