// The sliders of the EQ and 3D pages as the look keeps them: the five band
// knobs (Tags 29 to 33) on the skin's band track, the four 3D knobs (Tags
// 34 to 37: left beta, left alpha, right beta, right alpha) on their fixed
// track, and the value label beside each knob, which carries its Tag. A
// knob's place stands for a value; the sound commands take the values and
// never look at the places.
#pragma once

#include <cstdint>
#include <span>

#include "skin/SkinnedWindow.h"

namespace aurivo {

inline constexpr int kBandSliderCount = kLastBandTag - kFirstBandTag + 1;

// The 3D knobs' track: fixed, whatever the skin.
inline constexpr int k3DTrackTop = 105;
inline constexpr int k3DTrackBottom = 225;

// Places and values, computed in 64 bits and brought back into their
// types. A track of length 0 (a broken skin) counts as the middle for a
// band and as the top for a 3D value, never a division by zero.
// The lower half of the band track gives codes 1024 down to 0, one step
// per 2048th of the track; the upper half climbs to 4095 at the top in
// steps of three.
std::uint16_t SliderToBandCode(int top, int trackTop, int trackLength);
int BandCodeToSlider(std::uint16_t code, int trackTop, int trackLength);
// A 3D value is 15 at the track's top, falling by 15 over trackLength; a
// place off that span gives a value outside 0..15, kept in 8 bits (the
// codec command then refuses it).
std::uint8_t SliderTo3DValue(int top, int trackLength);
int D3ValueToSlider(int value, int trackLength);

// Where a dragged or clicked knob ends: held to its track. A band track of
// negative length is only its top.
int BandKnobOnTrack(std::int64_t top, const SkinGeometry& geometry);
int ThreeDKnobOnTrack(int top);

// The code band n (0 for 60 Hz) stands for at its knob's place; a band
// without a knob reads as a knob at 0.
std::uint16_t BandCodeOfSlider(SkinnedWindow& window, int band);

// Places the five band knobs for codes (60 Hz first) on the skin's band
// track and writes each code into its value label in lower-case hex.
void ShowBandSliders(SkinnedWindow& window, std::span<const std::uint16_t, kBandSliderCount> codes);

// The four 3D values, in the order the codec pairs them.
struct ThreeDSliderValues {
  std::uint8_t leftAlpha = 0;
  std::uint8_t leftBeta = 0;
  std::uint8_t rightAlpha = 0;
  std::uint8_t rightBeta = 0;
};

// The values the four 3D knobs stand for at their places, over the skin's
// band track length (a knob that is missing reads as one at 0).
ThreeDSliderValues Read3DSliders(SkinnedWindow& window);

// Places the four 3D knobs for values (over the band track length) and
// writes their value labels.
void Show3DSliders(SkinnedWindow& window, const ThreeDSliderValues& values);

// Writes the 3D value of each 3D knob's place into its value label, over
// the skin's 3D copy of the track length, as a signed decimal.
void Show3DValueLabels(SkinnedWindow& window);

}  // namespace aurivo
