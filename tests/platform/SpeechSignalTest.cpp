// The simulated microphone's voice: it moves the level meter the way
// speech does, syllables rising and falling with pauses between phrases,
// never clipping, and the same seed always speaks the same way.
#include "platform/sim/SpeechSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include "platform/sim/SimAudio.h"
#include "platform/sim/SimCodec.h"

namespace aurivo::sim {
namespace {

constexpr int kBufferBytes = 400;  // one 50 ms recording buffer

// The mean deviation from silence of each 50 ms buffer, as the level meter
// measures it.
std::vector<int> BufferLevels(SpeechSignal& voice, int buffers) {
  std::vector<int> levels;
  for (int b = 0; b < buffers; ++b) {
    int sum = 0;
    for (int i = 0; i < kBufferBytes; ++i) sum += std::abs(voice.Next() - 128);
    levels.push_back(sum / kBufferBytes);
  }
  return levels;
}

TEST(SpeechSignal, OneSeedAlwaysSpeaksTheSameWay) {
  SpeechSignal first(7);
  SpeechSignal second(7);
  SpeechSignal other(8);
  std::vector<std::uint8_t> a, b, c;
  for (int i = 0; i < 10 * SpeechSignal::kSampleRate; ++i) {
    a.push_back(first.Next());
    b.push_back(second.Next());
    c.push_back(other.Next());
  }
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// A minute of speech, 1200 buffers, for several voices.
TEST(SpeechSignal, MovesTheMeterLikeSpeechWithinItsRange) {
  for (std::uint32_t seed : {1u, 0x5EEDu, 123456789u}) {
    SCOPED_TRACE(seed);
    SpeechSignal voice(seed);
    const std::vector<int> levels = BufferLevels(voice, 1200);

    // Loud enough to see, never at the meter's top (a deviation of 64
    // fills the bar) nor clipping.
    const int loudest = *std::max_element(levels.begin(), levels.end());
    EXPECT_GE(loudest, 20);
    EXPECT_LT(loudest, 64);
    SpeechSignal again(seed);
    for (int i = 0; i < 1200 * kBufferBytes; ++i) {
      const std::uint8_t sample = again.Next();
      ASSERT_GE(sample, 1);
      ASSERT_LE(sample, 254);
    }

    // Pauses and speech: some buffers near silence, a third or more voiced,
    // at many levels between.
    const auto count = [&levels](auto test) { return std::count_if(levels.begin(), levels.end(), test); };
    const auto quiet = count([](int level) { return level <= 1; });
    const auto voiced = count([](int level) { return level >= 8; });
    EXPECT_GE(quiet, 1200 / 10);
    EXPECT_LE(quiet, 1200 / 2);
    EXPECT_GE(voiced, 1200 / 3);
    EXPECT_GE(std::set<int>(levels.begin(), levels.end()).size(), 20u);

    // Slowly: from one buffer to the next the level moves by a small part
    // of its range on average, and it rises and falls many times a minute
    // (syllables), not once.
    long steps = 0;
    int swells = 0;
    for (std::size_t i = 1; i < levels.size(); ++i) {
      steps += std::abs(levels[i] - levels[i - 1]);
      if (levels[i - 1] < 8 && levels[i] >= 8) ++swells;
    }
    EXPECT_LT(static_cast<double>(steps) / (levels.size() - 1), loudest / 4.0);
    EXPECT_GE(swells, 60);
    EXPECT_LE(swells, 400);
  }
}

// Within a syllable the samples swing at a speaking pitch: a 50 ms
// buffer of a voice between 80 and 260 Hz crosses silence 4 to 13 times
// upwards.
TEST(SpeechSignal, SyllablesSwingAtASpeakingPitch) {
  SpeechSignal voice(0x5EEDu);
  int checked = 0;
  for (int b = 0; b < 1200; ++b) {
    std::vector<int> buffer;
    int sum = 0;
    for (int i = 0; i < kBufferBytes; ++i) {
      buffer.push_back(voice.Next() - 128);
      sum += std::abs(buffer.back());
    }
    if (sum / kBufferBytes < 15) continue;  // a loud buffer: the noise does not count
    int rising = 0;
    for (std::size_t i = 1; i < buffer.size(); ++i) rising += buffer[i - 1] < 0 && buffer[i] >= 0;
    EXPECT_GE(rising, 4) << "buffer " << b;
    EXPECT_LE(rising, 13) << "buffer " << b;
    ++checked;
  }
  EXPECT_GE(checked, 100);
}

// The simulated recording carries the voice when told to.
TEST(SpeechSignal, IsWhatTheSimulatedRecordingDeliversWhenTold) {
  SimCodec codec;
  codec.Plug();
  SimAudio audio(codec);
  audio.signal = WaveSignal::kSpeech;
  auto recording = audio.MakeWaveIn();
  ASSERT_TRUE(recording->Start());
  SpeechSignal voice;  // the recording's voice has the default seed
  for (int b = 0; b < 40; ++b) {
    const std::uintptr_t token = audio.DeliverBuffer();
    ASSERT_NE(token, 0u);
    const std::span<const std::uint8_t> buffer = recording->FilledBuffer(token);
    ASSERT_EQ(buffer.size(), static_cast<std::size_t>(kBufferBytes));
    for (std::uint8_t sample : buffer) ASSERT_EQ(sample, voice.Next()) << "buffer " << b;
    recording->Requeue(token);
  }
  recording->Stop();
}

}  // namespace
}  // namespace aurivo::sim
