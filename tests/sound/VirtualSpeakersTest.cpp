#include "sound/VirtualSpeakers.h"

#include <gtest/gtest.h>

#include "sound/SoundFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/sim/SimCodec.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

using Log = std::vector<std::string>;

struct Place {
  int left;
  int top;
};

class Speakers : public test::SoundFixture {
 protected:
  Speakers() {
    SetField(200, 200, 81);
    Control& area = fixture_.window[MainControl::VirtualPicImage];
    area.Left = 100;  // horizontal margins: Left 111 .. 265 for a 25-pixel picture
    area.Top = 50;    // vertical margins: Top 60 .. 315
    area.Width = 200;
    area.Height = 300;
  }

  void SetField(int cx, int cy, int radius) {
    fixture_.window.skin.geometry.VirtualCenterX = cx;
    fixture_.window.skin.geometry.VirtualCenterY = cy;
    fixture_.window.skin.geometry.VirtualRadius = radius;
  }
  Control& Speaker(std::size_t index) { return fixture_.window[kSpeakerPictures[index]]; }
  void PutSpeakers(const std::array<Place, kSpeakerCount>& places) {
    for (std::size_t i = 0; i < kSpeakerCount; ++i) {
      Speaker(i).Left = places[i].left;
      Speaker(i).Top = places[i].top;
    }
  }
  std::array<Place, kSpeakerCount> Places() {
    std::array<Place, kSpeakerCount> places{};
    for (std::size_t i = 0; i < kSpeakerCount; ++i) places[i] = {Speaker(i).Left, Speaker(i).Top};
    return places;
  }
};

// Every quadrant, the centre, and the distances 36 (0 dB) and 9 (3 dB),
// sent by the enable button, byte for byte. At distance 3 the dB value is
// rounded to single precision before the power: the gain ends in 82, not 81.
TEST_F(Speakers, EnableButtonSendsTheLayoutOfThePictures) {
  LABEL_TEXT_DEFINE& colors = fixture_.window.MultiLanguage[LabelKey::Label7ch1Enable];
  colors.colorUp = 0x111111;
  colors.colorDown = 0x222222;
  PutSpeakers({{{236, 200},     // L: right, 36
                {200, 164},     // R: up, 36
                {200, 200},     // C: on the centre
                {164, 200},     // SUB: left, 36
                {200, 236},     // LS: down, 36
                {209, 200},     // RS: right, 9
                {197, 200},     // LB: left, 3
                {191, 209}}});  // RB: down and left, 9 each way

  ASSERT_TRUE(ToggleVirtualEnable(context_).ok());
  EXPECT_EQ(settings_.VirtualEnabled, 1u);
  EXPECT_EQ(fixture_.window[MainControl::VirtualENLabel].Font.color, 0x222222);

  const SpeakerValues& sent = codec_.speakerValues();
  EXPECT_EQ(sent[0], 1.0f);
  EXPECT_EQ(sent[5], static_cast<float>(std::pow(10.0, 0.15)));
  EXPECT_EQ(sent[2], 0.0f);
  EXPECT_EQ(sent[kSpeakerCount + 2], 0.0f);
  EXPECT_EQ(sent[kSpeakerCount + 1], static_cast<float>(std::atan2(1.0, 0.0)));
  EXPECT_EQ(sent[kSpeakerCount + 3], static_cast<float>(3.14159));
  EXPECT_EQ(codec_.virtualEnable(), 1u);
  EXPECT_EQ(codec_.wireLog(),
            Log{"drv 00223140 00 00 00 00 01 00 00 00"
                " 00 00 80 3f 00 00 80 3f 00 00 00 00 00 00 80 3f"     // gains L R C SUB
                " 00 00 80 3f 08 ce b4 3f 82 3a c3 3f 8b 62 ac 3f"     // gains LS RS LB RB
                " 00 00 00 00 db 0f c9 3f 00 00 00 00 d0 0f 49 40"     // angles L R C SUB
                " d9 cb 96 40 00 00 00 00 d0 0f 49 40 c6 53 7b 40"});  // angles LS RS LB RB
  // The enable button works on a scratch copy: SpeakerPolar is untouched.
  EXPECT_EQ(settings_.SpeakerPolar[0].Distance, 0.0);

  ASSERT_TRUE(ToggleVirtualEnable(context_).ok());
  EXPECT_EQ(codec_.virtualEnable(), 0u);
  EXPECT_EQ(fixture_.window[MainControl::VirtualENLabel].Font.color, 0x111111);
}

TEST_F(Speakers, OldLayoutMovesOnePlaceBeforeMeasuring) {
  SetField(600, 300, 100);
  PutSpeakers({{{664, 355}, {664, 355}, {600, 300}, {600, 300}, {600, 300}, {600, 300}, {600, 300}, {600, 300}}});
  SpeakerValues values{};
  ComputeSpeakerLayout(fixture_.window, settings_.SpeakerPolar, values);
  EXPECT_EQ(Speaker(0).Left, 664);
  fixture_.window.OldVersion = 1;
  ComputeSpeakerLayout(fixture_.window, settings_.SpeakerPolar, values);
  EXPECT_EQ(Speaker(1).Left, 665);
  EXPECT_EQ(Speaker(1).Top, 356);
  EXPECT_EQ(settings_.SpeakerPolar[1].Distance, std::sqrt(65.0 * 65.0 + 56.0 * 56.0));
}

TEST_F(Speakers, ResetLayout) {
  struct Case {
    int cx, cy, radius;
    std::array<Place, kSpeakerCount> places;  // L, R, C, SUB, LS, RS, LB, RB
  };
  // An odd radius loses its half pixel before the factor 1.6 (81: ring
  // 64, not 64.8); the diagonals are truncated, not rounded.
  const Case cases[] = {
      {200,
       200,
       81,
       {{{154, 154}, {245, 154}, {200, 136}, {200, 160}, {136, 200}, {264, 200}, {154, 245}, {245, 245}}}},
      {300,
       250,
       100,
       {{{243, 193}, {356, 193}, {300, 170}, {300, 200}, {220, 250}, {380, 250}, {243, 306}, {356, 306}}}},
  };
  settings_.VirtualEnabled = 1;
  settings_.RotateCounterclockwise = 1;
  for (const Case& c : cases) {
    SetField(c.cx, c.cy, c.radius);
    codec_.ClearWireLog();
    EXPECT_EQ(ResetSpeakerLayout(context_), 0u);
    const auto places = Places();
    for (std::size_t i = 0; i < kSpeakerCount; ++i) {
      EXPECT_EQ(places[i].left, c.places[i].left) << c.radius << " speaker " << i;
      EXPECT_EQ(places[i].top, c.places[i].top) << c.radius << " speaker " << i;
    }
    const double ring = c.radius / 2 * 1.6;
    EXPECT_EQ(settings_.SpeakerPolar[2].Distance, ring);                      // C
    EXPECT_EQ(settings_.SpeakerPolar[5].Angle, 0.0f);                         // RS
    EXPECT_EQ(settings_.SpeakerPolar[4].Angle, static_cast<float>(3.14159));  // LS
    EXPECT_EQ(codec_.wireLog().size(), 1u);
    EXPECT_EQ(codec_.virtualEnable(), 1u);
  }
  EXPECT_EQ(settings_.RotateCounterclockwise, 1u);
  EXPECT_EQ(settings_.RotateClockwise, 0u);
}

TEST_F(Speakers, DragStep) {
  SetField(200, 200, 100);
  struct Case {
    int dx, dy;
    Place expected;
    bool sent;
  };
  // The C picture (25 x 26) starts at (200, 150) each time.
  const Case cases[] = {
      {30, 20, {230, 170}, true},  {0, -50, {200, 100}, true},  // on the circle
      {0, -51, {200, 150}, false},                              // just outside the circle, inside both margins
      {70, 30, {200, 180}, true},                               // past the right margin: only the vertical move
      {-90, 30, {200, 180}, true},                              // Left 110 is not inside the left margin
      {-89, 30, {111, 180}, true},
  };
  Control& picture = fixture_.window[MainControl::VirtualCImage];
  picture.Width = 25;
  picture.Height = 26;
  for (const Case& c : cases) {
    picture.Left = 200;
    picture.Top = 150;
    settings_.SpeakerPolar[2] = {};
    codec_.ClearWireLog();
    DragSpeaker(context_, picture, 200, 150, c.dx, c.dy);
    EXPECT_EQ(picture.Left, c.expected.left) << c.dx << "," << c.dy;
    EXPECT_EQ(picture.Top, c.expected.top) << c.dx << "," << c.dy;
    EXPECT_EQ(codec_.wireLog().size(), c.sent ? 1u : 0u) << c.dx << "," << c.dy;
    const double distance = c.sent ? std::hypot(c.expected.left - 200.0, c.expected.top - 200.0) : 0.0;
    EXPECT_DOUBLE_EQ(settings_.SpeakerPolar[2].Distance, distance) << c.dx << "," << c.dy;
  }
}

TEST_F(Speakers, CwAndCcwExcludeEachOther) {
  LABEL_TEXT_DEFINE& cw = fixture_.window.MultiLanguage[LabelKey::LabelVirtualClockwise];
  LABEL_TEXT_DEFINE& ccw = fixture_.window.MultiLanguage[LabelKey::LabelVirtualCounterclockwise];
  cw.colorUp = ccw.colorUp = 0x111111;
  cw.colorDown = ccw.colorDown = 0x222222;
  fixture_.window[MainControl::VirtualClockwiseLabel].Font.color = 0x111111;
  fixture_.window[MainControl::VirtualCounterclockwiseLabel].Font.color = 0x111111;
  struct Step {
    bool clockwise;
    std::uint32_t cwAfter, ccwAfter;
  };
  const Step steps[] = {{false, 0, 1}, {true, 1, 0}, {true, 0, 0}, {true, 1, 0}, {false, 0, 1}, {false, 0, 0}};
  for (const Step& s : steps) {
    ASSERT_TRUE(ToggleRotation(context_, s.clockwise).ok());
    EXPECT_EQ(settings_.RotateClockwise, s.cwAfter);
    EXPECT_EQ(settings_.RotateCounterclockwise, s.ccwAfter);
    EXPECT_EQ(fixture_.window[MainControl::VirtualClockwiseLabel].Font.color, s.cwAfter ? 0x222222 : 0x111111);
    EXPECT_EQ(fixture_.window[MainControl::VirtualCounterclockwiseLabel].Font.color, s.ccwAfter ? 0x222222 : 0x111111);
  }
  EXPECT_TRUE(codec_.wireLog().empty());
}

TEST_F(Speakers, RotationNeedsTheDeviceAndOneFlag) {
  struct Case {
    int deviceActive;
    std::uint32_t cw, ccw;
    int steps;  // of the angle: +1, -1 or 0 (nothing sent)
  };
  const Case cases[] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}, {1, 0, 1, -1}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(ResetSpeakerLayout(context_), 0u);
    const float before = settings_.SpeakerPolar[0].Angle;
    device_.DeviceActive = c.deviceActive;
    settings_.RotateClockwise = c.cw;
    settings_.RotateCounterclockwise = c.ccw;
    codec_.ClearWireLog();
    OnRotationTick(context_);
    EXPECT_EQ(settings_.SpeakerPolar[0].Angle, static_cast<float>(before + c.steps * kRotationStep))
        << c.deviceActive << c.cw << c.ccw;
    EXPECT_EQ(codec_.wireLog().size(), c.steps != 0 ? 1u : 0u) << c.deviceActive << c.cw << c.ccw;
  }
}

// Positions come from SpeakerPolar, never from the last truncated place:
// every full turn (360 steps) brings each picture back within a pixel of
// where it started, while the angles kept grow past 2 pi and the angles
// sent stay within [0, 6.28318).
TEST_F(Speakers, RotationTurnsWithoutDrift) {
  device_.DeviceActive = 1;
  settings_.VirtualEnabled = 1;
  ASSERT_EQ(ResetSpeakerLayout(context_), 0u);
  const auto start = Places();
  const SpeakerPolarTable startPolar = settings_.SpeakerPolar;
  settings_.RotateClockwise = 1;
  codec_.ClearWireLog();
  constexpr int kTicks = 3 * 360 + 1;
  bool sentAnglesInRange = true;
  bool turnedBack = true;
  for (int tick = 1; tick <= kTicks; ++tick) {
    OnRotationTick(context_);
    for (std::size_t i = 0; i < kSpeakerCount; ++i) {
      const float angle = codec_.speakerValues()[kSpeakerCount + i];
      if (!(angle >= 0.0f && static_cast<double>(angle) < 6.28318)) sentAnglesInRange = false;
    }
    if (tick % 360 == 1) {  // tick n places the pictures n - 1 steps on
      const auto now = Places();
      for (std::size_t i = 0; i < kSpeakerCount; ++i) {
        if (std::abs(now[i].left - start[i].left) > 1 || std::abs(now[i].top - start[i].top) > 1) turnedBack = false;
      }
    }
  }
  EXPECT_TRUE(sentAnglesInRange);
  EXPECT_TRUE(turnedBack);
  EXPECT_EQ(codec_.wireLog().size(), static_cast<std::size_t>(kTicks));
  EXPECT_EQ(codec_.virtualEnable(), 1u);
  for (std::size_t i = 0; i < kSpeakerCount; ++i) {
    EXPECT_GT(settings_.SpeakerPolar[i].Angle, 6.28318f) << i;
    EXPECT_NEAR(settings_.SpeakerPolar[i].Angle, startPolar[i].Angle + kTicks * kRotationStep, 1e-3) << i;
    EXPECT_EQ(settings_.SpeakerPolar[i].Distance, startPolar[i].Distance) << i;
  }
}

}  // namespace
}  // namespace aurivo
