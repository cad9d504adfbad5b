// The Mic page: the recording volume slider and its value, the Boost and
// Mute buttons, and the level bar, kept in step with what the system
// reports of the device's microphone.
#pragma once

#include <cstdint>

#include "device/DeviceDiscovery.h"
#include "platform/api/MicControl.h"
#include "skin/SkinnedWindow.h"
#include "sound/LevelMeter.h"
#include "sound/SoundSettings.h"
#include "base/Outcome.h"

namespace aurivo {

struct MicContext {
  MicControl& mic;
  LevelMeter& meter;
  ActiveDevice& device;
  SoundSettings& settings;
  SkinnedWindow& window;
};

// The slider's Top for a percentage, and the percentage of a Top (clamped
// to the track; a track of length 0 reads as 0 %).
int MicPercentToSlider(std::uint32_t percent, int trackTop, int trackLength);
std::uint32_t MicSliderToPercent(int top, int trackTop, int trackLength);

// The microphone's device: the active device's USB identity.
UsbIdentity MicDevice(const ActiveDevice& device);

// Sets the recording volume; false when it was not set.
bool SetMicVolume(MicContext& context, std::uint32_t percent);
// Puts a level into MicVolumePercent, the value label and the slider.
void ShowMicLevel(MicContext& context, std::uint32_t percent);
// Reads the volume and shows it (ShowMicLevel); nothing changes when it
// cannot be read.
bool ShowMicVolume(MicContext& context);
// Reads boost, then mute, into the settings and shows them on their
// buttons; a failed boost read stops before the mute.
Outcome ShowMicSwitches(MicContext& context);
// ShowMicVolume, then ShowMicSwitches.
Outcome RefreshMicControls(MicContext& context);
bool SetMicMute(MicContext& context, std::uint32_t on);
bool SetMicBoost(MicContext& context, std::uint32_t on);

// The slider was clicked or dragged to top: the level of its place is
// shown and set, then read back, which moves slider, label and setting to
// what the system reports. When the write or the read-back fails, all three
// keep the level asked for.
void OnMicSliderMoved(MicContext& context, int top);
// A level asked for: shown and set, then read back, as a slider move that
// stands for it does.
void SetMicLevel(MicContext& context, std::uint32_t percent);

// A filled recording buffer: the level bar's width follows it.
bool OnMicData(MicContext& context, std::uintptr_t token);

}  // namespace aurivo
