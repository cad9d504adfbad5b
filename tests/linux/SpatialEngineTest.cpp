// The spatial engine on a private PipeWire (scripts/with-pipewire), judged
// by what the codec's sink plays; then the driver port in front of it, with
// the driver's requests as the core sends them.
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
#include "device/DriverChannel.h"
#include "platform/linux/sound/PipeWireDriverPort.h"
#include "platform/linux/sound/SpatialEngine.h"

namespace aurivo {
namespace {

using test::PipeWireRig;
using test::Recording;
using test::Shell;
using test::ShellOutput;
using test::WaitFor;

constexpr std::uint16_t kVendor = 0x0A1B;
constexpr std::uint16_t kProduct = 0x00C2;
constexpr std::size_t kRate = 48000;
constexpr unsigned kSinkChannels = 8;  // FL FR FC LFE RL RR SL SR
constexpr unsigned kFrontLeft = 0;
constexpr unsigned kCentre = 2;

// Layout angles (radians from the listener's right, counter-clockwise) of
// the reset layout, in speaker order L R C SUB LS RS LB RB.
constexpr std::array<float, 8> kResetAngles = {2.3561925f, 0.7853975f, 1.5707963f, 1.5707963f,
                                               3.1415926f, 0.0f,       3.9269875f, 5.4977825f};

SpeakerLayout Layout(bool on, const std::array<float, 8>& angles, float gain = 1.0f) {
  SpeakerLayout layout;
  layout.on = on;
  layout.gains.fill(gain);
  layout.angles = angles;
  return layout;
}

// The same as the driver's speaker-layout request carries it.
SpeakerValues Values(const std::array<float, 8>& angles, float gain = 1.0f) {
  SpeakerValues values{};
  for (std::size_t s = 0; s < 8; ++s) {
    values[s] = gain;
    values[8 + s] = angles[s];
  }
  return values;
}

std::string CodecSink() { return std::getenv("AURIVO_TEST_CODEC_SINK") ? std::getenv("AURIVO_TEST_CODEC_SINK") : ""; }

bool SinkExists(const std::string& name) {
  return Shell("pactl list short sinks | cut -f2 | grep -qx '" + name + "'") == 0;
}

std::string DefaultSink() { return ShellOutput("pactl get-default-sink"); }

std::size_t Onset(const std::vector<float>& signal, std::size_t from = 0) {
  float peak = 0.0f;
  for (std::size_t i = from; i < signal.size(); ++i) peak = std::max(peak, std::fabs(signal[i]));
  for (std::size_t i = from; i < signal.size(); ++i) {
    if (peak > 0.0f && std::fabs(signal[i]) > 0.25f * peak) return i;
  }
  return signal.size();
}

double Energy(const std::vector<float>& signal, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < std::min(to, signal.size()); ++i) sum += static_cast<double>(signal[i]) * signal[i];
  return sum;
}

// One impulse on `channel` after a short silence.
std::vector<float> Impulse(unsigned channel, double seconds = 0.3) {
  std::vector<float> signal(static_cast<std::size_t>(seconds * kRate) * kSinkChannels, 0.0f);
  signal[(kRate / 20) * kSinkChannels + channel] = 0.8f;
  return signal;
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(CodecSink().empty()) << "run under scripts/with-pipewire";
    ASSERT_TRUE(WaitFor([] { return SinkExists(CodecSink()); }));
    // An engine of the test before may still be closing its sink.
    ASSERT_TRUE(WaitFor([] { return !SinkExists(kVirtualSinkName); }));
    Shell("pactl set-default-sink " + CodecSink());
    engine_ = std::make_unique<SpatialEngine>(SpatialEngineSettings{AURIVO_HRTF_PLUGIN});
    ASSERT_TRUE(engine_->Attach(kVendor, kProduct));
  }
  void TearDown() override { engine_.reset(); }

  // The layout, then the room, as the program's arrival sequence sends them.
  void Apply(const SpeakerLayout& layout, std::uint32_t effect) {
    ASSERT_TRUE(engine_->SetSpeakerLayout(layout));
    ASSERT_TRUE(engine_->SetRoomEffect(effect));
    ASSERT_TRUE(WaitFor([] { return SinkExists(kVirtualSinkName); }));
  }

  Recording Take(const std::vector<float>& signal, double tail = 0.3) {
    return rig_.PlayAndRecord(kVirtualSinkName, kSinkChannels, signal, CodecSink(), tail);
  }

  PipeWireRig rig_;
  std::unique_ptr<SpatialEngine> engine_;
};

TEST_F(Engine, FrontLeftReachesTheLeftEarFirstAndMovesWithItsSpeaker) {
  Apply(Layout(true, kResetAngles), 0);
  const Recording front = Take(Impulse(kFrontLeft));
  const long delay = static_cast<long>(Onset(front.right)) - static_cast<long>(Onset(front.left));
  const double level =
      10 * std::log10(Energy(front.left, 0, front.left.size()) / Energy(front.right, 0, front.right.size()));
  std::printf("front left at +45 deg: right ear %ld samples later, left %.1f dB louder\n", delay, level);
  EXPECT_GE(delay, 12);
  EXPECT_LE(delay, 45);
  EXPECT_GT(level, 3.0);

  // The same speaker dragged to the right side (-45 degrees).
  std::array<float, 8> angles = kResetAngles;
  angles[0] = 0.7853975f;
  ASSERT_TRUE(engine_->SetSpeakerLayout(Layout(true, angles)));
  const Recording moved = Take(Impulse(kFrontLeft));
  const long movedDelay = static_cast<long>(Onset(moved.right)) - static_cast<long>(Onset(moved.left));
  const double movedLevel =
      10 * std::log10(Energy(moved.left, 0, moved.left.size()) / Energy(moved.right, 0, moved.right.size()));
  std::printf("moved to -45 deg: right ear %ld samples later, left %.1f dB louder\n", movedDelay, movedLevel);
  EXPECT_LE(movedDelay, -12);
  EXPECT_LT(movedLevel, -3.0);

  // Switched off, the channel is a plain downmix: left only, no delay.
  ASSERT_TRUE(engine_->SetSpeakerLayout(Layout(false, angles)));
  const Recording off = Take(Impulse(kFrontLeft));
  EXPECT_LT(Energy(off.right, 0, off.right.size()), 1e-6 * Energy(off.left, 0, off.left.size()));
}

TEST_F(Engine, LayoutChangeIsHeardWithinALittleWhile) {
  // A click every 5 ms on the front-left channel, placed far left; after
  // half a second it moves far right while playing.
  std::array<float, 8> left = kResetAngles;
  left[0] = 3.1415926f;  // +90 degrees
  std::array<float, 8> right = kResetAngles;
  right[0] = 0.0f;  // -90 degrees
  Apply(Layout(true, left), 0);
  constexpr std::size_t kPeriod = 240;
  constexpr std::size_t kClicks = 300;
  std::vector<float> clicks(kPeriod * kClicks * kSinkChannels, 0.0f);
  for (std::size_t k = 0; k < kClicks; ++k) clicks[k * kPeriod * kSinkChannels + kFrontLeft] = 0.8f;
  std::size_t changedAt = 0;
  const Recording heard =
      rig_.PlayAndRecord(kVirtualSinkName, kSinkChannels, clicks, CodecSink(), 0.2, [&](std::size_t played) {
        if (changedAt == 0 && played >= kRate / 2) {
          engine_->SetSpeakerLayout(Layout(true, right));
          changedAt = played;
        }
      });
  ASSERT_GT(changedAt, 0u);
  // The first click lines the recording up with what was played.
  const std::size_t first = Onset(heard.left) > 4 ? Onset(heard.left) - 4 : 0;
  std::size_t heardAt = 0;
  for (std::size_t k = 0; k < kClicks; ++k) {
    const std::size_t at = first + k * kPeriod;
    if (Energy(heard.right, at, at + kPeriod) > 2.0 * Energy(heard.left, at, at + kPeriod)) {
      heardAt = k * kPeriod;
      break;
    }
  }
  ASSERT_GT(heardAt, 0u) << "the move was never heard";
  const double latencyMs = (static_cast<double>(heardAt) - static_cast<double>(changedAt)) * 1000.0 / kRate;
  std::printf("layout change heard after %.0f ms (click period 5 ms, one quantum of uncertainty)\n", latencyMs);
  EXPECT_LT(latencyMs, 500.0);
  EXPECT_GT(latencyMs, -30.0) << "heard before it was sent: the recording is not lined up";
}

TEST_F(Engine, RoomsAddTheirOwnTails) {
  // Energy after the direct sound, in windows (ms after it), relative to
  // the direct sound, for effect 0 and each room.
  constexpr std::array<std::pair<double, double>, 5> kWindows = {
      {{7, 20}, {20, 60}, {60, 200}, {200, 600}, {600, 1900}}};
  std::vector<std::array<double, 5>> profiles;
  for (std::uint32_t effect = 0; effect <= 4; ++effect) {
    Apply(Layout(true, kResetAngles), effect);
    const Recording heard = Take(Impulse(kCentre, 0.5), effect == 0 ? 0.3 : 2.0);
    const std::size_t onset = Onset(heard.left);
    ASSERT_LT(onset, heard.left.size()) << "effect " << effect << ": nothing heard";
    const double direct = Energy(heard.left, onset, onset + 288) + Energy(heard.right, onset, onset + 288);
    std::array<double, 5> profile{};
    for (std::size_t w = 0; w < kWindows.size(); ++w) {
      const auto from = onset + static_cast<std::size_t>(kWindows[w].first * kRate / 1000);
      const auto to = onset + static_cast<std::size_t>(kWindows[w].second * kRate / 1000);
      profile[w] = (Energy(heard.left, from, to) + Energy(heard.right, from, to)) / direct;
    }
    double tail = 0.0;
    for (double part : profile) tail += part;
    std::printf("effect %u: tail energy %.4f of the direct sound\n", effect, tail);
    if (effect == 0) {
      EXPECT_LT(tail, 1e-6) << "no room: nothing after the head's response";
    } else {
      EXPECT_GT(tail, 0.05) << "effect " << effect;
    }
    profiles.push_back(profile);
  }
  // Each room's decay differs from every other's by at least a factor of
  // three in some window.
  for (std::size_t a = 1; a < profiles.size(); ++a) {
    for (std::size_t b = a + 1; b < profiles.size(); ++b) {
      double largest = 0.0;
      for (std::size_t w = 0; w < kWindows.size(); ++w) {
        largest = std::max(largest, std::fabs(std::log10((profiles[a][w] + 1e-9) / (profiles[b][w] + 1e-9))));
      }
      EXPECT_GT(largest, std::log10(3.0)) << "rooms " << a << " and " << b;
    }
  }
  EXPECT_FALSE(engine_->SetRoomEffect(5)) << "no such room";
}

TEST_F(Engine, VirtualSinkTakesTheDefaultWhileOnAndGivesItBack) {
  Apply(Layout(false, kResetAngles), 0);
  EXPECT_EQ(DefaultSink(), CodecSink()) << "nothing on: the codec stays the default";
  ASSERT_TRUE(engine_->SetSpeakerLayout(Layout(true, kResetAngles)));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }));
  ASSERT_TRUE(engine_->SetSpeakerLayout(Layout(false, kResetAngles)));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == CodecSink(); }));
  // A room alone takes it too; the program's end gives it back.
  ASSERT_TRUE(engine_->SetRoomEffect(2));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }));
  engine_.reset();
  EXPECT_TRUE(WaitFor([] { return !SinkExists(kVirtualSinkName); }));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == CodecSink(); }));
}

TEST_F(Engine, VirtualSinkLivesOnlyWhileTheCodecIsPlugged) {
  Apply(Layout(true, kResetAngles), 3);
  EXPECT_TRUE(engine_->GraphLoaded());
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }));
  const std::string module = std::getenv("AURIVO_TEST_CODEC_MODULE") ? std::getenv("AURIVO_TEST_CODEC_MODULE") : "";
  ASSERT_FALSE(module.empty());
  const std::string properties =
      ShellOutput("pactl list modules | sed -n '/^Module #" + module + "$/,/^$/p' | sed -n 's/^\\s*Argument: //p'");
  ASSERT_EQ(Shell("pactl unload-module " + module), 0);
  EXPECT_TRUE(WaitFor([] { return !SinkExists(kVirtualSinkName); })) << "unplugged: the virtual sink goes";
  EXPECT_TRUE(WaitFor([this] { return !engine_->GraphLoaded(); }));
  EXPECT_TRUE(engine_->Connected());
  // The codec comes back: so do the virtual sink and, as the settings are
  // still on, its place as the default.
  const std::string reloaded = ShellOutput("pactl load-module module-null-sink " + properties);
  ASSERT_FALSE(reloaded.empty());
  setenv("AURIVO_TEST_CODEC_MODULE", reloaded.c_str(), 1);
  EXPECT_TRUE(WaitFor([] { return SinkExists(kVirtualSinkName); })) << "plugged again: it comes back";
  EXPECT_TRUE(engine_->GraphLoaded());
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }));
  ASSERT_TRUE(engine_->SetSpeakerLayout(Layout(false, kResetAngles)));
  ASSERT_TRUE(engine_->SetRoomEffect(0));
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == CodecSink(); }));
}

// With PIPEWIRE_REMOTE naming no server while `run` runs.
template <typename Run>
void WithoutSoundServer(Run run) {
  const char* previous = std::getenv("PIPEWIRE_REMOTE");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("PIPEWIRE_REMOTE", "aurivo-no-such-server", 1);
  run();
  if (previous != nullptr) {
    setenv("PIPEWIRE_REMOTE", saved.c_str(), 1);
  } else {
    unsetenv("PIPEWIRE_REMOTE");
  }
}

TEST(EngineWithoutSoundServer, KeepsTheRequestsAndTriesAgainLater) {
  WithoutSoundServer([] {
    SpatialEngine engine(SpatialEngineSettings{AURIVO_HRTF_PLUGIN});
    EXPECT_TRUE(engine.Attach(kVendor, kProduct));
    EXPECT_FALSE(engine.Connected());
    EXPECT_FALSE(engine.GraphLoaded());
    EXPECT_TRUE(engine.SetSpeakerLayout(Layout(true, kResetAngles))) << "kept for the server's arrival";
    EXPECT_TRUE(engine.SetRoomEffect(1));
    EXPECT_FALSE(engine.SetRoomEffect(5)) << "no such room";
    EXPECT_TRUE(WaitFor([&] { return engine.ConnectionAttempts() >= 3; }, 30.0)) << "tried again by itself";
    EXPECT_FALSE(engine.Connected());
    EXPECT_FALSE(engine.GraphLoaded());
  });
}

// The driver port: the four requests decoded and answered as the driver
// does, carried out by the engine.
class DriverRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(CodecSink().empty()) << "run under scripts/with-pipewire";
    ASSERT_TRUE(WaitFor([] { return SinkExists(CodecSink()); }));
    ASSERT_TRUE(WaitFor([] { return !SinkExists(kVirtualSinkName); }));
    Shell("pactl set-default-sink " + CodecSink());
    port_ = std::make_unique<PipeWireDriverPort>(SpatialEngineSettings{AURIVO_HRTF_PLUGIN});
    channel_ = std::make_unique<DriverChannel>(*port_);
    channel_->SetDriverDevicePath(kVendor, kProduct);
  }
  void TearDown() override {
    channel_.reset();
    port_.reset();
  }

  PipeWireRig rig_;
  std::unique_ptr<PipeWireDriverPort> port_;
  std::unique_ptr<DriverChannel> channel_;
};

TEST_F(DriverRequests, AnswersAsAPresentDriver) {
  std::uint32_t state = 7;
  EXPECT_EQ(channel_->QueryDriverState(state), 0u);
  EXPECT_EQ(state, 1u) << "the codec's sink is there: the graph is loaded";
  std::uint32_t value = 41;
  EXPECT_EQ(channel_->QueryDriverValue(3, value), 0u);
  EXPECT_EQ(value, 0u);
  value = 5;
  EXPECT_EQ(channel_->QueryDriverValue(3, value), 0u);
  EXPECT_EQ(value, 41u) << "the value exchange keeps what it was given";
  EXPECT_EQ(channel_->SendRoomEffect(5), 2u) << "no such room";
  // Requests of the wrong shape are refused.
  auto device = port_->Open(channel_->devicePath());
  ASSERT_NE(device, nullptr);
  std::array<std::uint8_t, 8> shortLayout{};
  std::uint32_t returned = 0;
  EXPECT_FALSE(device->Control(kSpeakerLayoutRequest, shortLayout, {}, returned));
  EXPECT_FALSE(device->Control(0x00223000, shortLayout, shortLayout, returned));
  EXPECT_EQ(port_->Open(u"\\\\.\\Class#AurivoExtension&0A1B"), nullptr);
  EXPECT_EQ(port_->Open(u"\\\\.\\Class#Other&0A1B&00C2"), nullptr);
}

TEST_F(DriverRequests, LayoutAndRoomReachTheEngine) {
  // The arrival sequence, with the front-left speaker dragged to the right
  // side (-45 degrees): heard by the right ear first.
  std::array<float, 8> angles = kResetAngles;
  angles[0] = 0.7853975f;
  std::uint32_t state = 0;
  std::uint32_t value = 0;
  ASSERT_EQ(channel_->QueryDriverState(state), 0u);
  ASSERT_EQ(channel_->SendSpeakerLayout(1, Values(angles)), 0u);
  ASSERT_EQ(channel_->QueryDriverValue(0, value), 0u);
  ASSERT_EQ(channel_->SendRoomEffect(0), 0u);
  ASSERT_TRUE(WaitFor([] { return SinkExists(kVirtualSinkName); }));
  const Recording moved = rig_.PlayAndRecord(kVirtualSinkName, kSinkChannels, Impulse(kFrontLeft), CodecSink(), 0.3);
  EXPECT_LE(static_cast<long>(Onset(moved.right)) - static_cast<long>(Onset(moved.left)), -12);
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }));
  // Virtual 7.1 off: the default goes back; a room alone takes it again.
  ASSERT_EQ(channel_->SendSpeakerLayout(0, Values(angles)), 0u);
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == CodecSink(); }));
  ASSERT_EQ(channel_->SendRoomEffect(2), 0u);
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == kVirtualSinkName; }));
  ASSERT_EQ(channel_->SendRoomEffect(0), 0u);
  EXPECT_TRUE(WaitFor([] { return DefaultSink() == CodecSink(); }));
}

TEST(DriverWithoutSoundServer, AnswersWithNothingLoadedAndKeepsTheRequests) {
  WithoutSoundServer([] {
    PipeWireDriverPort port(SpatialEngineSettings{AURIVO_HRTF_PLUGIN});
    DriverChannel channel(port);
    channel.SetDriverDevicePath(kVendor, kProduct);
    std::uint32_t state = 7;
    EXPECT_EQ(channel.QueryDriverState(state), 0u);
    EXPECT_EQ(state, 0u) << "no graph without a server";
    EXPECT_EQ(channel.SendSpeakerLayout(1, Values(kResetAngles)), 0u);
    EXPECT_EQ(channel.SendRoomEffect(1), 0u);
    EXPECT_EQ(channel.SendRoomEffect(5), 2u) << "no such room";
  });
}

}  // namespace
}  // namespace aurivo
