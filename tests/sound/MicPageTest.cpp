/*
 * Checks the microphone page, where slider, label, stored setting and system volume have to show
 * the same level. A slider move is turned into a percentage, written to the microphone and read
 * back, and the controls are then placed from the result. The switches and the level bar use the
 * same context, which ties the microphone, meter, settings and window together. Without a
 * microphone the page stays as it is.
 */
#include "sound/MicPage.h"

#include <gtest/gtest.h>

#include "platform/sim/SimAudio.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

TEST(MicSlider, PercentAndPlace) {
  struct Case {
    int top;
    std::uint32_t percent;
  };
  // The top of the track is 100 % and the bottom 0 %: 175 lies 75 of 150 pixels down and gives 50.
  // One pixel down is 99.33 %, cut to 99. Places outside the track are clamped to its ends.
  for (const Case& c : {Case{100, 100}, Case{250, 0}, Case{175, 50}, Case{40, 100}, Case{400, 0}, Case{101, 99}}) {
    EXPECT_EQ(MicSliderToPercent(c.top, 100, 150), c.percent) << c.top;
  }
  // A track of length 0 gives 0 %, since there is nothing to divide by.
  EXPECT_EQ(MicSliderToPercent(120, 100, 0), 0u);
  EXPECT_EQ(MicPercentToSlider(100, 100, 150), 100);
  EXPECT_EQ(MicPercentToSlider(0, 100, 150), 250);
  // 75 % of 150 is 112.5 pixels; cut to 112 and taken from the bottom at 250, that gives 138.
  EXPECT_EQ(MicPercentToSlider(75, 100, 150), 138);
}

class MicPage : public ::testing::Test {
 protected:
  MicPage() {
    codec_.Plug();
    SkinGeometry& geometry = fixture_.window.skin.geometry;
    geometry.MicTrackTop = 100;
    geometry.MicTrackLength = 150;
    geometry.MicProgressLength = 203;
  }

  Control& Slider() { return fixture_.window[MainControl::MicSliderImage]; }
  const std::u16string& Value() { return fixture_.window[MainControl::MicValueLabel].Caption; }

  // Members are initialised in the order of declaration, and each one below uses those above it:
  // the audio simulation needs the codec, the meter needs the recording, and the context refers to
  // nearly all of them. The order must be kept.
  sim::SimCodec codec_;
  sim::SimAudio audio_{codec_};
  std::unique_ptr<MicControl> mic_ = audio_.MakeMicControl();
  std::unique_ptr<WaveIn> wave_ = audio_.MakeWaveIn();
  LevelMeter meter_{*wave_};
  ActiveDevice device_;
  SoundSettings settings_;
  test::UiFixture fixture_;
  MicContext context_{*mic_, meter_, device_, settings_, fixture_.window};
};

TEST_F(MicPage, ShowsWhatTheSystemReports) {
  ASSERT_TRUE(RefreshMicControls(context_).ok());
  EXPECT_EQ(settings_.MicVolumePercent, 75u);  // step 24 of 32
  EXPECT_EQ(Value(), u"75");
  EXPECT_EQ(Slider().Top, 138);

  OnMicSliderMoved(context_, 100);
  EXPECT_EQ(audio_.mic.volumeStep, 32u);
  EXPECT_EQ(Value(), u"100");
  EXPECT_EQ(Slider().Top, 100);

  // The slider itself is moved back to the end of the track at 250, not left at 900.
  OnMicSliderMoved(context_, 900);  // below the track: clamped to 0 %
  EXPECT_EQ(audio_.mic.volumeStep, 0u);
  EXPECT_EQ(Slider().Top, 250);
  EXPECT_EQ(Value(), u"0");
}

// Whichever microphone call of a slider move fails (the write, or the
// read-back after it), slider, label and setting show one level: the one
// asked for (the microphone takes 50 % as it is, so the read-back agrees).
TEST_F(MicPage, SliderLabelAndSettingAgreeWhicheverCallFails) {
  ASSERT_TRUE(RefreshMicControls(context_).ok());
  const unsigned before = audio_.micCalls();
  OnMicSliderMoved(context_, 175);
  // Counting the calls of a normal move first lets the loop fail each of them in turn, without
  // fixing their number here.
  const unsigned calls = audio_.micCalls() - before;
  ASSERT_GT(calls, 1u);
  for (unsigned nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE(nth);
    // Starting again from 100 % makes a stale control visible, as it would still show 100 instead
    // of 50. The failure is armed only afterwards, so that it hits the move to 175.
    OnMicSliderMoved(context_, 100);  // back to 100 %
    audio_.FailMicCall(nth);
    OnMicSliderMoved(context_, 175);
    EXPECT_EQ(settings_.MicVolumePercent, 50u);
    EXPECT_EQ(Value(), u"50");
    EXPECT_EQ(Slider().Top, 175);
  }
}

TEST_F(MicPage, SwitchesAreReadBoostFirst) {
  audio_.mic.autoGain = true;
  audio_.mic.muted = true;
  ASSERT_TRUE(ShowMicSwitches(context_).ok());
  EXPECT_EQ(settings_.MicBoostOn, 1u);
  EXPECT_EQ(settings_.MicMuteOn, 1u);

  // Without an automatic gain control the mute is not read either.
  settings_.MicBoostOn = 0;
  settings_.MicMuteOn = 0;
  // The microphone is still muted here, so a setting that stays 0 shows that the mute was not
  // read. The call reports success all the same.
  audio_.mic.hasAutoGain = false;
  ASSERT_TRUE(ShowMicSwitches(context_).ok());
  EXPECT_EQ(settings_.MicMuteOn, 0u);

  EXPECT_TRUE(SetMicMute(context_, 0));
  EXPECT_FALSE(audio_.mic.muted);
}

TEST_F(MicPage, TheLevelBarFollowsTheRecording) {
  meter_.StartMicMeter();
  audio_.signal = sim::WaveSignal::kSquare;
  ASSERT_TRUE(OnMicData(context_, audio_.DeliverBuffer()));
  // The full bar is 202 for a length of 203, because it grows from 10 in steps of 4.
  EXPECT_EQ(fixture_.window[MainControl::MicProgressImage].Width, 202);
  audio_.signal = sim::WaveSignal::kSilence;
  ASSERT_TRUE(OnMicData(context_, audio_.DeliverBuffer()));
  EXPECT_EQ(fixture_.window[MainControl::MicProgressImage].Width, 0);
  meter_.StopMicMeter();
  EXPECT_FALSE(OnMicData(context_, 1));
}

TEST_F(MicPage, WithoutTheMicrophoneNothingChanges) {
  codec_.Unplug();
  Slider().Top = 170;
  EXPECT_FALSE(ShowMicVolume(context_));
  EXPECT_EQ(Slider().Top, 170);
  EXPECT_EQ(settings_.MicVolumePercent, 0u);
}

}  // namespace
}  // namespace aurivo
