/*
 * Checks the microphone level bar from samples to pixels: the level is computed from the recorded
 * bytes, then turned into a bar width. The meter joins the two, taking the token of each filled
 * buffer and updating the width passed to it. It accepts data only between a successful start and
 * the stop, and otherwise leaves the width alone.
 */
#include "sound/LevelMeter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/SimAudio.h"

namespace aurivo {
namespace {

// Samples are unsigned bytes with silence at 128. A deviation of 64 gives 203 * 2 * 64 / 128 =
// 203, the full bar length.
TEST(MicLevel, MeasuresTheAverageDeviation) {
  const std::vector<std::uint8_t> silence(400, 128);
  EXPECT_EQ(ComputeMicLevel(silence, 203), 0u);
  std::vector<std::uint8_t> square(400);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 2 == 0 ? 0 : 255;
  EXPECT_EQ(ComputeMicLevel(square, 203), (203u * 2 * 127) >> 7);  // average 127: nearly twice the bar
  const std::vector<std::uint8_t> half(400, 128 + 64);
  EXPECT_EQ(ComputeMicLevel(half, 203), 203u);
}

TEST(MicLevel, BarGrowsInFourPixelSteps) {
  struct Case {
    std::uint32_t level;
    int length;
    int current;
    int width;
  };
  // Any level above 0 starts the bar at 10 pixels, and each further level adds 4 while it fits:
  // level 48 gives 10 + 47 * 4 = 198. With length 203 the limit is 202. A length below 10 keeps
  // the current width, except that level 0 still empties the bar.
  for (const Case& c :
       {Case{0, 203, 50, 0}, Case{1, 203, 0, 10}, Case{2, 203, 0, 14}, Case{48, 203, 0, 198}, Case{49, 203, 0, 202},
        Case{400, 203, 0, 202}, Case{5, 9, 33, 33}, Case{5, 10, 0, 10}, Case{0, 9, 33, 0}}) {
    EXPECT_EQ(MeterBarWidth(c.level, c.length, c.current), c.width) << c.level << " " << c.length;
  }
}

TEST(LevelMeter, RunsOneRecordingAndAlternatesItsBuffers) {
  sim::SimCodec codec;
  codec.Plug();
  sim::SimAudio audio(codec);
  auto wave = audio.MakeWaveIn();
  LevelMeter meter(*wave);

  meter.StartMicMeter();
  meter.StartMicMeter();  // the page selected twice
  EXPECT_TRUE(meter.running());
  EXPECT_EQ(audio.recordingsOpened(), 1u);

  audio.signal = sim::WaveSignal::kSquare;
  int width = 0;
  for (int i = 0; i < 5; ++i) {
    const std::uintptr_t token = audio.DeliverBuffer();
    // A zero token would mean that no buffer was waiting to be filled.
    ASSERT_NE(token, 0u) << "a buffer is always queued while the meter runs";
    ASSERT_TRUE(meter.OnMicData(token, 203, width));
  }
  EXPECT_EQ(width, 202);
  audio.signal = sim::WaveSignal::kSilence;
  ASSERT_TRUE(meter.OnMicData(audio.DeliverBuffer(), 203, width));
  EXPECT_EQ(width, 0);
  audio.signal = sim::WaveSignal::kLevel;
  audio.level = 32;  // half the deviation that fills the bar
  ASSERT_TRUE(meter.OnMicData(audio.DeliverBuffer(), 203, width));
  // 203 * 2 * 32 / 128 is 101.5, cut to 101. That is far above the 49 levels the bar can show, so
  // the width is already at its limit.
  EXPECT_EQ(meter.MicLevel(), 101u);
  EXPECT_EQ(width, 10 + 4 * 48);

  // This buffer is filled before the stop but handled after it, as can happen with a queued
  // message; it must be refused without moving the bar.
  const std::uintptr_t late = audio.DeliverBuffer();
  meter.StopMicMeter();
  EXPECT_FALSE(audio.recording());
  EXPECT_EQ(codec.wireLog(), (std::vector<std::string>{"wavein open", "wavein close"}));
  width = 77;
  EXPECT_FALSE(meter.OnMicData(late, 203, width));
  EXPECT_EQ(width, 77);
}

TEST(LevelMeter, WithoutARecordingDeviceNothingRuns) {
  sim::SimCodec codec;
  sim::SimAudio audio(codec);
  auto wave = audio.MakeWaveIn();
  LevelMeter meter(*wave);
  // The codec was never plugged in, so the start has no device to open and leaves the meter
  // stopped.
  meter.StartMicMeter();
  EXPECT_FALSE(meter.running());
  int width = 30;
  EXPECT_FALSE(meter.OnMicData(1, 203, width));
  EXPECT_EQ(width, 30);
}

}  // namespace
}  // namespace aurivo
