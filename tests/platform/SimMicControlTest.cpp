// The simulated codec's microphone: what the scenarios and the Mic page's
// tests see of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sim/SimAudio.h"

namespace aurivo {
namespace {

constexpr UsbIdentity kCodec{sim::kVendorId, sim::kProductId};

class SimMic : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the control is made while the codec is still
  // unplugged and finds it only when used.
  SimMic() { codec_.Plug(); }

  // Keep this order: audio_ is built from codec_ and mic_ comes from audio_, and destruction runs
  // backwards through the three.
  sim::SimCodec codec_;
  sim::SimAudio audio_{codec_};
  std::unique_ptr<MicControl> mic_ = audio_.MakeMicControl();
};

TEST_F(SimMic, VolumeMuteAndBoostAreReadAndWritten) {
  std::uint32_t percent = 0;
  ASSERT_TRUE(mic_->ReadVolume(kCodec, percent));
  // The simulated microphone starts at step 24 of 32, which is 75 percent.
  EXPECT_EQ(percent, 24u * 100 / 32);

  ASSERT_TRUE(mic_->SetVolume(kCodec, 100));
  EXPECT_EQ(audio_.mic.volumeStep, 32u);
  ASSERT_TRUE(mic_->ReadVolume(kCodec, percent));
  EXPECT_EQ(percent, 100u);
  // 29 percent of 32 steps is 9.28, so step 9 is set. Reading it back gives 9 * 100 / 32 = 28, the
  // fraction cut, so a set percentage need not return unchanged.
  ASSERT_TRUE(mic_->SetVolume(kCodec, 29));
  EXPECT_EQ(audio_.mic.volumeStep, 9u);  // the nearest step
  ASSERT_TRUE(mic_->ReadVolume(kCodec, percent));
  EXPECT_EQ(percent, 28u);
  ASSERT_TRUE(mic_->SetVolume(kCodec, 0));
  EXPECT_EQ(audio_.mic.volumeStep, 0u);
  EXPECT_FALSE(mic_->SetVolume(kCodec, 101));

  bool on = false;
  ASSERT_TRUE(mic_->SetMute(kCodec, true));
  ASSERT_TRUE(mic_->ReadMute(kCodec, on));
  EXPECT_TRUE(on);
  ASSERT_TRUE(mic_->SetBoost(kCodec, true));
  EXPECT_TRUE(audio_.mic.autoGain);
  on = false;
  ASSERT_TRUE(mic_->ReadBoost(kCodec, on));
  EXPECT_TRUE(on);

  // Without automatic gain both boost calls fail, and the refused write adds no line to the log
  // below.
  audio_.mic.hasAutoGain = false;
  EXPECT_FALSE(mic_->ReadBoost(kCodec, on));
  EXPECT_FALSE(mic_->SetBoost(kCodec, false));
  // The log holds the percentage asked for, not the step, and only for writes that succeeded: the
  // 101 is absent, as are the reads.
  EXPECT_EQ(codec_.wireLog(),
            (std::vector<std::string>{"mic volume 100", "mic volume 29", "mic volume 0", "mic mute 1", "mic boost 1"}));
}

TEST_F(SimMic, AStepCountOfOneOrZeroReadsAsZeroPercent) {
  for (std::uint32_t count : {0u, 1u}) {
    audio_.mic.volumeStepCount = count;
    audio_.mic.volumeStep = 0;
    // Starts at 55 so that the zero must have been written by the read.
    std::uint32_t percent = 55;
    ASSERT_TRUE(mic_->ReadVolume(kCodec, percent));
    EXPECT_EQ(percent, 0u);
  }
}

// Each operation finds the microphone (one call) and makes its own; while
// a hold is alive only its own. Any of the calls can be made to fail.
TEST_F(SimMic, CallsAreCountedAndFailOnDemand) {
  std::uint32_t percent = 0;
  ASSERT_TRUE(mic_->ReadVolume(kCodec, percent));
  EXPECT_EQ(audio_.micCalls(), 2u);
  {
    std::unique_ptr<MicHold> hold = mic_->Hold(kCodec);
    ASSERT_NE(hold, nullptr);
    // The hold itself costs the one finding call, 2 + 1 = 3; the two reads under it then add one
    // each, making 5.
    EXPECT_EQ(audio_.micCalls(), 3u);
    ASSERT_TRUE(mic_->ReadVolume(kCodec, percent));
    bool on = false;
    ASSERT_TRUE(mic_->ReadMute(kCodec, on));
    EXPECT_EQ(audio_.micCalls(), 5u);
  }
  ASSERT_TRUE(mic_->ReadVolume(kCodec, percent));
  EXPECT_EQ(audio_.micCalls(), 7u);

  // The count starts afresh at FailMicCall, although seven calls have gone before: 1 fails the
  // finding, 2 the setting itself.
  for (unsigned nth : {1u, 2u}) {
    audio_.FailMicCall(nth);
    EXPECT_FALSE(mic_->SetVolume(kCodec, 50)) << nth;
  }
  audio_.FailMicCall(1);
  EXPECT_EQ(mic_->Hold(kCodec), nullptr);
  EXPECT_TRUE(codec_.wireLog().empty());
}

TEST_F(SimMic, NothingIsFoundWithoutTheDevice) {
  EXPECT_EQ(mic_->Hold({0x1111, 0x2222}), nullptr) << "another device's microphone";
  codec_.Unplug();
  std::uint32_t percent = 42;
  EXPECT_FALSE(mic_->ReadVolume(kCodec, percent));
  // A failed read leaves the caller's value alone.
  EXPECT_EQ(percent, 42u);
  EXPECT_FALSE(mic_->SetMute(kCodec, true));
  EXPECT_EQ(mic_->Hold(kCodec), nullptr);
  EXPECT_EQ(audio_.micCalls(), 0u) << "a microphone that is not there is not asked";
}

}  // namespace
}  // namespace aurivo
