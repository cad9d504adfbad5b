/*
 * Reads and sets a USB microphone's volume, mute and boost through one of two Windows audio paths.
 * Each operation of Microphone checks UsesCoreAudio first, then goes either to MixerControlAccess
 * or through WithEndpoint. Both paths turn the USB IDs into a capture name with FindCaptureName:
 * the mixer path does so on every call, the endpoint path only when endpoint_ is empty.
 * HoldEndpoint fills endpoint_ to spare repeated lookups, and SetVolume empties it again.
 */
#include "sound/Microphone.h"

#include <cstdio>

#include "base/WideText.h"

namespace aurivo {

namespace {

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Reads or sets one of the mixer's switches (mute, boost) or the volume
// without its bounds.
bool MixerSwitch(MicEndpoint& system, std::uint16_t vendorId, std::uint16_t productId, MixerOperation operation,
                 std::uint32_t& value) {
  // The bounds are required by MixerControlAccess but dropped here; value is the input of a set
  // and the result of a read.
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  return MixerControlAccess(system, vendorId, productId, operation, value, minimum, maximum) == 1;
}

}  // namespace

std::u16string CaptureUsbPattern(std::uint16_t vendorId, std::uint16_t productId) {
  char text[32];
  // IDs are padded to four upper-case digits, so 0x0A1B and 0x12 give VID_0A1B&PID_0012. The text
  // is 25 characters long for any pair of IDs and fits the buffer.
  std::snprintf(text, sizeof text, "\\\\?\\USB#VID_%04X&PID_%04X", static_cast<unsigned>(vendorId),
                static_cast<unsigned>(productId));
  return WidenAscii(text);
}

std::u16string FindCaptureName(MicEndpoint& system, std::uint16_t vendorId, std::uint16_t productId) {
  const std::u16string pattern = CaptureUsbPattern(vendorId, productId);
  std::u16string name;
  for (const CaptureDeviceInfo& device : system.CaptureDevices()) {
    if (device.primary) continue;
    // No break after a match: a later matching device replaces the name.
    if (StartsWithIgnoreCase(device.path, pattern)) name = device.description.substr(0, kCaptureNameChars);
  }
  return name;
}

std::unique_ptr<CaptureEndpoint> FindMicEndpoint(MicEndpoint& system, std::uint16_t vendorId, std::uint16_t productId) {
  const std::u16string name = FindCaptureName(system, vendorId, productId);
  if (name.empty()) return nullptr;
  return system.FindEndpoint(name);
}

std::uint32_t MixerControlAccess(MicEndpoint& system, std::uint16_t vendorId, std::uint16_t productId, int operation,
                                 std::uint32_t& value, std::uint32_t& minimum, std::uint32_t& maximum) {
  const std::u16string name = FindCaptureName(system, vendorId, productId);
  // The range check must precede the table lookup below, which would otherwise index outside
  // kControls.
  if (name.empty() || operation < kMixerReadVolume || operation > kMixerSetBoost) return 0;
  static constexpr MixerControl kControls[] = {MixerControl::kVolume, MixerControl::kMute, MixerControl::kMux};
  // The numbering of MixerOperation is what makes this work: each control has an even read and the
  // odd set after it. Operation 5 gives index 2, the multiplexer, and remainder 1, a set.
  const MixerControl control = kControls[operation / 2];
  const bool set = operation % 2 == 1;
  const bool done =
      set ? system.MixerWrite(name, control, value) : system.MixerRead(name, control, value, minimum, maximum);
  return done ? 1 : 0;
}

bool ReadEndpointVolume(CaptureEndpoint& endpoint, std::uint32_t& percent) {
  std::uint32_t step = 0;
  std::uint32_t count = 0;
  // Steps count from 0, so the last one is count - 1: step 5 of 21 is 500 / 20 = 25 %. On failure
  // percent is left untouched.
  if (!endpoint.VolumeStepInfo(step, count)) return false;
  // A single step has no range to be a fraction of.
  percent = count <= 1 ? 0 : step * 100 / (count - 1);
  return true;
}

bool Microphone::HoldEndpoint(std::uint16_t vendorId, std::uint16_t productId) {
  // Replaces whatever was held, even when nothing is found; after a false result the operations
  // look the endpoint up themselves.
  endpoint_ = FindMicEndpoint(system_, vendorId, productId);
  return endpoint_ != nullptr;
}

template <typename Operation>
bool Microphone::WithEndpoint(std::uint16_t vendorId, std::uint16_t productId, Operation operation) {
  // The IDs are not compared with the held endpoint, so a caller must hold and operate on the same
  // device.
  if (endpoint_) return operation(*endpoint_);
  std::unique_ptr<CaptureEndpoint> endpoint = FindMicEndpoint(system_, vendorId, productId);
  return endpoint && operation(*endpoint);
}

bool Microphone::SetVolume(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t percent) {
  if (!UsesCoreAudio()) {
    // Scales to the mixer's 16-bit range, multiplying first so the division does not cut small
    // percentages to 0: 50 becomes 32767.
    std::uint32_t value = percent * 65535 / 100;
    return MixerSwitch(system_, vendorId, productId, kMixerSetVolume, value);
  }
  const bool done = WithEndpoint(vendorId, productId, [&](CaptureEndpoint& endpoint) {
    return endpoint.SetVolumeScalar(static_cast<float>(percent * 0.01));
  });
  // Also releases an endpoint taken by HoldEndpoint, whether or not the volume was set, so the
  // next operation looks it up afresh. It has to follow the call that uses the endpoint.
  DropEndpoint();
  return done;
}

bool Microphone::ReadVolume(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t& percent) {
  if (!UsesCoreAudio()) {
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    // The fraction of the range is cut, not rounded: 49151 with bounds 0 and 65535 is 74.99 and
    // reads as 74 %. A failed read leaves percent unchanged.
    if (MixerControlAccess(system_, vendorId, productId, kMixerReadVolume, value, minimum, maximum) != 1) {
      return false;
    }
    // A control without a range reads as 0 %.
    percent =
        maximum > minimum ? static_cast<std::uint32_t>(static_cast<double>(value) / (maximum - minimum) * 100.0) : 0;
    return true;
  }
  return WithEndpoint(vendorId, productId,
                      [&](CaptureEndpoint& endpoint) { return ReadEndpointVolume(endpoint, percent); });
}

bool Microphone::SetMute(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t on) {
  if (!UsesCoreAudio()) {
    std::uint32_t value = on;
    return MixerSwitch(system_, vendorId, productId, kMixerSetMute, value);
  }
  return WithEndpoint(vendorId, productId, [&](CaptureEndpoint& endpoint) { return endpoint.SetMute(on != 0); });
}

bool Microphone::ReadMute(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t& on) {
  if (!UsesCoreAudio()) {
    // The mixer's own value lands in on, whereas the endpoint path below gives exactly 0 or 1;
    // test for non-zero.
    return MixerSwitch(system_, vendorId, productId, kMixerReadMute, on);
  }
  return WithEndpoint(vendorId, productId, [&](CaptureEndpoint& endpoint) {
    bool muted = false;
    if (!endpoint.GetMute(muted)) return false;
    on = muted ? 1 : 0;
    return true;
  });
}

bool Microphone::SetBoost(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t on) {
  if (!UsesCoreAudio()) {
    std::uint32_t value = on;
    return MixerSwitch(system_, vendorId, productId, kMixerSetBoost, value);
  }
  // Boost has a different meaning on each path: automatic gain on the endpoint, the multiplexer on
  // the mixer.
  return WithEndpoint(vendorId, productId, [&](CaptureEndpoint& endpoint) { return endpoint.SetAutoGain(on != 0); });
}

bool Microphone::ReadBoost(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t& on) {
  if (!UsesCoreAudio()) {
    return MixerSwitch(system_, vendorId, productId, kMixerReadBoost, on);
  }
  return WithEndpoint(vendorId, productId, [&](CaptureEndpoint& endpoint) {
    bool enabled = false;
    // Reading into a local keeps on unchanged when the endpoint does not answer.
    if (!endpoint.GetAutoGain(enabled)) return false;
    on = enabled ? 1 : 0;
    return true;
  });
}

}  // namespace aurivo
