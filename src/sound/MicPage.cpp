/*
 * Moves microphone values between the system, the settings and the page's controls. A slider
 * position becomes a percentage, is shown, written, and read back; both the request and the
 * reading pass through ShowMicLevel, which keeps setting, label and slider equal. Boost and mute
 * are read into the settings first and drawn from there. Recording buffers take a separate path
 * through the LevelMeter, which hands back a width for the bar.
 */
#include "sound/MicPage.h"

#include <algorithm>
#include <string>

#include "skin/PictureButtons.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

const SkinGeometry& Geometry(const MicContext& context) { return context.window.skin.geometry; }

Outcome ShowButtonState(MicContext& context, int tag, std::uint32_t setting) {
  int shown = setting != 0 ? 0 : 1;  // the button flips the copy it gets
  return ToggleImageButton(context.window, tag, shown);
}

std::u16string Decimal(std::uint32_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

// In 64 bits, so no track a file or a drag can give overflows them.
int MicPercentToSlider(std::uint32_t percent, int trackTop, int trackLength) {
  // The track runs upwards: 100 % is trackTop, 0 % is trackTop + trackLength. With top 20 and
  // length 150, 33 % is 170 - 49 = 121, the 49.5 being cut to 49.
  return ClampCoordinate(std::int64_t{trackLength} + trackTop - std::int64_t{percent} * trackLength / 100);
}

std::uint32_t MicSliderToPercent(int top, int trackTop, int trackLength) {
  // Guards the division below and also keeps the clamp's lower bound from exceeding its upper one.
  if (trackLength <= 0) return 0;
  const std::int64_t bottom = std::int64_t{trackTop} + trackLength;
  const std::int64_t clamped = std::clamp<std::int64_t>(top, trackTop, bottom);
  return static_cast<std::uint32_t>((bottom - clamped) * 100 / trackLength);
}

UsbIdentity MicDevice(const ActiveDevice& device) { return UsbIdentity{device.vendorId, device.productId}; }

bool SetMicVolume(MicContext& context, std::uint32_t percent) {
  return context.mic.SetVolume(MicDevice(context.device), percent);
}

void ShowMicLevel(MicContext& context, std::uint32_t percent) {
  context.settings.MicVolumePercent = percent;
  SetLabelCaption(context.window[MainControl::MicValueLabel], Decimal(percent), context.window.host);
  const SkinGeometry& geometry = Geometry(context);
  context.window[MainControl::MicSliderImage].Top =
      MicPercentToSlider(percent, geometry.MicTrackTop, geometry.MicTrackLength);
}

bool ShowMicVolume(MicContext& context) {
  std::uint32_t percent = 0;
  if (!context.mic.ReadVolume(MicDevice(context.device), percent)) return false;
  ShowMicLevel(context, percent);
  return true;
}

Outcome ShowMicSwitches(MicContext& context) {
  bool boost = false;
  // A failed read is not an error for the caller: the result is still ok, and setting and button
  // stay as they were.
  if (!context.mic.ReadBoost(MicDevice(context.device), boost)) return {};
  context.settings.MicBoostOn = boost ? 1 : 0;
  if (Outcome shown = ShowButtonState(context, kMicBoostTag, context.settings.MicBoostOn); !shown.ok()) return shown;
  bool mute = false;
  if (!context.mic.ReadMute(MicDevice(context.device), mute)) return {};
  context.settings.MicMuteOn = mute ? 1 : 0;
  return ShowButtonState(context, kMicMuteTag, context.settings.MicMuteOn);
}

Outcome RefreshMicControls(MicContext& context) {
  // The result is ignored on purpose, so an unreadable volume does not keep the switches from
  // being refreshed.
  ShowMicVolume(context);
  return ShowMicSwitches(context);
}

bool SetMicMute(MicContext& context, std::uint32_t on) {
  return context.mic.SetMute(MicDevice(context.device), on != 0);
}

bool SetMicBoost(MicContext& context, std::uint32_t on) {
  return context.mic.SetBoost(MicDevice(context.device), on != 0);
}

void OnMicSliderMoved(MicContext& context, int top) {
  const SkinGeometry& geometry = Geometry(context);
  Control& slider = context.window[MainControl::MicSliderImage];
  // A negative track length counts as 0 here, because std::clamp needs its bounds in order.
  const std::int64_t bottom = std::int64_t{geometry.MicTrackTop} + std::max(0, geometry.MicTrackLength);
  // This place is provisional: ShowMicLevel puts the slider where the whole percentage belongs. On
  // a track with top 20 and length 150, a drop at 100 reads as 46 % and settles at 101.
  slider.Top = ClampCoordinate(std::clamp<std::int64_t>(top, geometry.MicTrackTop, bottom));
  // The level asked for is the setting, as a codec setting is, until the
  // system reports the level it took; slider, label and setting show the
  // same level whether or not the write or the read-back succeeds.
  SetMicLevel(context, MicSliderToPercent(slider.Top, geometry.MicTrackTop, geometry.MicTrackLength));
}

void SetMicLevel(MicContext& context, std::uint32_t percent) {
  ShowMicLevel(context, percent);
  if (SetMicVolume(context, percent)) ShowMicVolume(context);
}

bool OnMicData(MicContext& context, std::uintptr_t token) {
  Control& bar = context.window[MainControl::MicProgressImage];
  // Starts from the present width because the meter may keep it, and works on a copy so that a
  // refused buffer leaves the bar alone.
  int width = bar.Width;
  if (!context.meter.OnMicData(token, Geometry(context).MicProgressLength, width)) return false;
  bar.Width = width;
  return true;
}

}  // namespace aurivo
