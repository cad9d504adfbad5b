// The codec's microphone in Windows: recording volume, mute and boost.
// Windows Vista and later (NT 6 or later) go through the Core Audio
// endpoint, older Windows (and a Windows whose version is not known)
// through the waveform mixer; the version is asked once, and only that
// path is ever tried. Both find the device's capture function by its USB
// identity in the DirectSound enumeration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/api/MicControl.h"
#include "platform/win32/CaptureSystem.h"

namespace aurivo {

// Longest capture name kept.
inline constexpr std::size_t kCaptureNameChars = 259;

// "\\?\USB#VID_VVVV&PID_PPPP": the start of the capture device's path.
std::u16string CaptureUsbPattern(UsbIdentity device);

// The description of the last enumerated capture device (the primary
// driver's entry skipped) whose path begins with the pattern, compared
// without regard to case, cut to kCaptureNameChars; "" when none does.
std::u16string FindCaptureName(CaptureSystem& system, UsbIdentity device);

// percent = step x 100 / (stepCount - 1); a count of 0 or 1 reads as 0 %.
bool ReadEndpointVolume(CaptureEndpoint& endpoint, std::uint32_t& percent);

// Core Audio on the NT family from version 6 on; the mixer everywhere
// else, a refused version query included.
bool UsesCoreAudio(const WindowsVersion& version);

// Core Audio: the endpoint whose friendly name contains the capture name
// is looked up for each operation and dropped after it, unless a hold
// keeps it; setting the volume lets a held endpoint go. Volume percent =
// step x 100 / (count - 1), set as the scalar percent x 0.01; boost is the
// automatic gain control.
// Mixer: the mixer of the capture name is looked up for each operation; a
// hold holds nothing. Volume is set as percent x 65535 / 100 and read as
// value / (maximum - minimum) x 100 (0 without a range); boost is the
// multiplexer.
class Win32MicControl final : public MicControl {
 public:
  // system: the layer below; nullptr uses Windows' own.
  explicit Win32MicControl(std::unique_ptr<CaptureSystem> system = nullptr);
  ~Win32MicControl() override;
  Win32MicControl(const Win32MicControl&) = delete;
  Win32MicControl& operator=(const Win32MicControl&) = delete;

  bool UsesCoreAudio() const { return coreAudio_; }

  std::unique_ptr<MicHold> Hold(UsbIdentity device) override;
  bool ReadVolume(UsbIdentity device, std::uint32_t& percent) override;
  bool SetVolume(UsbIdentity device, std::uint32_t percent) override;
  bool ReadMute(UsbIdentity device, bool& on) override;
  bool SetMute(UsbIdentity device, bool on) override;
  bool ReadBoost(UsbIdentity device, bool& on) override;
  bool SetBoost(UsbIdentity device, bool on) override;

 private:
  class EndpointHold;

  // Runs operation on the held endpoint, or on one looked up for it alone.
  template <typename Operation>
  bool WithEndpoint(UsbIdentity device, Operation operation);
  // Reads or writes one mixer control of the device's capture name.
  bool MixerRead(UsbIdentity device, MixerControl control, std::uint32_t& value, std::uint32_t& minimum,
                 std::uint32_t& maximum);
  bool MixerWrite(UsbIdentity device, MixerControl control, std::uint32_t value);
  bool MixerSwitch(UsbIdentity device, MixerControl control, bool& on);

  std::unique_ptr<CaptureSystem> system_;
  bool coreAudio_;
  // The hold whose endpoint the operations use; nullptr when none.
  EndpointHold* held_ = nullptr;
};

}  // namespace aurivo
