// The sound side in a desktop's real life, on a private PipeWire
// (scripts/with-pipewire): the sound server restarting under a running
// engine, microphone, meter and listening; no server at the start and one
// appearing later; the user picking another output while the virtual sink
// is the default. Judged by what the codec's sink plays, what the meter
// reads and what the server shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "PipeWireRig.h"
#include "device/DriverChannel.h"
#include "platform/linux/sound/PipeWireDriverPort.h"
#include "platform/linux/sound/PulseListenSwitch.h"
#include "platform/linux/sound/PulseMicControl.h"
#include "platform/linux/sound/PulseWaveIn.h"
#include "platform/linux/sound/SpatialEngine.h"
#include "sound/LevelMeter.h"
#include "sound/Listen.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

using test::PipeWireRig;
using test::Recording;
using test::Shell;
using test::ShellOutput;
using test::WaitFor;

constexpr std::uint16_t kVendor = 0x0A1B;
constexpr std::uint16_t kProduct = 0x00C2;
constexpr UsbIdentity kCodec{kVendor, kProduct};
constexpr std::size_t kRate = 48000;
constexpr unsigned kSinkChannels = 8;
constexpr unsigned kFrontLeft = 0;
constexpr char kMicFeed[] = "aurivo_codec_mic_in";
constexpr char kOtherSink[] = "aurivo_test_other_output";
// Generous: the machine may be loaded and the server takes a while to
// come up with its session manager.
constexpr double kDeadline = 60.0;

// Speaker angles (radians from the listener's right, counter-clockwise)
// of the reset layout, L R C SUB LS RS LB RB, and the same with the
// front-left speaker dragged to the right side.
constexpr std::array<float, 8> kResetAngles = {2.3561925f, 0.7853975f, 1.5707963f, 1.5707963f,
                                               3.1415926f, 0.0f,       3.9269875f, 5.4977825f};
constexpr std::array<float, 8> kFrontLeftOnTheRight = {0.7853975f, 0.7853975f, 1.5707963f, 1.5707963f,
                                                       3.1415926f, 0.0f,       3.9269875f, 5.4977825f};

std::string Env(const char* name) { return std::getenv(name) != nullptr ? std::getenv(name) : ""; }

SpeakerLayout Layout(bool on, const std::array<float, 8>& angles) {
  SpeakerLayout layout;
  layout.on = on;
  layout.gains.fill(1.0f);
  layout.angles = angles;
  return layout;
}

SpeakerValues Values(const std::array<float, 8>& angles) {
  SpeakerValues values{};
  for (std::size_t s = 0; s < 8; ++s) {
    values[s] = 1.0f;
    values[8 + s] = angles[s];
  }
  return values;
}

bool SinkExists(const std::string& name) {
  return Shell("pactl list short sinks 2>/dev/null | cut -f2 | grep -qx '" + name + "'") == 0;
}

std::string DefaultSink() { return ShellOutput("pactl get-default-sink 2>/dev/null"); }

bool ServerAnswers() { return Shell("pactl info >/dev/null 2>&1") == 0; }

std::size_t Onset(const std::vector<float>& signal) {
  float peak = 0.0f;
  for (float x : signal) peak = std::max(peak, std::fabs(x));
  for (std::size_t i = 0; i < signal.size(); ++i) {
    if (peak > 0.0f && std::fabs(signal[i]) > 0.25f * peak) return i;
  }
  return signal.size();
}

double Energy(const std::vector<float>& signal, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < std::min(to, signal.size()); ++i) sum += static_cast<double>(signal[i]) * signal[i];
  return sum;
}

// What one impulse of the front-left speaker sounds like at the codec:
// how many samples the right ear hears it after the left one, and the
// energy after the head's response (the room) relative to the direct sound.
struct Placement {
  long rightAfterLeft = 0;
  double roomTail = 0.0;
};

Placement HearFrontLeft(PipeWireRig& rig) {
  std::vector<float> impulse(kRate / 2 * kSinkChannels, 0.0f);
  impulse[(kRate / 20) * kSinkChannels + kFrontLeft] = 0.8f;
  const Recording heard =
      rig.PlayAndRecord(kVirtualSinkName, kSinkChannels, impulse, Env("AURIVO_TEST_CODEC_SINK"), 1.0);
  Placement placement;
  const std::size_t left = Onset(heard.left);
  const std::size_t right = Onset(heard.right);
  if (left >= heard.left.size() || right >= heard.right.size()) return placement;
  placement.rightAfterLeft = static_cast<long>(right) - static_cast<long>(left);
  const std::size_t onset = std::min(left, right);
  const double direct = Energy(heard.left, onset, onset + 288) + Energy(heard.right, onset, onset + 288);
  const std::size_t tailFrom = onset + 7 * kRate / 1000;
  const std::size_t tailTo = onset + 600 * kRate / 1000;
  placement.roomTail = (Energy(heard.left, tailFrom, tailTo) + Energy(heard.right, tailFrom, tailTo)) / direct;
  return placement;
}

// The stand-in microphone hears a -6 dBFS tone for two seconds: what the
// codec's sink played meanwhile (listening) and the meter's median level
// (0 when no buffer came).
struct MicCheck {
  double heardAtTheCodec = 0.0;
  std::uint32_t meterMedian = 0;
  std::size_t buffers = 0;
};

constexpr std::uint32_t kProgressLength = 203;
constexpr double kToneHz = 1013.0;

// The meter's level of an ideal buffer of that tone.
std::uint32_t ExpectedMeterLevel() {
  std::array<std::uint8_t, kWaveInBufferBytes> ideal{};
  for (std::size_t i = 0; i < ideal.size(); ++i) {
    ideal[i] = static_cast<std::uint8_t>(std::lround(128.0 + 64.0 * std::sin(2 * M_PI * kToneHz * i / 8000.0)));
  }
  return ComputeMicLevel(ideal, kProgressLength);
}

MicCheck SpeakIntoTheMicrophone(PipeWireRig& rig, PulseWaveIn& wave) {
  std::vector<float> tone(2 * kRate);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * kToneHz * static_cast<double>(i) / kRate));
  }
  std::vector<std::uint32_t> levels;
  MicCheck check;
  const Recording heard =
      rig.PlayAndRecord(kMicFeed, 1, tone, Env("AURIVO_TEST_CODEC_SINK"), 0.1, [&](std::size_t played) {
        for (std::uintptr_t token : wave.TakeReadyTokens()) {
          const auto samples = wave.FilledBuffer(token);
          ++check.buffers;
          if (played > kRate / 2 && samples.size() == kWaveInBufferBytes) {
            levels.push_back(ComputeMicLevel(samples, kProgressLength));
          }
          wave.Requeue(token);
        }
      });
  check.heardAtTheCodec = Energy(heard.left, 0, heard.left.size());
  if (!levels.empty()) {
    std::sort(levels.begin(), levels.end());
    check.meterMedian = levels[levels.size() / 2];
  }
  return check;
}

// Speaks into the microphone until the codec hears it through listening
// and the meter reads the tone's level, or the deadline passes (the
// server's graph may take a moment to settle after it started); the last
// check.
MicCheck MicrophoneWorks(PipeWireRig& rig, PulseWaveIn& wave) {
  const std::uint32_t expected = ExpectedMeterLevel();
  MicCheck check;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadline);
  do {
    check = SpeakIntoTheMicrophone(rig, wave);
    std::printf("microphone: codec heard %.1f, meter %u (expected %u) from %zu buffers\n", check.heardAtTheCodec,
                check.meterMedian, expected, check.buffers);
    if (check.heardAtTheCodec > 100.0 && check.meterMedian + 2 >= expected && check.meterMedian <= expected + 2) break;
  } while (std::chrono::steady_clock::now() < deadline);
  return check;
}

class SoundServerLife : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Env("AURIVO_TEST_SOUND_SERVER").empty()) << "run under scripts/with-pipewire";
    source_ = Env("AURIVO_TEST_CODEC_SOURCE");
    ASSERT_TRUE(WaitFor([] { return SinkExists(Env("AURIVO_TEST_CODEC_SINK")); }, kDeadline));
    // An engine of the test before may still be closing its sink.
    ASSERT_TRUE(WaitFor([] { return !SinkExists(kVirtualSinkName); }, kDeadline));
    Shell("pactl set-default-sink " + Env("AURIVO_TEST_CODEC_SINK"));
  }
  void TearDown() override {
    // The server runs again for the tests that follow, whatever happened.
    if (!ServerAnswers()) test::StartSoundServer();
    NoteCodecModule();
    // The next test starts as on a fresh server: no virtual sink left.
    EXPECT_TRUE(WaitFor([] { return !SinkExists(kVirtualSinkName); }, kDeadline));
  }
  // The stand-in codec's sink is a module of a new number after a start.
  static void NoteCodecModule() {
    const std::string module = ShellOutput("cat \"$XDG_RUNTIME_DIR/codec-module\"");
    if (!module.empty()) setenv("AURIVO_TEST_CODEC_MODULE", module.c_str(), 1);
  }
  static void Listen(PulseListenSwitch& listen, bool on) {
    ASSERT_EQ(SetListenProperties(listen, on, kVendor, kProduct), 1u);
    ASSERT_EQ(RestartAudioService(listen), 0u);
  }

  std::string source_;
  PipeWireRig rig_;
};

TEST_F(SoundServerLife, EverythingComesBackAfterTheServerRestarts) {
  SpatialEngine engine(SpatialEngineSettings{AURIVO_HRTF_PLUGIN});
  PulseMicControl mic;
  PulseWaveIn wave;
  PulseListenSwitch listen;
  ASSERT_TRUE(engine.Attach(kVendor, kProduct));
  ASSERT_TRUE(engine.SetSpeakerLayout(Layout(true, kFrontLeftOnTheRight)));
  ASSERT_TRUE(engine.SetRoomEffect(2));
  ASSERT_TRUE(WaitFor([] { return SinkExists(kVirtualSinkName); }, kDeadline));
  ASSERT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }, kDeadline));
  const Placement before = HearFrontLeft(rig_);
  EXPECT_LE(before.rightAfterLeft, -12) << "front-left on the right: the right ear first";
  EXPECT_GT(before.roomTail, 0.05) << "the room is on";
  ASSERT_NO_FATAL_FAILURE(Listen(listen, true));
  ASSERT_TRUE(wave.Start());

  ASSERT_TRUE(test::StopSoundServer());
  ASSERT_TRUE(WaitFor([&] { return !engine.Connected(); }, kDeadline));
  // While the server is away: the tries come ever more slowly and the
  // process stays idle; the user's changes are kept.
  const std::uint64_t attempts = engine.ConnectionAttempts();
  const double cpu = test::ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor([&] { return engine.ConnectionAttempts() >= attempts + 4; }, kDeadline));
  const double away = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double busy = test::ProcessCpuSeconds() - cpu;
  std::printf("server away: 4 tries in %.2f s, %.3f s of CPU\n", away, busy);
  // 250 + 500 + 1000 + 2000 ms between the tries at the least.
  EXPECT_GE(away, 3.0);
  EXPECT_LT(busy, 0.5);
  std::uint32_t percent = 0;
  EXPECT_FALSE(mic.ReadVolume(kCodec, percent));
  EXPECT_TRUE(engine.SetSpeakerLayout(Layout(true, kResetAngles))) << "the speaker dragged back while away";

  ASSERT_TRUE(test::StartSoundServer());
  NoteCodecModule();
  EXPECT_TRUE(WaitFor([&] { return engine.Connected() && engine.GraphLoaded(); }, kDeadline));
  ASSERT_TRUE(WaitFor([] { return SinkExists(kVirtualSinkName); }, kDeadline));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }, kDeadline)) << "taken again";
  const Placement after = HearFrontLeft(rig_);
  EXPECT_GE(after.rightAfterLeft, 12) << "the layout of now: front-left on the left";
  EXPECT_GT(after.roomTail, 0.05) << "the room of now";

  // The microphone page's controls, its meter and listening.
  ASSERT_TRUE(WaitFor([&] { return mic.ReadVolume(kCodec, percent); }, kDeadline));
  ASSERT_TRUE(mic.SetVolume(kCodec, 62));
  EXPECT_NE(ShellOutput("pactl get-source-volume " + source_).find(" 62% "), std::string::npos);
  ASSERT_TRUE(mic.SetVolume(kCodec, 100));
  EXPECT_TRUE(WaitFor([&] { return listen.Listening(source_); }, kDeadline)) << "listening is on again";
  const MicCheck heard = MicrophoneWorks(rig_, wave);
  EXPECT_GT(heard.heardAtTheCodec, 100.0);
  EXPECT_LE(heard.meterMedian, ExpectedMeterLevel() + 2);
  EXPECT_GE(heard.meterMedian + 2, ExpectedMeterLevel());

  // Both off: the default goes back to the user's choice of before the
  // restart.
  ASSERT_TRUE(engine.SetSpeakerLayout(Layout(false, kResetAngles)));
  ASSERT_TRUE(engine.SetRoomEffect(0));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == Env("AURIVO_TEST_CODEC_SINK"); }, kDeadline));
  wave.Stop();
  Listen(listen, false);
}

TEST_F(SoundServerLife, FeaturesStartWhenTheServerAppearsLater) {
  ASSERT_TRUE(test::StopSoundServer());
  // The program starts without a server and the codec arrives: the
  // arrival sequence's driver requests, the meter, the microphone.
  PipeWireDriverPort port(SpatialEngineSettings{AURIVO_HRTF_PLUGIN});
  DriverChannel channel(port);
  channel.SetDriverDevicePath(kVendor, kProduct);
  PulseMicControl mic;
  PulseWaveIn wave;
  PulseListenSwitch listen;
  std::uint32_t state = 7;
  EXPECT_EQ(channel.QueryDriverState(state), 0u);
  EXPECT_EQ(state, 0u);
  EXPECT_EQ(channel.SendSpeakerLayout(1, Values(kFrontLeftOnTheRight)), 0u);
  EXPECT_EQ(channel.SendRoomEffect(0), 0u);
  EXPECT_TRUE(wave.Start()) << "records once the server is there";
  EXPECT_EQ(mic.Hold(kCodec), nullptr);

  // The server appears a little later (a minute in real life).
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_TRUE(test::StartSoundServer());
  NoteCodecModule();
  // The user's choice as a desktop's session manager restores it (this
  // private one keeps none): the codec.
  ASSERT_EQ(Shell("pactl set-default-sink " + Env("AURIVO_TEST_CODEC_SINK")), 0);
  EXPECT_TRUE(WaitFor([&] { return channel.QueryDriverState(state) == 0 && state == 1; }, kDeadline));
  ASSERT_TRUE(WaitFor([] { return SinkExists(kVirtualSinkName); }, kDeadline));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }, kDeadline));
  EXPECT_LE(HearFrontLeft(rig_).rightAfterLeft, -12) << "the layout sent before the server came";

  EXPECT_TRUE(WaitFor([&] { return mic.Hold(kCodec) != nullptr; }, kDeadline));
  // (The session manager restores the source's volume of before.)
  ASSERT_TRUE(mic.SetVolume(kCodec, 100));
  ASSERT_TRUE(WaitFor([&] { return listen.OpenAudioService() != nullptr; }, kDeadline));
  ASSERT_NO_FATAL_FAILURE(Listen(listen, true));
  const MicCheck heard = MicrophoneWorks(rig_, wave);
  EXPECT_GT(heard.heardAtTheCodec, 100.0);
  EXPECT_LE(heard.meterMedian, ExpectedMeterLevel() + 2);
  EXPECT_GE(heard.meterMedian + 2, ExpectedMeterLevel());
  wave.Stop();
  Listen(listen, false);
  EXPECT_EQ(channel.SendSpeakerLayout(0, Values(kFrontLeftOnTheRight)), 0u);
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == Env("AURIVO_TEST_CODEC_SINK"); }, kDeadline));
}

TEST_F(SoundServerLife, AnotherOutputPickedByTheUserStays) {
  const std::string other = ShellOutput(std::string("pactl load-module module-null-sink sink_name=") + kOtherSink);
  ASSERT_FALSE(other.empty());
  SpatialEngine engine(SpatialEngineSettings{AURIVO_HRTF_PLUGIN});
  ASSERT_TRUE(engine.Attach(kVendor, kProduct));
  ASSERT_TRUE(engine.SetSpeakerLayout(Layout(true, kResetAngles)));
  ASSERT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }, kDeadline));

  ASSERT_EQ(Shell(std::string("pactl set-default-sink ") + kOtherSink), 0);
  // The engine goes on working: a live layout change, then a room (the
  // virtual sink comes anew, the moment it used to take the default).
  ASSERT_TRUE(engine.SetSpeakerLayout(Layout(true, kFrontLeftOnTheRight)));
  ASSERT_TRUE(engine.SetRoomEffect(1));
  EXPECT_TRUE(WaitFor([] { return SinkExists(kVirtualSinkName); }, kDeadline));
  EXPECT_FALSE(WaitFor([] { return DefaultSink() != kOtherSink; }, 3.0)) << "taken back: " << DefaultSink();

  // The user picks the codec again: the virtual sink takes over again.
  ASSERT_EQ(Shell("pactl set-default-sink " + Env("AURIVO_TEST_CODEC_SINK")), 0);
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }, kDeadline));
  ASSERT_TRUE(engine.SetSpeakerLayout(Layout(false, kResetAngles)));
  ASSERT_TRUE(engine.SetRoomEffect(0));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == Env("AURIVO_TEST_CODEC_SINK"); }, kDeadline));
  Shell("pactl unload-module " + other);
}

}  // namespace
}  // namespace aurivo
