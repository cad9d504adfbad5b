#include "sound/VirtualSpeakers.h"

#include <cmath>
#include <cstddef>

#include "skin/PictureButtons.h"
#include "ui/ValueRanges.h"

namespace aurivo {

namespace {

// Rounded values of pi and 2 pi: the angles sent are computed with these,
// not with the exact ones.
constexpr double kHalfTurn = 3.14159;
constexpr double kFullTurn = 6.28318;

// The reset layout's diagonals: 1, 3, 5 and 7 eighths of a turn.
constexpr double kFrontRight = 0.7853975;
constexpr double kFrontLeft = 2.3561925;
constexpr double kBackLeft = 3.9269875;
constexpr double kBackRight = 5.4977825;

constexpr int kDragMargin = 10;

constexpr int kOldLayoutNudgedLeft = 664;
constexpr int kOldLayoutNudgedTop = 355;

constexpr std::size_t kAngleOffset = kSpeakerCount;

// A place in pixels, truncated toward zero. A value beyond the range of a
// coordinate (a skin with an absurd radius) holds at the range's end.
int TruncatePixel(double value) {
  constexpr double kLowest = kMinCoordinate;
  constexpr double kHighest = kMaxCoordinate;
  if (!(value > kLowest - 1.0)) return kMinCoordinate;
  if (value >= kHighest + 1.0) return kMaxCoordinate;
  return static_cast<int>(value);
}

// The angle of a place right of and above the centre (negative: left of,
// below), counter-clockwise from the right. Each quadrant is measured with
// non-negative arguments, so a place level with the centre gives +0, never
// -0.
double AngleOf(double right, double up) {
  if (up < 0.0) {
    if (right < 0.0) return std::atan2(-up, -right) + kHalfTurn;
    return kFullTurn - std::atan2(-up, right);
  }
  if (right < 0.0) return kHalfTurn - std::atan2(up, -right);
  return std::atan2(up, right);
}

// 4 dB less one dB for every 9 pixels of distance, as a linear factor.
float GainAt(double distance) {
  const float decibels = static_cast<float>(4.0 - distance * 0.1111111111111111);
  return static_cast<float>(std::pow(10.0, 0.05 * static_cast<double>(decibels)));
}

void Place(Control& picture, double left, double top) {
  picture.Left = TruncatePixel(left);
  picture.Top = TruncatePixel(top);
}

// Flips a two-state setting through its button, which draws it.
Outcome ToggleFlag(SkinnedWindow& window, int tag, std::uint32_t& flag) {
  int setting = flag != 0 ? 1 : 0;
  if (Outcome toggled = ToggleImageButton(window, tag, setting); !toggled.ok()) return toggled;
  flag = static_cast<std::uint32_t>(setting);
  return {};
}

}  // namespace

void ComputeSpeakerLayout(SkinnedWindow& window, SpeakerPolarTable& polar, SpeakerValues& values) {
  const SkinGeometry& field = window.skin.geometry;
  for (std::size_t i = 0; i < kSpeakerCount; ++i) {
    Control& picture = window[kSpeakerPictures[i]];
    SpeakerPolarRecord& record = polar[i];
    float gain = 0.0f;
    if (picture.Left == field.VirtualCenterX && picture.Top == field.VirtualCenterY) {
      record = {0.0f, 0.0};
    } else {
      // With the old layout, a picture at (664, 355) is moved one pixel
      // right and down before it is measured.
      if (window.OldVersion != 0 && picture.Left == kOldLayoutNudgedLeft && picture.Top == kOldLayoutNudgedTop) {
        picture.Left = kOldLayoutNudgedLeft + 1;
        picture.Top = kOldLayoutNudgedTop + 1;
      }
      // The screen's y axis points down: a place above the centre has a
      // smaller Top.
      const double right = static_cast<double>(picture.Left) - field.VirtualCenterX;
      const double up = static_cast<double>(field.VirtualCenterY) - picture.Top;
      record.Distance = std::sqrt(right * right + up * up);
      record.Angle = static_cast<float>(AngleOf(right, up));
      gain = GainAt(record.Distance);
    }
    values[i] = gain;
    values[kAngleOffset + i] = record.Angle;
  }
}

std::uint32_t SendLayoutFromPictures(SoundContext& context, SpeakerPolarTable& polar) {
  SpeakerValues values{};
  ComputeSpeakerLayout(context.window, polar, values);
  return context.driver.SendSpeakerLayout(context.settings.VirtualEnabled, values);
}

std::uint32_t ResetSpeakerLayout(SoundContext& context) {
  SkinnedWindow& window = context.window;
  const SkinGeometry& field = window.skin.geometry;
  const double cx = field.VirtualCenterX;
  const double cy = field.VirtualCenterY;
  const int half = field.VirtualRadius / 2;
  const double ring = half * 1.6;  // 0.8 of the radius
  auto onRing = [&](MainControl speaker, double angle) {
    Place(window[speaker], cx + std::cos(angle) * ring, cy - std::sin(angle) * ring);
  };
  Place(window[MainControl::VirtualCImage], cx, cy - ring);
  Place(window[MainControl::VirtualLSImage], cx - ring, cy);
  onRing(MainControl::VirtualLImage, kFrontLeft);
  onRing(MainControl::VirtualLBImage, kBackLeft);
  onRing(MainControl::VirtualRBImage, kBackRight);
  onRing(MainControl::VirtualRImage, kFrontRight);
  Place(window[MainControl::VirtualSUBImage], cx, cy - half);
  Place(window[MainControl::VirtualRSImage], cx + ring, cy);
  return SendLayoutFromPictures(context, context.settings.SpeakerPolar);
}

void PlaceSpeakers(SkinnedWindow& window, const SpeakerPolarTable& polar, double scale) {
  const SkinGeometry& field = window.skin.geometry;
  for (std::size_t i = 0; i < kSpeakerCount; ++i) {
    const double angle = polar[i].Angle;
    const double distance = polar[i].Distance * scale;
    Place(window[kSpeakerPictures[i]], field.VirtualCenterX + std::cos(angle) * distance,
          field.VirtualCenterY - std::sin(angle) * distance);
  }
}

void RotateSpeakers(SoundContext& context, int direction) {
  PlaceSpeakers(context.window, context.settings.SpeakerPolar, 1.0);
  const double step = direction == 1 ? kRotationStep : -kRotationStep;
  for (SpeakerPolarRecord& record : context.settings.SpeakerPolar) {
    record.Angle = static_cast<float>(static_cast<double>(record.Angle) + step);
  }
}

void OnRotationTick(SoundContext& context) {
  if (context.device.DeviceActive == 0) return;
  int direction = 0;
  if (context.settings.RotateClockwise == 1) {
    direction = 1;
  } else if (context.settings.RotateCounterclockwise != 1) {
    return;
  }
  RotateSpeakers(context, direction);
  SpeakerPolarTable scratch = context.settings.SpeakerPolar;
  SendLayoutFromPictures(context, scratch);
}

void DragSpeaker(SoundContext& context, Control& picture, int startLeft, int startTop, int dx, int dy) {
  const SkinGeometry& field = context.window.skin.geometry;
  const std::int64_t left = std::int64_t{startLeft} + dx;
  const std::int64_t top = std::int64_t{startTop} + dy;
  const std::int64_t right = left - field.VirtualCenterX;
  const std::int64_t down = top - field.VirtualCenterY;
  const std::int64_t radius = field.VirtualRadius;
  if (right * right + down * down > radius * radius) return;

  const Control& area = context.window[MainControl::VirtualPicImage];
  if (left > std::int64_t{area.Left} + kDragMargin &&
      left + picture.Width <= std::int64_t{area.Left} + area.Width - kDragMargin) {
    picture.Left = ClampCoordinate(left);
  }
  if (top >= std::int64_t{area.Top} + kDragMargin &&
      top + picture.Height <= std::int64_t{area.Top} + area.Height - kDragMargin) {
    picture.Top = ClampCoordinate(top);
  }
  SendLayoutFromPictures(context, context.settings.SpeakerPolar);
}

Outcome ToggleVirtualEnable(SoundContext& context) {
  if (Outcome toggled = ToggleFlag(context.window, kVirtualEnableTag, context.settings.VirtualEnabled); !toggled.ok()) {
    return toggled;
  }
  SpeakerPolarTable scratch = context.settings.SpeakerPolar;
  SendLayoutFromPictures(context, scratch);
  return {};
}

Outcome ToggleRotation(SoundContext& context, bool clockwise) {
  SoundSettings& settings = context.settings;
  std::uint32_t& own = clockwise ? settings.RotateClockwise : settings.RotateCounterclockwise;
  std::uint32_t& other = clockwise ? settings.RotateCounterclockwise : settings.RotateClockwise;
  const int ownTag = clockwise ? kClockwiseTag : kCounterclockwiseTag;
  const int otherTag = clockwise ? kCounterclockwiseTag : kClockwiseTag;
  if (Outcome toggled = ToggleFlag(context.window, ownTag, own); !toggled.ok()) return toggled;
  if (other == 1) return ToggleFlag(context.window, otherTag, other);
  return {};
}

}  // namespace aurivo
