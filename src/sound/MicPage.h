// The Mic page: the recording volume slider and its value, the Boost and
// Mute buttons, and the level bar, kept in step with what Windows reports.
#pragma once

#include <cstdint>

#include "device/DeviceDiscovery.h"
#include "skin/SkinnedWindow.h"
#include "sound/LevelMeter.h"
#include "sound/Microphone.h"
#include "sound/SoundSettings.h"
#include "base/Outcome.h"

namespace aurivo {

struct MicContext {
  Microphone& mic;
  LevelMeter& meter;
  ActiveDevice& device;
  SoundSettings& settings;
  SkinnedWindow& window;
};

// The slider's Top for a percentage, and the percentage of a Top (clamped
// to the track; a track of length 0 reads as 0 %).
int MicPercentToSlider(std::uint32_t percent, int trackTop, int trackLength);
std::uint32_t MicSliderToPercent(int top, int trackTop, int trackLength);

// Sets the Windows recording volume; false when it was not set.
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
// what Windows reports. When the write or the read-back fails, all three
// keep the level asked for.
void OnMicSliderMoved(MicContext& context, int top);

// A filled recording buffer: the level bar's width follows it.
bool OnMicData(MicContext& context, std::uintptr_t token);

}  // namespace aurivo
