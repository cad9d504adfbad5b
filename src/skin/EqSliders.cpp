/*
 * Converts between knob places and sound values in both directions and draws the results on the
 * form. Drawing a band or 3D value moves its knob and rewrites the label with the same Tag, while
 * reading starts from the knob's Top alone, so the form is the only state involved. The skin's
 * geometry supplies the track lengths, so a place only means something together with the geometry
 * it was made for.
 */
#include "skin/EqSliders.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/WideText.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

// The 3D knobs in the order their value labels are written.
constexpr int kFirst3DTag = kLeftBetaTag;
constexpr int kLast3DTag = kRightAlphaTag;

// The code of the band track's middle: flat.
constexpr std::uint16_t kMiddleBandCode = 1024;

int KnobTop(SkinnedWindow& window, int tag) {
  const Control* knob = FindImageByTag(window.form, tag);
  return knob != nullptr ? knob->Top : 0;
}

void PlaceKnob(SkinnedWindow& window, int tag, int top) {
  if (Control* knob = FindImageByTag(window.form, tag)) knob->Top = top;
}

// The 3D value at a place before it is kept in a type: the value labels
// show it whole, the codec gets its low 8 bits.
std::int64_t ThreeDValueAt(int top, int trackLength) {
  if (trackLength == 0) return 15;
  // The division drops the fraction, so the value changes in whole steps. A missing knob, read as
  // Top 0, gives 15 - (-105 * 15) / 120 = 28 on a track of 120.
  return 15 - ((std::int64_t{top} - k3DTrackTop) * 15) / trackLength;
}

std::u16string LowerHex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return WidenAscii(text);
}

}  // namespace

// The conversions compute in 64 bits: a skin's geometry is held to 16-bit
// ranges when it is read, but a place or length from anywhere else must
// not overflow them either. A knob's place is a coordinate.

std::uint16_t SliderToBandCode(int top, int trackTop, int trackLength) {
  if (trackLength == 0) return kMiddleBandCode;
  const std::int64_t p = ((std::int64_t{top} - trackTop) * 2048) / trackLength;
  const auto b = static_cast<std::uint16_t>(2048 - p);
  if (b <= 1024) return b;
  // The factor 3 and the 2049 join the halves: b = 1025 gives 1026, and b = 2048, the top, gives
  // 4095. A knob 30 below the top of a 120 track has p = 512 and b = 1536, so its code is 2559.
  return static_cast<std::uint16_t>(3 * b - 2049);
}

// The inverse is only as fine as the track. On a length of 120, code 1000 lands 62 below the top,
// and that place reads back as 990, so a caller needing the exact code must keep it.
int BandCodeToSlider(std::uint16_t code, int trackTop, int trackLength) {
  const std::int64_t d = code <= 1024 ? code : (code - 1023) / 3 + 1024;
  const std::int64_t offset = trackLength - (d * trackLength) / 2048;
  return ClampCoordinate(trackTop + offset);
}

std::uint8_t SliderTo3DValue(int top, int trackLength) {
  return static_cast<std::uint8_t>(ThreeDValueAt(top, trackLength));
}

int D3ValueToSlider(int value, int trackLength) {
  return ClampCoordinate(trackLength - (std::int64_t{value} * trackLength) / 15 + k3DTrackTop);
}

int BandKnobOnTrack(std::int64_t top, const SkinGeometry& geometry) {
  // std::clamp needs its lower bound no greater than the upper, so a negative length is raised to
  // 0 first.
  const std::int64_t bottom = std::int64_t{geometry.EqTrackTop} + std::max(0, geometry.EqTrackLength);
  return ClampCoordinate(std::clamp<std::int64_t>(top, geometry.EqTrackTop, bottom));
}

int ThreeDKnobOnTrack(int top) { return std::clamp(top, k3DTrackTop, k3DTrackBottom); }

std::uint16_t BandCodeOfSlider(SkinnedWindow& window, int band) {
  const SkinGeometry& geometry = window.skin.geometry;
  return SliderToBandCode(KnobTop(window, kFirstBandTag + band), geometry.EqTrackTop, geometry.EqTrackLength);
}

void ShowBandSliders(SkinnedWindow& window, std::span<const std::uint16_t, kBandSliderCount> codes) {
  const SkinGeometry& geometry = window.skin.geometry;
  for (int band = 0; band < kBandSliderCount; ++band) {
    const std::uint16_t code = codes[static_cast<std::size_t>(band)];
    PlaceKnob(window, kFirstBandTag + band, BandCodeToSlider(code, geometry.EqTrackTop, geometry.EqTrackLength));
    if (Control* label = FindLabelByTag(window.form, kFirstBandTag + band)) {
      SetLabelCaption(*label, LowerHex(code), window.host);
    }
  }
}

ThreeDSliderValues Read3DSliders(SkinnedWindow& window) {
  const int trackLength = window.skin.geometry.EqTrackLength;
  auto valueOf = [&](int tag) { return SliderTo3DValue(KnobTop(window, tag), trackLength); };
  return {.leftAlpha = valueOf(kLeftAlphaTag),
          .leftBeta = valueOf(kLeftBetaTag),
          .rightAlpha = valueOf(kRightAlphaTag),
          .rightBeta = valueOf(kRightBetaTag)};
}

void Show3DSliders(SkinnedWindow& window, const ThreeDSliderValues& values) {
  const int trackLength = window.skin.geometry.EqTrackLength;
  PlaceKnob(window, kLeftBetaTag, D3ValueToSlider(values.leftBeta, trackLength));
  PlaceKnob(window, kLeftAlphaTag, D3ValueToSlider(values.leftAlpha, trackLength));
  PlaceKnob(window, kRightBetaTag, D3ValueToSlider(values.rightBeta, trackLength));
  PlaceKnob(window, kRightAlphaTag, D3ValueToSlider(values.rightAlpha, trackLength));
  // The labels are worked out from the knobs' Tops, so they can only be written after all four
  // knobs are placed.
  Show3DValueLabels(window);
}

void Show3DValueLabels(SkinnedWindow& window) {
  for (int tag = kFirst3DTag; tag <= kLast3DTag; ++tag) {
    Control* knob = FindImageByTag(window.form, tag);
    Control* label = FindLabelByTag(window.form, tag);
    if (knob == nullptr || label == nullptr) continue;
    const auto value = static_cast<int>(ThreeDValueAt(knob->Top, window.skin.geometry.EqTrackLength3D));
    SetLabelCaption(*label, WidenAscii(std::to_string(value)), window.host);
  }
}

}  // namespace aurivo
