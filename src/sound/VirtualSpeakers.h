// The virtual 7.1 speaker field: eight speaker pictures around a listener
// in the middle of a circle. Each picture's top-left corner, relative to
// the circle's centre, becomes a gain and an angle; the eight pairs go to
// the device's driver with the enable flag as one speaker-layout request.
// The pictures are the only store of positions; SpeakerPolar keeps the
// polar form the rotation turns.
#pragma once

#include <array>
#include <cstdint>

#include "device/DriverChannel.h"
#include "skin/SkinnedWindow.h"
#include "sound/CodecCommands.h"
#include "sound/SoundSettings.h"
#include "base/Outcome.h"

namespace aurivo {

using SpeakerPolarTable = std::array<SpeakerPolarRecord, kSpeakerCount>;

// The speaker pictures in speaker order (L, R, C, SUB, LS, RS, LB, RB;
// Tags 39 to 46), the order of SpeakerPolar and of the layout request.
inline constexpr std::array<MainControl, kSpeakerCount> kSpeakerPictures = {
    MainControl::VirtualLImage,  MainControl::VirtualRImage,  MainControl::VirtualCImage,  MainControl::VirtualSUBImage,
    MainControl::VirtualLSImage, MainControl::VirtualRSImage, MainControl::VirtualLBImage, MainControl::VirtualRBImage};

// One rotation step: 1 degree, slightly less than pi / 180.
inline constexpr double kRotationStep = 0.017453277777777776;

// Reads the eight pictures and fills their polar records and the request
// values: eight gains (4 dB less one dB per 9 pixels from the centre, as
// a linear factor; 0 on the centre itself), then eight angles in radians
// from 0 up to 6.28318, counter-clockwise from the right as seen on the
// screen. With the old layout a picture at (664, 355) is first moved to
// (665, 356).
void ComputeSpeakerLayout(SkinnedWindow& window, SpeakerPolarTable& polar, SpeakerValues& values);

// Computes the layout from the pictures into polar (SpeakerPolar, or a
// scratch copy where the records must keep their unwrapped angles) and
// sends it with VirtualEnabled. Returns the driver channel's code.
std::uint32_t SendLayoutFromPictures(SoundContext& context, SpeakerPolarTable& polar);
// Places the pictures in the reset layout (C, L, R, LS, RS, LB and RB at
// 0.8 of the radius, SUB straight up at half of it), computes the layout
// into SpeakerPolar and sends it with VirtualEnabled. The rotation flags
// stay. Returns the driver channel's code.
std::uint32_t ResetSpeakerLayout(SoundContext& context);

// Places every picture at its record's angle and at its distance times
// scale from the field's centre (a new skin's field scales the distances
// by the ratio of the radii; the records do not change).
void PlaceSpeakers(SkinnedWindow& window, const SpeakerPolarTable& polar, double scale);

// Places every picture from its SpeakerPolar record, then moves each
// record's angle one step: up for direction 1, down otherwise. Places come
// from the records, never from the last truncated place, so the field does
// not drift; the angles are not wrapped.
void RotateSpeakers(SoundContext& context, int direction);

// The 20 ms timer's work: while the device is present, one rotation step
// up (RotateClockwise) or else down (RotateCounterclockwise), and the
// layout computed from the new places is sent with VirtualEnabled.
// SpeakerPolar keeps its unwrapped angles. Nothing happens otherwise.
void OnRotationTick(SoundContext& context);

// One pointer move of a drag: picture goes to (startLeft + dx, startTop +
// dy) unless that corner leaves the circle (then nothing happens); each
// coordinate is only taken while the picture stays 10 pixels inside the
// area picture. Then the layout is computed into SpeakerPolar and sent.
void DragSpeaker(SoundContext& context, Control& picture, int startLeft, int startTop, int dx, int dy);

// The 7ch1-EN button: flips VirtualEnabled and its picture, and sends the
// present layout with the new flag (SpeakerPolar is left as it is). A
// picture that cannot be loaded ends the press before anything changes.
Outcome ToggleVirtualEnable(SoundContext& context);

// The CW (clockwise true) or CCW button: flips its own flag and picture,
// and switches the other one off if it is on. Nothing is sent; the next
// timer tick acts on the flags. A picture that cannot be loaded ends the
// press where it is.
Outcome ToggleRotation(SoundContext& context, bool clockwise);

}  // namespace aurivo
