/*
 * Reads and sets a USB microphone's volume, mute and boost through one of two Windows audio paths,
 * chosen once at construction. Each operation turns the USB identity into a capture name, then
 * uses that name to reach a Core Audio endpoint or a mixer control. On the Core Audio path, Hold
 * can keep an endpoint so that the following operations skip the lookup. The control and its hold
 * share the held_ pointer: the hold sets it when built and clears it when it ends, if it is still
 * the current one.
 */
#include "platform/win32/Win32MicControl.h"

#include <cstdio>

#include "base/WideText.h"
#include "platform/win32/Win32CaptureSystem.h"

namespace aurivo {

namespace {

// The size test comes first, so a path shorter than the prefix is no match.
bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The Core Audio endpoint whose friendly name contains the capture name;
// nullptr when there is no capture name or no such endpoint.
std::unique_ptr<CaptureEndpoint> FindMicEndpoint(CaptureSystem& system, UsbIdentity device) {
  const std::u16string name = FindCaptureName(system, device);
  if (name.empty()) return nullptr;
  return system.FindEndpoint(name);
}

}  // namespace

std::u16string CaptureUsbPattern(UsbIdentity device) {
  char text[32];
  // Ids are padded with zeros to four upper-case digits, so 0x1A becomes 001A. With four-digit ids
  // the text takes 25 characters and a NUL, which fits the buffer.
  std::snprintf(text, sizeof text, "\\\\?\\USB#VID_%04X&PID_%04X", static_cast<unsigned>(device.vendorId),
                static_cast<unsigned>(device.productId));
  return WidenAscii(text);
}

std::u16string FindCaptureName(CaptureSystem& system, UsbIdentity device) {
  const std::u16string pattern = CaptureUsbPattern(device);
  std::u16string name;
  for (const CaptureDeviceInfo& capture : system.CaptureDevices()) {
    if (capture.primary) continue;
    // The loop goes on after a match, so with two matching devices the later one gives the name.
    if (StartsWithIgnoreCase(capture.path, pattern)) name = capture.description.substr(0, kCaptureNameChars);
  }
  return name;
}

// The division drops the fraction: step 25 of 51 gives 25 x 100 / 50 = 50, step 1 of 4 gives 33.
// If the endpoint refuses, percent is left as it was.
bool ReadEndpointVolume(CaptureEndpoint& endpoint, std::uint32_t& percent) {
  std::uint32_t step = 0;
  std::uint32_t count = 0;
  if (!endpoint.VolumeStepInfo(step, count)) return false;
  // A single step has no range to be a fraction of.
  percent = count <= 1 ? 0 : step * 100 / (count - 1);
  return true;
}

bool UsesCoreAudio(const WindowsVersion& version) {
  return version.platformId == kWindowsNtFamily && version.major >= 6;
}

// An endpoint held for the operations that follow. It stops being used
// when it is destroyed, when a later hold replaces it, or when the volume
// is set.
class Win32MicControl::EndpointHold final : public MicHold {
 public:
  EndpointHold(Win32MicControl& owner, std::unique_ptr<CaptureEndpoint> endpoint)
      : owner_(owner), endpoint_(std::move(endpoint)) {
    owner_.held_ = this;
  }
  ~EndpointHold() override {
    // A newer hold may have taken over. If A is held, then B, destroying A must leave held_
    // pointing to B.
    if (owner_.held_ == this) owner_.held_ = nullptr;
  }
  EndpointHold(const EndpointHold&) = delete;
  EndpointHold& operator=(const EndpointHold&) = delete;

  CaptureEndpoint& endpoint() { return *endpoint_; }
  // Lets the endpoint go at once; the hold itself stays until destroyed.
  void Drop() {
    // Clearing held_ along with the endpoint keeps WithEndpoint from using the now empty pointer.
    endpoint_.reset();
    owner_.held_ = nullptr;
  }

 private:
  // The destructor goes through this reference, so a hold must be destroyed before its owner.
  Win32MicControl& owner_;
  std::unique_ptr<CaptureEndpoint> endpoint_;
};

// The version is asked of system_, so system_ must stay declared ahead of coreAudio_: members are
// initialised in declaration order.
Win32MicControl::Win32MicControl(std::unique_ptr<CaptureSystem> system)
    : system_(system ? std::move(system) : std::make_unique<Win32CaptureSystem>()),
      coreAudio_(aurivo::UsesCoreAudio(system_->Version())) {}

Win32MicControl::~Win32MicControl() = default;

std::unique_ptr<MicHold> Win32MicControl::Hold(UsbIdentity device) {
  // The mixer is found anew by each operation: before Vista there is no
  // endpoint to hold, and the hold never fails.
  if (!coreAudio_) return std::make_unique<MicHold>();
  // A new hold replaces the one held, also when nothing is found.
  held_ = nullptr;
  std::unique_ptr<CaptureEndpoint> endpoint = FindMicEndpoint(*system_, device);
  if (!endpoint) return nullptr;
  return std::make_unique<EndpointHold>(*this, std::move(endpoint));
}

// A held endpoint is used without comparing device with the one it was found for. One looked up
// here is released on return; if none is found, the operation does not run and the result is
// false.
template <typename Operation>
bool Win32MicControl::WithEndpoint(UsbIdentity device, Operation operation) {
  if (held_ != nullptr) return operation(held_->endpoint());
  std::unique_ptr<CaptureEndpoint> endpoint = FindMicEndpoint(*system_, device);
  return endpoint && operation(*endpoint);
}

bool Win32MicControl::MixerRead(UsbIdentity device, MixerControl control, std::uint32_t& value, std::uint32_t& minimum,
                                std::uint32_t& maximum) {
  const std::u16string name = FindCaptureName(*system_, device);
  return !name.empty() && system_->MixerRead(name, control, value, minimum, maximum);
}

bool Win32MicControl::MixerWrite(UsbIdentity device, MixerControl control, std::uint32_t value) {
  const std::u16string name = FindCaptureName(*system_, device);
  return !name.empty() && system_->MixerWrite(name, control, value);
}

// Any value other than zero counts as on. When the read fails, on keeps its old value.
bool Win32MicControl::MixerSwitch(UsbIdentity device, MixerControl control, bool& on) {
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  if (!MixerRead(device, control, value, minimum, maximum)) return false;
  on = value != 0;
  return true;
}

bool Win32MicControl::SetVolume(UsbIdentity device, std::uint32_t percent) {
  // The mixer scale ends at 65535: 100 % gives 65535, and 50 % gives 32767 with the fraction
  // dropped.
  if (!coreAudio_) return MixerWrite(device, MixerControl::kVolume, percent * 65535 / 100);
  const bool done = WithEndpoint(
      device, [&](CaptureEndpoint& endpoint) { return endpoint.SetVolumeScalar(static_cast<float>(percent * 0.01)); });
  // The endpoint goes even if setting the volume failed, and only after the operation has finished
  // with it. Later calls look up their own while the caller still owns the hold.
  if (held_ != nullptr) held_->Drop();
  return done;
}

bool Win32MicControl::ReadVolume(UsbIdentity device, std::uint32_t& percent) {
  if (!coreAudio_) {
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    // The result is cut to a whole percent: 49152 in a range of 0 to 65535 is 75.001 and reads as
    // 75.
    if (!MixerRead(device, MixerControl::kVolume, value, minimum, maximum)) return false;
    // A control without a range reads as 0 %.
    percent =
        maximum > minimum ? static_cast<std::uint32_t>(static_cast<double>(value) / (maximum - minimum) * 100.0) : 0;
    return true;
  }
  return WithEndpoint(device, [&](CaptureEndpoint& endpoint) { return ReadEndpointVolume(endpoint, percent); });
}

bool Win32MicControl::SetMute(UsbIdentity device, bool on) {
  if (!coreAudio_) return MixerWrite(device, MixerControl::kMute, on ? 1 : 0);
  return WithEndpoint(device, [&](CaptureEndpoint& endpoint) { return endpoint.SetMute(on); });
}

bool Win32MicControl::ReadMute(UsbIdentity device, bool& on) {
  if (!coreAudio_) return MixerSwitch(device, MixerControl::kMute, on);
  return WithEndpoint(device, [&](CaptureEndpoint& endpoint) {
    bool muted = false;
    // The local variable keeps the caller's on unchanged when the endpoint refuses.
    if (!endpoint.GetMute(muted)) return false;
    on = muted;
    return true;
  });
}

bool Win32MicControl::SetBoost(UsbIdentity device, bool on) {
  if (!coreAudio_) return MixerWrite(device, MixerControl::kMux, on ? 1 : 0);
  return WithEndpoint(device, [&](CaptureEndpoint& endpoint) { return endpoint.SetAutoGain(on); });
}

bool Win32MicControl::ReadBoost(UsbIdentity device, bool& on) {
  if (!coreAudio_) return MixerSwitch(device, MixerControl::kMux, on);
  return WithEndpoint(device, [&](CaptureEndpoint& endpoint) {
    bool enabled = false;
    if (!endpoint.GetAutoGain(enabled)) return false;
    on = enabled;
    return true;
  });
}

}  // namespace aurivo
