// The binaural speakers plugin, offline: loaded as the sound server loads
// it (dlopen, ladspa_descriptor), fed an impulse on one speaker, and its
// two ear signals measured for the delay and level between the ears.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ladspa.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// One sample lasts about 20.8 microseconds at this rate, so 0.6 to 0.8 ms between the ears is
// roughly 29 to 38 samples.
constexpr unsigned long kRate = 48000;
constexpr unsigned long kSpeakerCount = 8;
// Port numbers follow the plugin's order: inputs 0 to 7, outputs 8 and 9, Enable 10, azimuths 11
// to 18, gains 19 to 26. Speaker s is therefore controlled by kFirstAzimuth + s and kFirstGain +
// s.
constexpr unsigned long kOutLeft = 8;
constexpr unsigned long kOutRight = 9;
constexpr unsigned long kEnable = 10;
constexpr unsigned long kFirstAzimuth = 11;
constexpr unsigned long kFirstGain = 19;
constexpr unsigned long kPortCount = 27;
constexpr std::size_t kFrames = 2048;
// Far enough in that output before the sound would show, and early enough to leave 1747 frames for
// the response to die away.
constexpr std::size_t kImpulseAt = 300;

struct DlClose {
  void operator()(void* handle) const { dlclose(handle); }
};

struct EarSignals {
  std::vector<float> left;
  std::vector<float> right;
};

// The first sample above a quarter of the signal's peak.
std::size_t Onset(const std::vector<float>& signal) {
  float peak = 0.0f;
  for (float x : signal) peak = std::max(peak, std::fabs(x));
  for (std::size_t i = 0; i < signal.size(); ++i) {
    // The comparison is strict, so a silent signal, whose peak is 0, has no onset and yields
    // signal.size().
    if (std::fabs(signal[i]) > 0.25f * peak) return i;
  }
  return signal.size();
}

double Energy(const std::vector<float>& signal) {
  double sum = 0.0;
  for (float x : signal) sum += static_cast<double>(x) * x;
  return sum;
}

class HrtfPlugin : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests use descriptor_ without
  // checking it. The gains are raised to 1 because controls_ starts at zero, which would mute
  // every speaker; the azimuths stay at 0, straight ahead.
  void SetUp() override {
    library_.reset(dlopen(AURIVO_HRTF_PLUGIN, RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(library_, nullptr) << dlerror();
    auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library_.get(), "ladspa_descriptor"));
    ASSERT_NE(entry, nullptr);
    descriptor_ = entry(0);
    ASSERT_NE(descriptor_, nullptr);
    ASSERT_EQ(entry(2), nullptr) << "two plugins: the binaural one and the rooms";
    for (unsigned long s = 0; s < kSpeakerCount; ++s) controls_[kFirstGain + s] = 1.0f;
    controls_[kEnable] = 1.0f;
  }

  // Runs one instance on an impulse of speaker `speaker` (others silent),
  // in blocks of `block` frames; `between` runs after the first half.
  template <typename Between>
  EarSignals Render(unsigned long speaker, std::size_t block, Between between) {
    // Each call makes its own instance, so no filter state passes from one render to the next. The
    // control ports point into controls_, which lets a test change a value between runs without
    // connecting the port again.
    LADSPA_Handle handle = descriptor_->instantiate(descriptor_, kRate);
    EXPECT_NE(handle, nullptr);
    if (handle == nullptr) return {};
    std::array<std::vector<float>, kSpeakerCount> inputs;
    for (auto& input : inputs) input.assign(kFrames, 0.0f);
    inputs[speaker][kImpulseAt] = 1.0f;
    EarSignals ears{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (unsigned long p = kEnable; p < kPortCount; ++p) descriptor_->connect_port(handle, p, &controls_[p]);
    descriptor_->activate(handle);
    for (std::size_t at = 0; at < kFrames; at += block) {
      // Runs only when a block starts exactly at frame 1024, as with blocks of 64 or 512. With
      // blocks of 100 the loop steps from 1000 to 1100 and passes it by.
      if (at == kFrames / 2) between();
      for (unsigned long s = 0; s < kSpeakerCount; ++s) descriptor_->connect_port(handle, s, inputs[s].data() + at);
      descriptor_->connect_port(handle, kOutLeft, ears.left.data() + at);
      descriptor_->connect_port(handle, kOutRight, ears.right.data() + at);
      // The last block may be short: with blocks of 100 the one at 2000 has 48 frames, and a full
      // one would run past the buffers.
      descriptor_->run(handle, std::min(block, kFrames - at));
    }
    descriptor_->cleanup(handle);
    return ears;
  }
  EarSignals Render(unsigned long speaker, std::size_t block = 512) {
    return Render(speaker, block, [] {});
  }

  // Runs an instance already activated, every speaker fed `input`, in
  // blocks of 256 frames.
  EarSignals Run(LADSPA_Handle handle, const std::vector<float>& input) {
    // Neither activates nor cleans up: the caller owns the handle, and what the instance remembers
    // carries over from one call to the next. The controls are connected here, so activate has to
    // work before they are.
    EarSignals ears{std::vector<float>(input.size()), std::vector<float>(input.size())};
    for (unsigned long p = kEnable; p < kPortCount; ++p) descriptor_->connect_port(handle, p, &controls_[p]);
    for (std::size_t at = 0; at < input.size(); at += 256) {
      for (unsigned long s = 0; s < kSpeakerCount; ++s) {
        // connect_port takes a non-const pointer for inputs as well as outputs. All eight inputs
        // share this one buffer, so a plugin that wrote to an input would disturb the others.
        descriptor_->connect_port(handle, s, const_cast<float*>(input.data()) + at);
      }
      descriptor_->connect_port(handle, kOutLeft, ears.left.data() + at);
      descriptor_->connect_port(handle, kOutRight, ears.right.data() + at);
      descriptor_->run(handle, std::min<std::size_t>(256, input.size() - at));
    }
    return ears;
  }

  // descriptor_ points into this library, so the library stays loaded for the whole test, and
  // every handle has to be cleaned up before the fixture goes.
  std::unique_ptr<void, DlClose> library_;
  const LADSPA_Descriptor* descriptor_ = nullptr;
  // Indexed by port number, so the first ten entries, those of the audio ports, are never
  // connected.
  std::array<LADSPA_Data, kPortCount> controls_{};
};

TEST_F(HrtfPlugin, DescribesItsPortsByName) {
  EXPECT_STREQ(descriptor_->Label, "aurivo_binaural");
  ASSERT_EQ(descriptor_->PortCount, kPortCount);
  EXPECT_STREQ(descriptor_->PortNames[0], "In L");
  EXPECT_STREQ(descriptor_->PortNames[3], "In SUB");
  EXPECT_STREQ(descriptor_->PortNames[7], "In RB");
  EXPECT_STREQ(descriptor_->PortNames[kOutLeft], "Out L");
  EXPECT_STREQ(descriptor_->PortNames[kEnable], "Enable");
  EXPECT_STREQ(descriptor_->PortNames[kFirstAzimuth + 7], "Azimuth 8");
  EXPECT_STREQ(descriptor_->PortNames[kFirstGain], "Gain 1");
  EXPECT_TRUE(LADSPA_IS_PORT_OUTPUT(descriptor_->PortDescriptors[kOutRight]));
  EXPECT_TRUE(LADSPA_IS_PORT_CONTROL(descriptor_->PortDescriptors[kFirstGain + 7]));
}

// Delay (samples, positive: the left ear hears it first) and level
// difference (dB, positive: louder on the left) per azimuth, for a speaker
// on the horizontal plane. A head is about 18 cm wide: sound from the side
// reaches the far ear some 0.6 to 0.8 ms later.
struct Direction {
  float azimuth;
  int minDelay;
  int maxDelay;
  double minLevelDb;
  double maxLevelDb;
};

TEST_F(HrtfPlugin, EarsDifferInTimeAndLevelByAzimuth) {
  // Each side's ranges mirror the other's with the signs swapped. At 90 degrees, 24 to 42 samples
  // is 0.5 to 0.875 ms, which brackets the delay a head of that width gives.
  const Direction kDirections[] = {
      {0.0f, -2, 2, -1.5, 1.5},         {45.0f, 12, 30, 3.0, 30.0},      {-45.0f, -30, -12, -30.0, -3.0},
      {90.0f, 24, 42, 6.0, 40.0},       {-90.0f, -42, -24, -40.0, -6.0}, {135.0f, 12, 36, 3.0, 30.0},
      {-135.0f, -36, -12, -30.0, -3.0}, {180.0f, -3, 3, -3.0, 3.0},
  };
  for (const Direction& direction : kDirections) {
    controls_[kFirstAzimuth] = direction.azimuth;
    const EarSignals ears = Render(0);
    // The onsets are unsigned, so they are cast before subtracting; otherwise a sound that reaches
    // the right ear first would wrap to a huge number instead of giving a negative delay.
    const int delay = static_cast<int>(Onset(ears.right)) - static_cast<int>(Onset(ears.left));
    // Energy is already squared, hence 10 and not 20 times the logarithm: four times the energy on
    // the left is about 6 dB.
    const double levelDb = 10.0 * std::log10(Energy(ears.left) / Energy(ears.right));
    SCOPED_TRACE("azimuth " + std::to_string(direction.azimuth) + ": delay " + std::to_string(delay) + ", level " +
                 std::to_string(levelDb) + " dB");
    std::printf("azimuth %6.1f: delay %3d samples, level %6.2f dB\n", direction.azimuth, delay, levelDb);
    EXPECT_GE(delay, direction.minDelay);
    EXPECT_LE(delay, direction.maxDelay);
    EXPECT_GE(levelDb, direction.minLevelDb);
    EXPECT_LE(levelDb, direction.maxLevelDb);
    EXPECT_GE(Onset(ears.left), kImpulseAt);  // nothing before the sound
  }
}

TEST_F(HrtfPlugin, DelayGrowsTowardsTheSide) {
  // Starting at -1 allows one sample of asymmetry straight ahead. Equal neighbours pass as well,
  // since delays are counted in whole samples.
  int previous = -1;
  for (float azimuth : {0.0f, 15.0f, 30.0f, 60.0f, 90.0f}) {
    controls_[kFirstAzimuth] = azimuth;
    const EarSignals ears = Render(0);
    const int delay = static_cast<int>(Onset(ears.right)) - static_cast<int>(Onset(ears.left));
    EXPECT_GE(delay, previous) << "azimuth " << azimuth;
    previous = delay;
  }
  // Without this a delay that stayed at 0 for every azimuth would pass the loop; 24 samples is
  // half a millisecond.
  EXPECT_GE(previous, 24);
}

TEST_F(HrtfPlugin, EverySpeakerFollowsItsOwnControls) {
  // Each speaker in turn placed far left, then far right: the nearer ear
  // gets it first, whichever channel carries it.
  for (unsigned long speaker = 0; speaker < kSpeakerCount; ++speaker) {
    if (speaker == 3) continue;  // the subwoofer is not placed
    for (float azimuth : {90.0f, -90.0f}) {
      // Clears what the previous round set, so that only the speaker under test has a gain. Enable
      // is cleared with the rest and has to be set again, or the plain downmix would be measured.
      for (auto& control : controls_) control = 0.0f;
      controls_[kEnable] = 1.0f;
      controls_[kFirstGain + speaker] = 1.0f;
      controls_[kFirstAzimuth + speaker] = azimuth;
      const EarSignals ears = Render(speaker);
      const int delay = static_cast<int>(Onset(ears.right)) - static_cast<int>(Onset(ears.left));
      EXPECT_EQ(delay > 0, azimuth > 0) << "speaker " << speaker << " azimuth " << azimuth << " delay " << delay;
    }
  }
}

TEST_F(HrtfPlugin, SubwooferReachesBothEarsAlike) {
  controls_[kFirstAzimuth + 3] = 90.0f;  // ignored
  controls_[kFirstGain + 3] = 0.8f;
  const EarSignals ears = Render(3);
  EXPECT_EQ(ears.left, ears.right);
  // Half the gain goes to each ear, 0.8 * 0.5 = 0.4, and it arrives on the impulse's own sample,
  // so the subwoofer is not delayed.
  EXPECT_NEAR(ears.left[kImpulseAt], 0.4f, 1e-6f);
}

TEST_F(HrtfPlugin, GainScalesTheSpeaker) {
  controls_[kFirstAzimuth] = 45.0f;
  const double full = Energy(Render(0).left);
  controls_[kFirstGain] = 0.5f;
  // Energy grows with the square of the gain: half the gain leaves 0.5 * 0.5 = 0.25 of it.
  EXPECT_NEAR(Energy(Render(0).left) / full, 0.25, 1e-3);
  controls_[kFirstGain] = 0.0f;
  EXPECT_EQ(Energy(Render(0).left), 0.0);
}

TEST_F(HrtfPlugin, DisabledIsAPlainDownmix) {
  controls_[kEnable] = 0.0f;
  controls_[kFirstGain] = 0.25f;  // gains do not apply to the downmix
  struct Expected {
    unsigned long speaker;
    float left;
    float right;
  };
  // 0.7071 is one over the square root of two, 3 dB down. The centre thus keeps its full energy
  // over both ears, 0.5 + 0.5 = 1, while side and back speakers go to their own side only.
  const Expected kDownmix[] = {{0, 1.0f, 0.0f},    {1, 0.0f, 1.0f},    {2, 0.7071f, 0.7071f}, {3, 0.5f, 0.5f},
                               {4, 0.7071f, 0.0f}, {5, 0.0f, 0.7071f}, {6, 0.7071f, 0.0f},    {7, 0.0f, 0.7071f}};
  for (const Expected& expected : kDownmix) {
    const EarSignals ears = Render(expected.speaker);
    EXPECT_NEAR(ears.left[kImpulseAt], expected.left, 1e-4f) << "speaker " << expected.speaker;
    EXPECT_NEAR(ears.right[kImpulseAt], expected.right, 1e-4f) << "speaker " << expected.speaker;
    // Comparing the total energy with that of the one expected sample shows that nothing else is
    // in the output: a filter tail would add to the sum.
    EXPECT_NEAR(
        Energy(ears.left) + Energy(ears.right),
        static_cast<double>(expected.left) * expected.left + static_cast<double>(expected.right) * expected.right, 1e-4)
        << "speaker " << expected.speaker;
  }
}

TEST_F(HrtfPlugin, BlockSizeDoesNotChangeTheResult) {
  controls_[kFirstAzimuth + 4] = 100.0f;
  // One run of 2048 frames against 32 runs of 64, and against 20 runs of 100 plus one of 48. The
  // impulse at 300 falls inside a block of 64 but on the first frame of a block of 100, so its
  // response has to carry across block borders in both.
  const EarSignals whole = Render(4, kFrames);
  const EarSignals small = Render(4, 64);
  const EarSignals odd = Render(4, 100);
  for (std::size_t i = 0; i < kFrames; ++i) {
    ASSERT_NEAR(whole.left[i], small.left[i], 1e-5f) << i;
    ASSERT_NEAR(whole.right[i], odd.right[i], 1e-5f) << i;
  }
}

TEST_F(HrtfPlugin, MovingASpeakerMidStreamTakesTheNewSide) {
  // A steady tone from the left; halfway the speaker moves to the right.
  LADSPA_Handle handle = descriptor_->instantiate(descriptor_, kRate);
  // The ports are connected by hand because Render can only feed an impulse, and a move has to be
  // heard on a sound that is still playing.
  ASSERT_NE(handle, nullptr);
  std::vector<float> tone(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 500.0 * i / kRate));
  std::vector<float> silence(kFrames, 0.0f);
  std::vector<float> left(kFrames);
  std::vector<float> right(kFrames);
  for (unsigned long p = kEnable; p < kPortCount; ++p) descriptor_->connect_port(handle, p, &controls_[p]);
  descriptor_->connect_port(handle, 0, tone.data());
  for (unsigned long s = 1; s < kSpeakerCount; ++s) descriptor_->connect_port(handle, s, silence.data());
  descriptor_->activate(handle);
  controls_[kFirstAzimuth] = 90.0f;
  descriptor_->connect_port(handle, kOutLeft, left.data());
  descriptor_->connect_port(handle, kOutRight, right.data());
  descriptor_->run(handle, kFrames / 2);
  // The port still points at this value, so the second run picks up the new side without
  // reconnecting. Only the audio pointers have to advance by half the buffer.
  controls_[kFirstAzimuth] = -90.0f;
  descriptor_->connect_port(handle, 0, tone.data() + kFrames / 2);
  descriptor_->connect_port(handle, kOutLeft, left.data() + kFrames / 2);
  descriptor_->connect_port(handle, kOutRight, right.data() + kFrames / 2);
  descriptor_->run(handle, kFrames / 2);
  descriptor_->cleanup(handle);
  auto energy = [](const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
  };
  // Each window skips the start of its half, so the first filter response and the crossfade are
  // left out: the move comes at 1024 and the second window starts 576 frames later.
  EXPECT_GT(energy(left, 600, 1024), 2.0 * energy(right, 600, 1024));
  EXPECT_GT(energy(right, 1600, 2048), 2.0 * energy(left, 1600, 2048));
  // The move is faded: no sample jumps by more than the tone itself can.
  float largestStep = 0.0f;
  // This window spans the move at 1024, while the reference below ends there. At 500 Hz a period
  // is 96 samples, so the reference covers more than four periods and is sure to contain the
  // tone's steepest step.
  for (std::size_t i = 900; i < 1400; ++i) largestStep = std::max(largestStep, std::fabs(left[i] - left[i - 1]));
  float toneStep = 0.0f;
  for (std::size_t i = 600; i < 1024; ++i) toneStep = std::max(toneStep, std::fabs(left[i] - left[i - 1]));
  EXPECT_LE(largestStep, 1.5f * toneStep);
}

TEST_F(HrtfPlugin, UnusableControlsAndPortsAreSafe) {
  // Speaker 0 pairs an azimuth that is not a number with a negative gain, speaker 1 a huge azimuth
  // with an infinite gain. The other speakers get silence, so any energy would come from these
  // two.
  controls_[kFirstAzimuth] = std::nanf("");
  controls_[kFirstGain] = -3.0f;
  controls_[kFirstGain + 1] = std::numeric_limits<float>::infinity();
  controls_[kFirstAzimuth + 1] = 1e30f;
  for (unsigned long speaker : {0ul, 1ul}) {
    const EarSignals ears = Render(speaker);
    for (std::size_t i = 0; i < kFrames; ++i) {
      ASSERT_TRUE(std::isfinite(ears.left[i]) && std::isfinite(ears.right[i])) << i;
    }
    EXPECT_EQ(Energy(ears.left) + Energy(ears.right), 0.0) << "negative or endless gain mutes";
  }
  // Inputs left unconnected count as silence; a port number out of range is ignored.
  LADSPA_Handle handle = descriptor_->instantiate(descriptor_, kRate);
  ASSERT_NE(handle, nullptr);
  // Filled with ones so that the zeros counted below must have been written by run. No control
  // port is connected in this instance either.
  std::vector<float> left(64, 1.0f);
  std::vector<float> right(64, 1.0f);
  descriptor_->connect_port(handle, kPortCount + 5, left.data());
  descriptor_->connect_port(handle, kOutLeft, left.data());
  descriptor_->connect_port(handle, kOutRight, right.data());
  descriptor_->activate(handle);
  descriptor_->run(handle, 64);
  descriptor_->cleanup(handle);
  EXPECT_EQ(std::count(left.begin(), left.end(), 0.0f), 64);
  // A rate no SOFA set can be resampled to is refused.
  EXPECT_EQ(descriptor_->instantiate(descriptor_, 0), nullptr);
}

TEST_F(HrtfPlugin, ActivateStartsAfreshLikeANewInstance) {
  std::vector<float> tone(kFrames);
  std::vector<float> chirp(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 700.0 * i / kRate));
    // The phase grows with the square of i, so the pitch climbs from 200 Hz by 4 Hz a sample, to
    // about 8.4 kHz at the end, and leftover state is compared over a wide band.
    chirp[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * (200.0 + 2.0 * i) * i / kRate));
  }
  // A first stream: plain downmix, speakers on one side, other gains.
  LADSPA_Handle used = descriptor_->instantiate(descriptor_, kRate);
  ASSERT_NE(used, nullptr);
  // The first stream runs downmixed and then binaural, so both paths hold history and the old
  // gains and positions are in effect when activate has to drop them.
  controls_[kEnable] = 0.0f;
  for (unsigned long s = 0; s < kSpeakerCount; ++s) {
    controls_[kFirstAzimuth + s] = 90.0f;
    controls_[kFirstGain + s] = 0.3f;
  }
  descriptor_->activate(used);
  Run(used, tone);
  controls_[kEnable] = 1.0f;
  Run(used, tone);  // the renderer now also holds binaural state
  // LADSPA lets a plugin leave deactivate null, so it is called only when present.
  if (descriptor_->deactivate != nullptr) descriptor_->deactivate(used);

  // The second stream, with other settings, against a new instance.
  controls_[kEnable] = 1.0f;
  for (unsigned long s = 0; s < kSpeakerCount; ++s) {
    // The speakers spread from 0 to -210 degrees, so the last one also lies beyond the half
    // circle.
    controls_[kFirstAzimuth + s] = -30.0f * static_cast<float>(s);
    controls_[kFirstGain + s] = 1.0f;
  }
  descriptor_->activate(used);
  const EarSignals again = Run(used, chirp);
  descriptor_->cleanup(used);
  LADSPA_Handle fresh = descriptor_->instantiate(descriptor_, kRate);
  ASSERT_NE(fresh, nullptr);
  descriptor_->activate(fresh);
  const EarSignals first = Run(fresh, chirp);
  descriptor_->cleanup(fresh);
  // Two silent outputs would compare equal, so the reference has to carry sound first.
  ASSERT_GT(Energy(first.left), 0.0);
  for (std::size_t i = 0; i < kFrames; ++i) {
    // Exact equality is meant: both instances do the same arithmetic on the same input, so any
    // difference is state left over from the first stream.
    ASSERT_EQ(again.left[i], first.left[i]) << "sample " << i;
    ASSERT_EQ(again.right[i], first.right[i]) << "sample " << i;
  }
}

std::size_t Subnormals(const EarSignals& ears) {
  auto count = [](const std::vector<float>& x) {
    return std::count_if(x.begin(), x.end(), [](float v) { return std::fpclassify(v) == FP_SUBNORMAL; });
  };
  return static_cast<std::size_t>(count(ears.left) + count(ears.right));
}

TEST_F(HrtfPlugin, DenormalsAreFlushedOnTheRealTimePath) {
  // A fading tail far below hearing: on every speaker, then downmixed.
  // Computed with denormals, its products would be denormal too.
  std::vector<float> tail(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    // The smallest normal float is about 1.18e-38. The tail starts at 1e-37 and fades to a tenth
    // of that, so it sinks below the limit by itself, and products with small filter coefficients
    // do so sooner.
    tail[i] = 1e-37f * static_cast<float>(std::sin(2 * M_PI * 300.0 * i / kRate)) * (1.0f - 0.9f * i / kFrames);
  }
  std::vector<float> denormalInput(kFrames, std::numeric_limits<float>::denorm_min() * 1000.0f);
  ASSERT_EQ(std::fpclassify(denormalInput[0]), FP_SUBNORMAL);
  // Both the binaural path and the downmix are checked, each with a new instance per input.
  for (float enable : {1.0f, 0.0f}) {
    controls_[kEnable] = enable;
    for (const std::vector<float>* input : {&tail, &denormalInput}) {
      LADSPA_Handle handle = descriptor_->instantiate(descriptor_, kRate);
      ASSERT_NE(handle, nullptr);
      descriptor_->activate(handle);
      const EarSignals ears = Run(handle, *input);
      descriptor_->cleanup(handle);
      EXPECT_EQ(Subnormals(ears), 0u) << "enable " << enable << (input == &tail ? ", tail" : ", denormal input");
    }
  }
  // The same products computed here, outside the plugin, stay denormal:
  // the flush is the plugin's, not this thread's.
  volatile float small = tail[10];
  // volatile keeps the multiplication at run time, where this thread's modes apply. tail[10] is
  // about 3.8e-38, still normal, and a hundredth of it is denormal.
  volatile float product = small * 0.01f;
  EXPECT_EQ(std::fpclassify(product), FP_SUBNORMAL);
}

#if defined(__SSE__)
TEST_F(HrtfPlugin, RunLeavesTheCallersFloatingPointModesAsTheyWere) {
  std::vector<float> tone(512);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * static_cast<float>(std::sin(0.05 * i));
  LADSPA_Handle handle = descriptor_->instantiate(descriptor_, kRate);
  ASSERT_NE(handle, nullptr);
  descriptor_->activate(handle);
  // MXCSR holds the rounding and flush modes of the calling thread, so it is kept to be put back
  // after each round.
  const unsigned int saved = _mm_getcsr();
  // The usual state, one rounding towards zero, and one with the flush
  // modes already set: each comes back unchanged.
  constexpr unsigned int kFlushModes = 0x8040;  // FTZ | DAZ
  constexpr unsigned int kRoundTowardZero = 0x6000;
  // 0x1F80 is the power-on value: all exceptions masked, rounding to nearest, no flags raised. The
  // other two callers start from 0x7F80 and 0x9FC0.
  for (unsigned int caller : {0x1F80u, 0x1F80u | kRoundTowardZero, 0x1F80u | kFlushModes}) {
    _mm_setcsr(caller);
    Run(handle, tone);
    const unsigned int after = _mm_getcsr();
    // Restored before the check, so that the test framework and later tests do not run with the
    // modes under test.
    _mm_setcsr(saved);
    // The low six bits record exceptions and may be raised by the plugin's arithmetic. DAZ is the
    // next bit, 0x40, and stays in the comparison.
    EXPECT_EQ(after & ~0x3Fu, caller) << std::hex << "caller's MXCSR " << caller;  // the sticky flags aside
  }
  descriptor_->cleanup(handle);
}
#endif

}  // namespace
