// The microphone, its level meter and listening through the sound server
// (libpulse) on a private PipeWire (scripts/with-pipewire), driven by the
// core's own operations where there are some.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PipeWireRig.h"
#include "platform/linux/sound/PulseListenSwitch.h"
#include "platform/linux/sound/PulseMicControl.h"
#include "platform/linux/sound/PulseWaveIn.h"
#include "sound/LevelMeter.h"
#include "sound/Listen.h"

namespace aurivo {
namespace {

using test::PipeWireRig;
using test::Shell;
using test::ShellOutput;

constexpr std::uint16_t kVendor = 0x0A1B;
constexpr std::uint16_t kProduct = 0x00C2;
constexpr UsbIdentity kCodec{kVendor, kProduct};
constexpr char kMicFeed[] = "aurivo_codec_mic_in";

std::string Env(const char* name) { return std::getenv(name) != nullptr ? std::getenv(name) : ""; }

// A tone whose period shares no multiple with the meter's 8 kHz, so that
// each 50 ms buffer samples it at many phases.
constexpr double kToneHz = 1013.0;

// The tone at the given peak, mono, 48 kHz.
std::vector<float> Sine(float peak, double seconds) {
  std::vector<float> signal(static_cast<std::size_t>(seconds * 48000));
  for (std::size_t i = 0; i < signal.size(); ++i) {
    signal[i] = peak * static_cast<float>(std::sin(2 * M_PI * kToneHz * static_cast<double>(i) / 48000.0));
  }
  return signal;
}

double Energy(const std::vector<float>& samples) {
  double sum = 0.0;
  for (float x : samples) sum += static_cast<double>(x) * x;
  return sum;
}

class SoundServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Env("AURIVO_TEST_CODEC_SOURCE").empty()) << "run under scripts/with-pipewire";
    source_ = Env("AURIVO_TEST_CODEC_SOURCE");
    Shell("pactl set-source-volume " + source_ + " 100%");
    Shell("pactl set-source-mute " + source_ + " 0");
  }
  std::string source_;
};

TEST_F(SoundServer, MicrophoneIsFoundByItsUsbIdentity) {
  PulseMicControl mic;
  EXPECT_NE(mic.Hold(kCodec), nullptr);
  EXPECT_EQ(mic.Hold({0x1234, kProduct}), nullptr) << "another device's microphone is not ours";
  std::uint32_t percent = 999;
  EXPECT_FALSE(mic.ReadVolume({0x1234, kProduct}, percent));
  EXPECT_EQ(percent, 999u);
  // The codec's sink carries the same IDs: its monitor is not the
  // microphone, so muting reaches the microphone's source.
  ASSERT_TRUE(mic.SetMute(kCodec, true));
  EXPECT_EQ(ShellOutput("pactl get-source-mute " + source_), "Mute: yes");
  EXPECT_EQ(ShellOutput("pactl get-source-mute " + Env("AURIVO_TEST_CODEC_SINK") + ".monitor"), "Mute: no");
}

TEST_F(SoundServer, VolumeAndMuteReadBackAsDesktopMixersShowThem) {
  PulseMicControl mic;
  for (std::uint32_t percent : {50u, 0u, 100u, 37u}) {
    ASSERT_TRUE(mic.SetVolume(kCodec, percent));
    std::uint32_t read = 999;
    ASSERT_TRUE(mic.ReadVolume(kCodec, read));
    EXPECT_EQ(read, percent);
    EXPECT_NE(ShellOutput("pactl get-source-volume " + source_).find(" " + std::to_string(percent) + "% "),
              std::string::npos)
        << ShellOutput("pactl get-source-volume " + source_);
  }
  EXPECT_FALSE(mic.SetVolume(kCodec, 101));
  // Louder than 100 % (as a desktop mixer may set it) reads as 100 %.
  Shell("pactl set-source-volume " + source_ + " 130%");
  std::uint32_t read = 0;
  ASSERT_TRUE(mic.ReadVolume(kCodec, read));
  EXPECT_EQ(read, 100u);
  for (bool muted : {true, false}) {
    ASSERT_TRUE(mic.SetMute(kCodec, muted));
    bool on = !muted;
    ASSERT_TRUE(mic.ReadMute(kCodec, on));
    EXPECT_EQ(on, muted);
    EXPECT_EQ(ShellOutput("pactl get-source-mute " + source_), muted ? "Mute: yes" : "Mute: no");
  }
  // The stand-in names ALSA card 7, which is not there: no automatic gain
  // control, reported as a failure.
  bool boost = false;
  EXPECT_FALSE(mic.ReadBoost(kCodec, boost));
  EXPECT_FALSE(mic.SetBoost(kCodec, true));
}

// The source's sound card as ALSA sees it, with a switch of its own.
class FakeAutoGain final : public AutoGainControl {
 public:
  explicit FakeAutoGain(std::vector<int>& cards) : cards_(cards) {}
  bool Get(int card, bool& on) override {
    cards_.push_back(card);
    on = on_;
    return true;
  }
  bool Set(int card, bool on) override {
    cards_.push_back(card);
    on_ = on;
    return true;
  }

 private:
  std::vector<int>& cards_;
  bool on_ = false;
};

TEST_F(SoundServer, BoostIsTheSourceCardsAutomaticGain) {
  std::vector<int> cards;
  PulseMicControl mic(std::make_unique<FakeAutoGain>(cards));
  bool on = true;
  ASSERT_TRUE(mic.ReadBoost(kCodec, on));
  EXPECT_FALSE(on);
  ASSERT_TRUE(mic.SetBoost(kCodec, true));
  ASSERT_TRUE(mic.ReadBoost(kCodec, on));
  EXPECT_TRUE(on);
  EXPECT_EQ(cards, (std::vector<int>{7, 7, 7}));
  EXPECT_FALSE(mic.SetBoost({0x1234, kProduct}, false)) << "another device has no switch of ours";
  EXPECT_EQ(cards.size(), 3u);
}

TEST_F(SoundServer, MeterOfAHalfScaleSineMatchesItsLevel) {
  // -6 dBFS: bytes deviate from 128 by 64 at the peaks. The expected
  // level is the meter's formula on one ideal buffer of the tone.
  constexpr std::uint32_t kProgressLength = 203;
  std::array<std::uint8_t, kWaveInBufferBytes> ideal{};
  for (std::size_t i = 0; i < ideal.size(); ++i) {
    ideal[i] = static_cast<std::uint8_t>(std::lround(128.0 + 64.0 * std::sin(2 * M_PI * kToneHz * i / 8000.0)));
  }
  const std::uint32_t expected = ComputeMicLevel(ideal, kProgressLength);
  PulseWaveIn wave;
  ASSERT_GE(wave.fd(), 0);
  ASSERT_TRUE(wave.Start());
  EXPECT_FALSE(wave.Start()) << "one recording at a time";
  std::vector<std::uint32_t> levels;
  std::size_t tokensSeen = 0;
  PipeWireRig rig;
  rig.PlayAndRecord(kMicFeed, 1, Sine(0.5f, 2.0), Env("AURIVO_TEST_CODEC_SINK"), 0.0, [&](std::size_t played) {
    pollfd ready{wave.fd(), POLLIN, 0};
    if (poll(&ready, 1, 0) != 1) return;
    for (std::uintptr_t token : wave.TakeReadyTokens()) {
      ++tokensSeen;
      const auto samples = wave.FilledBuffer(token);
      ASSERT_EQ(samples.size(), kWaveInBufferBytes);
      if (played > 48000 / 2) levels.push_back(ComputeMicLevel(samples, kProgressLength));
      wave.Requeue(token);
    }
  });
  wave.Stop();
  ASSERT_GE(levels.size(), 10u) << tokensSeen << " buffers in all";
  std::sort(levels.begin(), levels.end());
  const std::uint32_t median = levels[levels.size() / 2];
  std::printf("meter of a -6 dBFS sine: %u (expected %u), from %zu buffers\n", median, expected, levels.size());
  EXPECT_LE(median, expected + 2);
  EXPECT_GE(median + 2, expected);
  EXPECT_TRUE(wave.FilledBuffer(1).empty()) << "stopped: no buffer is the program's";
}

TEST_F(SoundServer, ListeningPlaysTheMicrophoneOnTheCodec) {
  PipeWireRig rig;
  const std::string codec = Env("AURIVO_TEST_CODEC_SINK");
  auto heard = [&] { return Energy(rig.PlayAndRecord(kMicFeed, 1, Sine(0.5f, 0.8), codec, 0.1).left); };
  {
    PulseListenSwitch listen;
    EXPECT_EQ(SetListenProperties(listen, true, kVendor, kProduct), 1u);
    EXPECT_FALSE(listen.Listening(source_)) << "pending until the service step";
    EXPECT_EQ(RestartAudioService(listen), 0u);
    EXPECT_TRUE(listen.Listening(source_));
  }
  const double on = heard();
  // A later run finds the loopback by its tag and switches it off.
  PulseListenSwitch again;
  EXPECT_TRUE(again.Listening(source_));
  EXPECT_EQ(SetListenProperties(again, false, kVendor, kProduct), 1u);
  EXPECT_EQ(RestartAudioService(again), 0u);
  EXPECT_FALSE(again.Listening(source_));
  const double off = heard();
  std::printf("codec output while listening: %.1f, after: %.6f\n", on, off);
  EXPECT_GT(on, 100.0);
  EXPECT_EQ(off, 0.0);
  // Another device's IDs match no endpoint.
  EXPECT_EQ(SetListenProperties(again, true, 0x1234, 0x5678), 0u);
}

}  // namespace
}  // namespace aurivo
