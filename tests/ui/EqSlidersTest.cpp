// The EQ and 3D sliders: places and the values they stand for, knobs held
// to their tracks, and the knobs and value labels placed for values.
#include "skin/EqSliders.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

TEST(SliderMapping, BandCodes) {
  struct Case {
    int top;
    int trackTop;
    int trackLength;
    std::uint16_t code;
  };
  for (const Case& c :
       {Case{100, 100, 120, 4095}, Case{160, 100, 120, 1024}, Case{220, 100, 120, 0}, Case{1123, 100, 2048, 1026},
        Case{1124, 100, 2048, 1024}, Case{130, 100, 120, 2559}, Case{50, 50, 0, 1024},
        // Places far off the track: 64-bit arithmetic, the result kept in 16 bits.
        Case{INT_MAX, INT_MIN, 1, 10239}, Case{INT_MIN, 0, 3, 4094}}) {
    EXPECT_EQ(SliderToBandCode(c.top, c.trackTop, c.trackLength), c.code) << c.top << "/" << c.trackLength;
  }
  struct Back {
    std::uint16_t code;
    int trackTop;
    int trackLength;
    int top;
  };
  for (const Back& b : {Back{4095, 100, 120, 100}, Back{1024, 100, 120, 160}, Back{0, 100, 120, 220},
                        Back{2559, 100, 120, 130}, Back{1026, 100, 120, 160},
                        // A place beyond the coordinate range is held to it.
                        Back{0, 100, INT_MAX, 32767}, Back{0, -32768, INT_MIN, -32768}}) {
    EXPECT_EQ(BandCodeToSlider(b.code, b.trackTop, b.trackLength), b.top) << b.code << "/" << b.trackLength;
  }
}

TEST(SliderMapping, ThreeDValues) {
  EXPECT_EQ(SliderTo3DValue(105, 120), 15);
  EXPECT_EQ(SliderTo3DValue(165, 120), 8);
  EXPECT_EQ(SliderTo3DValue(225, 120), 0);
  EXPECT_EQ(SliderTo3DValue(225, 100), 253);  // 15 - 18, kept in 8 bits
  EXPECT_EQ(SliderTo3DValue(225, 0), 15);     // no track: the top value
  EXPECT_EQ(D3ValueToSlider(15, 120), 105);
  EXPECT_EQ(D3ValueToSlider(3, 120), 201);
  EXPECT_EQ(D3ValueToSlider(0, 120), 225);
  EXPECT_EQ(D3ValueToSlider(0, INT_MAX), 32767);
}

TEST(SliderMapping, KnobsStayOnTheirTracks) {
  SkinGeometry geometry;
  geometry.EqTrackTop = 84;
  geometry.EqTrackLength = 120;
  struct Case {
    std::int64_t top;
    int placed;
  };
  for (const Case& c : {Case{50, 84}, Case{84, 84}, Case{150, 150}, Case{204, 204}, Case{205, 204},
                        Case{std::int64_t{INT_MAX} * 4, 204}, Case{std::int64_t{INT_MIN} * 4, 84}}) {
    EXPECT_EQ(BandKnobOnTrack(c.top, geometry), c.placed) << c.top;
  }
  // A track of negative length is only its top.
  geometry.EqTrackLength = -40;
  EXPECT_EQ(BandKnobOnTrack(60, geometry), 84);
  EXPECT_EQ(BandKnobOnTrack(100, geometry), 84);

  for (const auto& [top, placed] : {std::pair{0, 105}, std::pair{105, 105}, std::pair{170, 170}, std::pair{225, 225},
                                    std::pair{INT_MAX, 225}, std::pair{INT_MIN, 105}}) {
    EXPECT_EQ(ThreeDKnobOnTrack(top), placed) << top;
  }
}

class EqSliders : public ::testing::Test {
 protected:
  EqSliders() {
    window().skin.geometry.EqTrackTop = 100;
    window().skin.geometry.EqTrackLength = 120;
    window().skin.geometry.EqTrackLength3D = 120;
  }
  SkinnedWindow& window() { return fixture_.window; }
  Control& Knob(int tag) { return *FindImageByTag(window().form, tag); }
  const std::u16string& Label(int tag) { return FindLabelByTag(window().form, tag)->Caption; }

  test::UiFixture fixture_;
};

TEST_F(EqSliders, BandKnobsArePlacedAndLabelledForCodes) {
  const std::array<std::uint16_t, kBandSliderCount> codes = {0, 4095, 1024, 2559, 7};
  ShowBandSliders(window(), codes);
  const std::array<int, kBandSliderCount> tops = {220, 100, 160, 130, 220};
  const std::array<const char16_t*, kBandSliderCount> labels = {u"0", u"fff", u"400", u"9ff", u"7"};
  for (int band = 0; band < kBandSliderCount; ++band) {
    const auto i = static_cast<std::size_t>(band);
    EXPECT_EQ(Knob(kFirstBandTag + band).Top, tops[i]) << band;
    EXPECT_EQ(Label(kFirstBandTag + band), labels[i]) << band;
  }
  // The new skin's track moves the knobs; the labels keep the codes.
  window().skin.geometry.EqTrackTop = 40;
  window().skin.geometry.EqTrackLength = 60;
  ShowBandSliders(window(), codes);
  EXPECT_EQ(Knob(kBand60HzTag).Top, 100);
  EXPECT_EQ(Knob(kBand300HzTag).Top, 40);
  EXPECT_EQ(Knob(kBand1200HzTag).Top, 70);
  EXPECT_EQ(Label(kBand300HzTag), u"fff");
}

TEST_F(EqSliders, ABandKnobReadsTheCodeOfItsPlace) {
  struct Case {
    int band;
    int top;
    std::uint16_t code;
  };
  for (const Case& c : {Case{0, 100, 4095}, Case{1, 160, 1024}, Case{2, 220, 0}, Case{4, 130, 2559}}) {
    Knob(kFirstBandTag + c.band).Top = c.top;
    EXPECT_EQ(BandCodeOfSlider(window(), c.band), c.code) << c.band;
  }
  // On a track of odd length a knob placed for the flat code sits on a
  // whole pixel below its middle and reads back a lower code.
  window().skin.geometry.EqTrackLength = 191;
  const std::array<std::uint16_t, kBandSliderCount> flat = {1024, 1024, 1024, 1024, 1024};
  ShowBandSliders(window(), flat);
  EXPECT_EQ(Knob(kBand3600HzTag).Top, 196);
  EXPECT_EQ(BandCodeOfSlider(window(), 3), 1019);
}

TEST_F(EqSliders, ThreeDKnobsArePlacedReadAndLabelled) {
  Show3DSliders(window(), {.leftAlpha = 10, .leftBeta = 3, .rightAlpha = 15, .rightBeta = 0});
  EXPECT_EQ(Knob(kLeftBetaTag).Top, 201);
  EXPECT_EQ(Knob(kLeftAlphaTag).Top, 145);
  EXPECT_EQ(Knob(kRightBetaTag).Top, 225);
  EXPECT_EQ(Knob(kRightAlphaTag).Top, 105);
  EXPECT_EQ(Label(kLeftBetaTag), u"3");
  EXPECT_EQ(Label(kLeftAlphaTag), u"10");
  EXPECT_EQ(Label(kRightBetaTag), u"0");
  EXPECT_EQ(Label(kRightAlphaTag), u"15");

  const ThreeDSliderValues read = Read3DSliders(window());
  EXPECT_EQ(read.leftAlpha, 10);
  EXPECT_EQ(read.leftBeta, 3);
  EXPECT_EQ(read.rightAlpha, 15);
  EXPECT_EQ(read.rightBeta, 0);

  // The knobs go by the band track's length, the labels by the 3D copy.
  window().skin.geometry.EqTrackLength = 60;
  Show3DSliders(window(), {.leftAlpha = 15, .leftBeta = 0, .rightAlpha = 5, .rightBeta = 10});
  EXPECT_EQ(Knob(kLeftBetaTag).Top, 165);
  EXPECT_EQ(Knob(kRightAlphaTag).Top, 145);
  EXPECT_EQ(Label(kLeftBetaTag), u"8");
  EXPECT_EQ(Label(kRightAlphaTag), u"10");
  EXPECT_EQ(Read3DSliders(window()).rightAlpha, 5);
}

TEST_F(EqSliders, ThreeDValueLabels) {
  struct Case {
    int trackLength;
    std::array<int, 4> tops;  // left beta, left alpha, right beta, right alpha (Tags 34..37)
    std::array<const char16_t*, 4> shown;
  };
  const Case cases[] = {
      {120, {105, 225, 165, 10}, {u"15", u"0", u"8", u"26"}},
      {60, {105, 165, 135, 225}, {u"15", u"0", u"8", u"-15"}},
      // A skin without a track length shows the top value.
      {0, {105, 225, 165, 10}, {u"15", u"15", u"15", u"15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trackLength);
    window().skin.geometry.EqTrackLength3D = c.trackLength;
    for (int i = 0; i < 4; ++i) Knob(34 + i).Top = c.tops[static_cast<std::size_t>(i)];
    Show3DValueLabels(window());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Label(34 + i), c.shown[static_cast<std::size_t>(i)]) << i;
  }
}

}  // namespace
}  // namespace aurivo
