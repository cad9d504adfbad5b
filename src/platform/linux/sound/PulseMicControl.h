// The codec's microphone through the sound server (libpulse): the last
// capture source (monitors of sinks are not sources here) carrying the
// device's USB IDs. Volume is shown as percent = round(100 x volume /
// PA_VOLUME_NORM) of the loudest channel, clamped to 0..100, the percent
// desktop mixers show, and set on every channel; mute is the source's
// mute; boost is the sound card's automatic gain control through ALSA.
// Every operation finds the source anew; a hold only checks that it is
// there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/api/MicControl.h"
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

class PulseMicControl final : public MicControl {
 public:
  // autoGain: the switches' access; nullptr uses ALSA.
  explicit PulseMicControl(std::unique_ptr<AutoGainControl> autoGain = nullptr);

  std::unique_ptr<MicHold> Hold(UsbIdentity device) override;
  bool ReadVolume(UsbIdentity device, std::uint32_t& percent) override;
  bool SetVolume(UsbIdentity device, std::uint32_t percent) override;
  bool ReadMute(UsbIdentity device, bool& on) override;
  bool SetMute(UsbIdentity device, bool on) override;
  bool ReadBoost(UsbIdentity device, bool& on) override;
  bool SetBoost(UsbIdentity device, bool on) override;

 private:
  // The device's capture source as the server lists it now.
  std::optional<pulse::SourceInfo> FindSource(UsbIdentity device);

  pulse::Connection connection_;
  std::unique_ptr<AutoGainControl> autoGain_;
};

}  // namespace aurivo
