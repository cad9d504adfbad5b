// Changing the room while sound plays, on a private PipeWire
// (scripts/with-pipewire): a steady signal is played into Aurivo Virtual
// 7.1, the codec's sink is recorded, and the room is changed eight times
// while it plays. What is heard must have no gap and no click at any
// switch, and each room must be heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "PipeWireRig.h"
#include "platform/linux/sound/SpatialEngine.h"

namespace aurivo {
namespace {

using test::PipeWireRig;
using test::Recording;
using test::Shell;
using test::WaitFor;

constexpr std::uint16_t kVendor = 0x0A1B;
constexpr std::uint16_t kProduct = 0x00C2;
constexpr std::size_t kRate = 48000;
constexpr unsigned kSinkChannels = 8;  // FL FR FC LFE RL RR SL SR

// The reset layout's angles (radians from the listener's right,
// counter-clockwise), speaker order L R C SUB LS RS LB RB.
constexpr std::array<float, 8> kResetAngles = {2.3561925f, 0.7853975f, 1.5707963f, 1.5707963f,
                                               3.1415926f, 0.0f,       3.9269875f, 5.4977825f};

// The signal: three steady tones (300, 440 and 1000 Hz, 0.08 each) on the
// front left and right channels. Several tones keep the sum audible
// whatever notch a room puts at one frequency.
constexpr double kSeconds = 8.0;
constexpr std::array<double, 3> kTones = {300.0, 440.0, 1000.0};
constexpr double kToneLevel = 0.08;

// The room starts at Theater and changes every 0.8 s from 0.75 s on: to
// rooms, between rooms and to none.
constexpr std::size_t kFirstSwitch = kRate * 3 / 4;
constexpr std::size_t kSwitchEvery = kRate * 8 / 10;
constexpr std::array<std::uint32_t, 8> kSwitches = {2, 0, 4, 3, 0, 1, 2, 0};

// A gap: a run of frames in which both ears stay below kQuiet (-50 dBFS;
// the quietest steady sound here, without a room, has an RMS of 0.05);
// longer than 10 ms fails. The tones' own zero crossings last a few frames.
constexpr float kQuiet = 0.003f;
constexpr std::size_t kLongestGap = kRate / 100;
// A click: a frame whose second difference |x[t] - 2 x[t-1] + x[t-2]| is
// more than kClickRatio times the RMS of the 10 ms around it. The steady
// tones give at most (2 pi 1000 / 48000)^2 * sqrt(2) * 3, about 0.07, of
// the RMS; a step or a sudden start gives about 1.
constexpr double kClickRatio = 0.25;

std::string CodecSink() { return std::getenv("AURIVO_TEST_CODEC_SINK") ? std::getenv("AURIVO_TEST_CODEC_SINK") : ""; }

bool SinkExists(const std::string& name) {
  return Shell("pactl list short sinks | cut -f2 | grep -qx '" + name + "'") == 0;
}

// The graph runs in cycles of 4096 frames (85 ms) while it lives, and the
// engine's processing thread runs with real-time priority (PipeWire's
// configuration for processing clients, the priority the sound server
// itself has): on a busy test machine a cycle is otherwise now and then
// missed, a gap of its own that no room change caused.
class LongCycles {
 public:
  LongCycles() {
    Shell("pw-metadata -n settings 0 clock.max-quantum 8192 >/dev/null");
    Shell("pw-metadata -n settings 0 clock.force-quantum 4096 >/dev/null");
  }
  ~LongCycles() {
    Shell("pw-metadata -n settings 0 clock.force-quantum 0 >/dev/null");
    Shell("pw-metadata -n settings 0 clock.max-quantum 2048 >/dev/null");
  }
  LongCycles(const LongCycles&) = delete;
  LongCycles& operator=(const LongCycles&) = delete;
};

std::vector<float> Tones() {
  const auto frames = static_cast<std::size_t>(kSeconds * kRate);
  std::vector<float> signal(frames * kSinkChannels, 0.0f);
  for (std::size_t t = 0; t < frames; ++t) {
    double sum = 0.0;
    for (double tone : kTones)
      sum += kToneLevel * std::sin(2.0 * std::numbers::pi * tone * static_cast<double>(t) / kRate);
    signal[t * kSinkChannels + 0] = static_cast<float>(sum);
    signal[t * kSinkChannels + 1] = static_cast<float>(sum);
  }
  return signal;
}

float Loudest(const Recording& heard, std::size_t t) {
  return std::max(std::fabs(heard.left[t]), std::fabs(heard.right[t]));
}

double Rms(const Recording& heard, std::size_t from, std::size_t to) {
  double sum = 0.0;
  to = std::min(to, heard.left.size());
  for (std::size_t t = from; t < to; ++t) sum += heard.left[t] * heard.left[t] + heard.right[t] * heard.right[t];
  return to > from ? std::sqrt(sum / (2.0 * static_cast<double>(to - from))) : 0.0;
}

struct Findings {
  std::size_t longestGap = 0;  // frames
  std::size_t gapAt = 0;
  double worstClick = 0.0;  // second difference over the local RMS
  std::size_t clickAt = 0;
};

// Gaps and clicks in heard[from, to).
Findings Judge(const Recording& heard, std::size_t from, std::size_t to) {
  Findings findings;
  std::size_t run = 0;
  for (std::size_t t = from; t < to; ++t) {
    run = Loudest(heard, t) < kQuiet ? run + 1 : 0;
    if (run > findings.longestGap) {
      findings.longestGap = run;
      findings.gapAt = t + 1 - run;
    }
  }
  constexpr std::size_t kHalfWindow = kRate / 200;  // 5 ms each side
  for (std::size_t t = std::max<std::size_t>(from, kHalfWindow + 2); t + kHalfWindow < to; ++t) {
    const double rms = Rms(heard, t - kHalfWindow, t + kHalfWindow);
    if (rms < kQuiet) continue;  // a gap, judged above
    for (const std::vector<float>* ear : {&heard.left, &heard.right}) {
      const double second = std::fabs((*ear)[t] - 2.0 * (*ear)[t - 1] + (*ear)[t - 2]);
      if (second / rms > findings.worstClick) {
        findings.worstClick = second / rms;
        findings.clickAt = t;
      }
    }
  }
  return findings;
}

TEST(RoomSwitch, NoGapAndNoClickWhenTheRoomChangesWhilePlaying) {
  ASSERT_FALSE(CodecSink().empty()) << "run under scripts/with-pipewire";
  ASSERT_TRUE(WaitFor([] { return SinkExists(CodecSink()); }));
  Shell("pactl set-default-sink " + CodecSink());
  setenv("PIPEWIRE_CONFIG_NAME", "client-rt.conf", 1);
  SpatialEngineSettings settings;
  settings.pluginPath = AURIVO_HRTF_PLUGIN;
  SpatialEngine engine(settings);
  unsetenv("PIPEWIRE_CONFIG_NAME");
  ASSERT_TRUE(engine.Attach(kVendor, kProduct));
  SpeakerLayout layout;
  layout.on = true;
  layout.gains.fill(1.0f);
  layout.angles = kResetAngles;
  ASSERT_TRUE(engine.SetSpeakerLayout(layout));
  ASSERT_TRUE(engine.SetRoomEffect(1));
  ASSERT_TRUE(WaitFor([] { return SinkExists(kVirtualSinkName); }));

  const LongCycles cycles;
  PipeWireRig rig;
  const std::vector<float> signal = Tones();
  std::array<std::size_t, kSwitches.size()> switchedAt{};
  std::size_t next = 0;
  const Recording heard =
      rig.PlayAndRecord(kVirtualSinkName, kSinkChannels, signal, CodecSink(), 0.3, [&](std::size_t played) {
        if (next < kSwitches.size() && played >= kFirstSwitch + next * kSwitchEvery) {
          engine.SetRoomEffect(kSwitches[next]);
          switchedAt[next++] = played;
        }
      });
  EXPECT_EQ(next, kSwitches.size()) << "the signal stopped before every switch was made";

  // The recording lines up with the signal at its first loud frame (the
  // tones rise from 0 within a few frames).
  std::size_t onset = 0;
  while (onset < heard.left.size() && Loudest(heard, onset) < 0.02f) ++onset;
  ASSERT_LT(onset, heard.left.size()) << "nothing heard";
  const std::size_t frames = signal.size() / kSinkChannels;
  // From after the start to before the end of the signal.
  const Findings findings = Judge(heard, onset + kRate / 20, std::min(heard.left.size(), onset + frames - kRate / 20));
  std::printf("room switches: longest gap %.1f ms (at %.3f s), worst click %.3f of the local RMS (at %.3f s)\n",
              1000.0 * static_cast<double>(findings.longestGap) / kRate,
              static_cast<double>(findings.gapAt - onset) / kRate, findings.worstClick,
              static_cast<double>(findings.clickAt - onset) / kRate);
  EXPECT_LE(findings.longestGap, kLongestGap);
  EXPECT_LT(findings.worstClick, kClickRatio);

  // Every room is heard: a steady tone in a room carries the room's
  // reverberation and is louder than without one. The level over 250 ms
  // ending 40 ms before each switch was made (the previous switch is heard
  // within two cycles, 170 ms, plus its room's catching up, 100 ms at most).
  std::vector<std::pair<std::uint32_t, double>> levels;
  for (std::size_t s = 0; s <= kSwitches.size(); ++s) {
    const std::uint32_t room = s == 0 ? 1 : kSwitches[s - 1];
    const std::size_t end = onset + (s < kSwitches.size() ? switchedAt[s] : frames) - kRate / 25;
    levels.emplace_back(room, Rms(heard, end - kRate / 4, end));
    std::printf("room %u: level %.4f\n", room, levels.back().second);
  }
  double loudestNone = 0.0;
  double quietestRoom = 1e9;
  for (const auto& [room, level] : levels) {
    if (room == 0) loudestNone = std::max(loudestNone, level);
    if (room != 0) quietestRoom = std::min(quietestRoom, level);
  }
  EXPECT_GT(loudestNone, kQuiet);
  EXPECT_GT(quietestRoom, 1.25 * loudestNone) << "a room was not heard";
}

}  // namespace
}  // namespace aurivo
