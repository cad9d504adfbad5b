// The device's microphone in Windows: recording volume, mute and boost.
// Windows Vista and later (version class 6) go through the Core Audio
// endpoint, older Windows through the waveform mixer; only one path is
// ever tried. Both find the device's capture function by its USB identity.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/api/MicEndpoint.h"

namespace aurivo {

// Longest capture name kept.
inline constexpr std::size_t kCaptureNameChars = 259;

// "\\?\USB#VID_VVVV&PID_PPPP": the start of the capture device's path.
std::u16string CaptureUsbPattern(std::uint16_t vendorId, std::uint16_t productId);

// The description of the last enumerated capture device (the primary
// driver's entry skipped) whose path begins with the pattern, compared
// without regard to case; "" when none does.
std::u16string FindCaptureName(MicEndpoint& system, std::uint16_t vendorId, std::uint16_t productId);

// The Core Audio endpoint whose friendly name contains the capture name;
// nullptr when there is no capture name or no such endpoint.
std::unique_ptr<CaptureEndpoint> FindMicEndpoint(MicEndpoint& system, std::uint16_t vendorId, std::uint16_t productId);

// Mixer operations on the device's capture line; the multiplexer is the
// boost switch.
enum MixerOperation : int {
  kMixerReadVolume = 0,  // with the control's bounds
  kMixerSetVolume = 1,
  kMixerReadMute = 2,
  kMixerSetMute = 3,
  kMixerReadBoost = 4,
  kMixerSetBoost = 5,
};
// One mixer operation (any other number does nothing). 1 when the control
// was read or set, 0 otherwise.
std::uint32_t MixerControlAccess(MicEndpoint& system, std::uint16_t vendorId, std::uint16_t productId, int operation,
                                 std::uint32_t& value, std::uint32_t& minimum, std::uint32_t& maximum);

// percent = step x 100 / (stepCount - 1); a count of 0 or 1 reads as 0 %.
bool ReadEndpointVolume(CaptureEndpoint& endpoint, std::uint32_t& percent);

// The volume, mute and boost operations of the Mic page on the path the
// Windows version selects. The Core Audio endpoint is looked up when none
// is held; an operation that looked it up drops it afterwards, so it
// never outlives one operation unless a start-up step holds it.
class Microphone {
 public:
  Microphone(MicEndpoint& system, int windowsVersionClass) : system_(system), versionClass_(windowsVersionClass) {}

  bool UsesCoreAudio() const { return versionClass_ == 6; }
  // The version class is known only once start-up has asked the system.
  void SetWindowsVersionClass(int windowsVersionClass) { versionClass_ = windowsVersionClass; }

  // Looks the endpoint up and holds it until DropEndpoint; true when found.
  bool HoldEndpoint(std::uint16_t vendorId, std::uint16_t productId);
  void DropEndpoint() { endpoint_.reset(); }

  // Each returns true when the value was set or read.
  bool SetVolume(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t percent);
  bool ReadVolume(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t& percent);
  bool SetMute(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t on);
  bool ReadMute(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t& on);
  bool SetBoost(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t on);
  bool ReadBoost(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t& on);

 private:
  // Runs operation on the held endpoint, or on one looked up for it alone.
  template <typename Operation>
  bool WithEndpoint(std::uint16_t vendorId, std::uint16_t productId, Operation operation);

  MicEndpoint& system_;
  int versionClass_;
  std::unique_ptr<CaptureEndpoint> endpoint_;
};

}  // namespace aurivo
