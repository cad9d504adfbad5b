// The layer of Windows the microphone backend (Win32MicControl) reaches
// the codec's microphone through: the version of the running Windows, the
// capture devices of the DirectSound enumeration, the Core Audio capture
// endpoints (volume, mute, automatic gain) and, on Windows before Vista,
// the waveform mixer. Win32CaptureSystem is the real one; tests put a fake
// in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace aurivo {

// The running Windows as the version query answers it.
struct WindowsVersion {
  std::uint32_t platformId = 0;  // 1 the 9x family, 2 the NT family, 0 the query was refused
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
};
inline constexpr std::uint32_t kWindows9xFamily = 1;
inline constexpr std::uint32_t kWindowsNtFamily = 2;

// One capture device of the DirectSound enumeration.
struct CaptureDeviceInfo {
  bool primary = false;  // the entry without a device GUID (the primary driver)
  std::u16string path;   // the device's interface path
  std::u16string description;
};

// One Core Audio capture endpoint, held for one operation.
class CaptureEndpoint {
 public:
  virtual ~CaptureEndpoint() = default;

  // The endpoint volume's current step and step count.
  virtual bool VolumeStepInfo(std::uint32_t& step, std::uint32_t& stepCount) = 0;
  // Sets the master volume as a scalar from 0.0 to 1.0.
  virtual bool SetVolumeScalar(float level) = 0;
  virtual bool GetMute(bool& on) = 0;
  virtual bool SetMute(bool on) = 0;
  // The automatic gain control of the capture device the endpoint is
  // connected to; false when there is none or a call fails.
  virtual bool GetAutoGain(bool& on) = 0;
  virtual bool SetAutoGain(bool on) = 0;
};

enum class MixerControl { kVolume, kMute, kMux };

class CaptureSystem {
 public:
  virtual ~CaptureSystem() = default;

  virtual WindowsVersion Version() = 0;
  // The capture devices in enumeration order.
  virtual std::vector<CaptureDeviceInfo> CaptureDevices() = 0;
  // The first active capture endpoint whose friendly name contains
  // namePart (case-sensitive); nullptr when none does or a call fails.
  virtual std::unique_ptr<CaptureEndpoint> FindEndpoint(const std::u16string& namePart) = 0;
  // The mixer whose wave-in destination's product name equals captureName
  // (case-insensitive, over the shorter length); its control of the given
  // type on the destination line, else on the first microphone or
  // undefined source line that has it. Reads the value with the control's
  // bounds, or sets it; false when no such control was reached.
  virtual bool MixerRead(const std::u16string& captureName, MixerControl control, std::uint32_t& value,
                         std::uint32_t& minimum, std::uint32_t& maximum) = 0;
  virtual bool MixerWrite(const std::u16string& captureName, MixerControl control, std::uint32_t value) = 0;
};

}  // namespace aurivo
