// The room effect's DSP in process: the partitioned convolver against a
// plain convolution, the crossfade between rooms sample by sample (a room
// coming in primed with the recent input), which rooms compute, and the
// room plugin as the sound server loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ladspa.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/hrtf/PartitionedConvolver.h"
#include "platform/linux/hrtf/RoomMixer.h"
#include "platform/linux/hrtf/RoomResponses.h"

namespace aurivo::hrtf {
namespace {

// A deterministic signal in [-1, 1] (xorshift).
std::vector<float> Noise(std::size_t length, std::uint32_t seed) {
  std::vector<float> signal(length);
  for (float& x : signal) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    x = static_cast<float>(seed) / 2147483648.0f - 1.0f;
  }
  return signal;
}

// The plain convolution, in double; input before `from` counts as silence.
std::vector<double> Convolve(const std::vector<float>& response, const std::vector<float>& input,
                             std::size_t from = 0) {
  std::vector<double> out(input.size(), 0.0);
  for (std::size_t t = from; t < input.size(); ++t) {
    for (std::size_t k = 0; k < response.size() && k <= t - from; ++k) {
      out[t] += static_cast<double>(response[k]) * input[t - k];
    }
  }
  return out;
}

// Feeds `input` in chunks whose sizes cycle through `chunks`.
template <typename Process>
void InChunks(std::size_t length, const std::vector<std::size_t>& chunks, Process process) {
  std::size_t at = 0;
  for (std::size_t c = 0; at < length; ++c) {
    const std::size_t n = std::min(chunks[c % chunks.size()], length - at);
    process(at, n);
    at += n;
  }
}

TEST(PartitionedConvolver, EqualsThePlainConvolutionForAnyLengthAndChunking) {
  // Lengths around the direct part and the partition sizes; chunks of
  // odd sizes that straddle every boundary.
  const std::vector<std::size_t> lengths = {1, 255, 256, 257, 4095, 4096, 4097, 9000};
  const std::vector<std::size_t> chunks = {1, 7, 255, 256, 1000, 3001};
  const std::vector<float> input = Noise(12000, 7);
  for (const std::size_t length : lengths) {
    std::vector<float> response = Noise(length, 11 + static_cast<std::uint32_t>(length));
    // A decaying response, as a room's is, keeps the sums in a room's range.
    for (std::size_t k = 0; k < length; ++k) response[k] *= std::exp(-static_cast<float>(k) / 2000.0f);
    const std::vector<double> expected = Convolve(response, input);
    PartitionedConvolver convolver(response);
    std::vector<float> out(input.size());
    InChunks(input.size(), chunks, [&](std::size_t at, std::size_t n) {
      std::vector<float> chunk(input.begin() + static_cast<std::ptrdiff_t>(at),
                               input.begin() + static_cast<std::ptrdiff_t>(at + n));
      convolver.Process(chunk.data(), chunk.data(), n);  // in place, as a host may run it
      std::copy(chunk.begin(), chunk.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    });
    double worst = 0.0;
    for (std::size_t t = 0; t < input.size(); ++t) worst = std::max(worst, std::fabs(out[t] - expected[t]));
    EXPECT_LT(worst, 2e-4) << "length " << length;

    // After Reset the same input gives the same output: nothing is left over.
    convolver.Reset();
    std::vector<float> again(input.size());
    convolver.Process(input.data(), again.data(), input.size());
    EXPECT_EQ(again, out) << "length " << length;
  }
}

// Two small rooms of different shapes (interleaved left, right), for exact
// expectations.
std::vector<std::vector<float>> TestRooms() {
  std::vector<std::vector<float>> rooms(4);
  for (std::size_t r = 0; r < rooms.size(); ++r) {
    const std::vector<float> noise = Noise(2 * (300 + 200 * r), 100 + static_cast<std::uint32_t>(r));
    rooms[r] = noise;
    rooms[r][0] = 1.0f;  // the direct sound
    rooms[r][1] = 1.0f;
  }
  return rooms;
}

std::vector<float> Ear(const std::vector<float>& interleaved, std::size_t ear) {
  std::vector<float> samples(interleaved.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = interleaved[2 * i + ear];
  return samples;
}

TEST(RoomMixer, CrossfadesLinearlyAndInStepOnceTheNewRoomHasCaughtUp) {
  constexpr std::size_t kFade = 48;
  constexpr std::size_t kPrime = 200;
  constexpr std::size_t kChunk = 64;
  constexpr std::size_t kFirstSwitch = 512;    // room 1 to room 2
  constexpr std::size_t kSecondSwitch = 1024;  // room 2 to none
  constexpr std::size_t kLength = 1400;
  // Room 2 is 200 frames behind at its switch and catches up at twice the
  // stream's pace: 200, then 136, then 72 frames behind at the starts of
  // the next three 64-frame chunks; in the third it hears the chunk itself
  // and the fade starts. No room has anything to catch up.
  constexpr std::size_t kFirstFade = kFirstSwitch + 2 * kChunk;
  constexpr std::size_t kSecondFade = kSecondSwitch;
  const auto rooms = TestRooms();
  const std::vector<float> left = Noise(kLength, 3);
  const std::vector<float> right = Noise(kLength, 5);
  RoomMixer mixer(rooms, kFade, kPrime);
  mixer.Select(1);
  std::vector<float> outLeft(kLength);
  std::vector<float> outRight(kLength);
  for (std::size_t at = 0; at < kLength; at += kChunk) {
    if (at == kFirstSwitch) mixer.Select(2);
    if (at == kSecondSwitch) mixer.Select(0);
    const std::size_t n = std::min(kChunk, kLength - at);
    mixer.Render(&left[at], &right[at], &outLeft[at], &outRight[at], n);
  }
  for (std::size_t ear = 0; ear < 2; ++ear) {
    const std::vector<float>& input = ear == 0 ? left : right;
    const std::vector<float>& out = ear == 0 ? outLeft : outRight;
    const std::vector<double> first = Convolve(Ear(rooms[0], ear), input);
    // The incoming room has heard the input from kPrime frames before its
    // switch on, not earlier.
    const std::vector<double> second = Convolve(Ear(rooms[1], ear), input, kFirstSwitch - kPrime);
    for (std::size_t t = 0; t < kLength; ++t) {
      double expected = 0.0;
      if (t < kFirstFade) {
        expected = first[t];
      } else if (t < kFirstFade + kFade) {
        const double in = static_cast<double>(t - kFirstFade + 1) / kFade;
        expected = (1.0 - in) * first[t] + in * second[t];
      } else if (t < kSecondFade) {
        expected = second[t];
      } else if (t < kSecondFade + kFade) {
        const double in = static_cast<double>(t - kSecondFade + 1) / kFade;
        expected = (1.0 - in) * second[t] + in * input[t];
      } else {
        expected = input[t];
      }
      ASSERT_NEAR(out[t], expected, 1e-5) << "ear " << ear << " sample " << t;
    }
  }
}

TEST(RoomMixer, TurningBackMidFadeContinuesTheOldRoomWithoutARestart) {
  constexpr std::size_t kFade = 100;
  constexpr std::size_t kPrime = 150;
  const auto rooms = TestRooms();
  const std::vector<float> input = Noise(1000, 9);
  RoomMixer mixer(rooms, kFade, kPrime);
  mixer.Select(3);
  std::vector<float> out(input.size());
  std::vector<float> other(input.size());
  mixer.Render(&input[0], &input[0], &out[0], &other[0], 400);
  mixer.Select(4);
  // 150 frames behind: 50 after this chunk, caught up in the next, where
  // the fade starts and reaches half way.
  mixer.Render(&input[400], &input[400], &out[400], &other[400], 50);
  mixer.Render(&input[450], &input[450], &out[450], &other[450], 50);
  mixer.Select(3);
  mixer.Render(&input[500], &input[500], &out[500], &other[500], 500);
  const std::vector<double> three = Convolve(Ear(rooms[2], 0), input);
  const std::vector<double> four = Convolve(Ear(rooms[3], 0), input, 400 - kPrime);
  for (std::size_t t = 0; t < input.size(); ++t) {
    // Room 4's share rises by 1/kFade a sample for 50 samples, then falls
    // back the same way; room 3 keeps the rest and never starts again.
    double share = 0.0;
    if (t >= 450 && t < 500) share = static_cast<double>(t - 449) / kFade;
    if (t >= 500 && t < 550) share = static_cast<double>(549 - t) / kFade;
    ASSERT_NEAR(out[t], (1.0 - share) * three[t] + share * four[t], 1e-5) << "sample " << t;
  }
}

TEST(RoomMixer, OnlyTheRoomsHeardOrFadingCompute) {
  constexpr std::size_t kFade = 240;
  RoomMixer mixer(TestRooms(), kFade, 1000);
  std::vector<float> left(256, 0.25f);
  std::vector<float> right(256, -0.25f);
  auto running = [&mixer] {
    std::string which;
    for (std::uint32_t effect = 0; effect <= 4; ++effect) which += mixer.Running(effect) ? '1' : '0';
    return which;
  };
  mixer.Select(2);
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 100);
  EXPECT_EQ(running(), "00100") << "room 2 alone, from the start without a fade";
  mixer.Select(3);
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 10);
  EXPECT_EQ(running(), "00110") << "room 3 catching up, room 2 heard";
  mixer.Select(4);
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 100);
  EXPECT_EQ(running(), "00101") << "room 3 given up before it was heard; fading from 2 to 4";
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 150);
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 1);
  EXPECT_EQ(running(), "00001") << "the fade is over: room 2 rests";
  mixer.Select(0);
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 256);
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 1);
  EXPECT_EQ(running(), "10000") << "no room: no convolver runs";
  mixer.Select(9);  // no such room: ignored
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 10);
  EXPECT_EQ(running(), "10000");
  mixer.Select(1);
  mixer.Reset();  // a new stream: straight into room 1, no fade from none
  mixer.Render(left.data(), right.data(), left.data(), right.data(), 10);
  EXPECT_EQ(running(), "01000");
}

// The room plugin as the sound server loads it.
struct DlClose {
  void operator()(void* handle) const { dlclose(handle); }
};

TEST(RoomPlugin, PlaysTheChosenRoomAndStartsAfreshOnActivate) {
  constexpr unsigned long kRate = 48000;
  std::unique_ptr<void, DlClose> library(dlopen(AURIVO_HRTF_PLUGIN, RTLD_NOW | RTLD_LOCAL));
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library.get(), "ladspa_descriptor"));
  ASSERT_NE(entry, nullptr);
  const LADSPA_Descriptor* descriptor = entry(1);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(std::string(descriptor->Label), "aurivo_room");
  ASSERT_EQ(descriptor->PortCount, 5u);
  const std::vector<std::string> names = {"In L", "In R", "Out L", "Out R", "Room"};
  for (unsigned long p = 0; p < 5; ++p) EXPECT_EQ(descriptor->PortNames[p], names[p]);

  LADSPA_Handle handle = descriptor->instantiate(descriptor, kRate);
  ASSERT_NE(handle, nullptr);
  constexpr std::size_t kFrames = 6000;
  std::vector<float> inLeft(kFrames, 0.0f);
  std::vector<float> inRight(kFrames, 0.0f);
  std::vector<float> outLeft(kFrames);
  std::vector<float> outRight(kFrames);
  float room = 2.0f;
  descriptor->connect_port(handle, 0, inLeft.data());
  descriptor->connect_port(handle, 1, inRight.data());
  descriptor->connect_port(handle, 2, outLeft.data());
  descriptor->connect_port(handle, 3, outRight.data());
  descriptor->connect_port(handle, 4, &room);
  // An impulse on each ear: out comes that ear's response of Bathroom.
  inLeft[0] = 1.0f;
  inRight[0] = 0.5f;
  const std::vector<float> bathroom = MakeRoomResponse(2, kRate);
  auto expectBathroom = [&](const char* when) {
    for (std::size_t i = 0; i < kFrames; ++i) {
      ASSERT_NEAR(outLeft[i], bathroom[2 * i], 1e-5) << when << ", left, sample " << i;
      ASSERT_NEAR(outRight[i], 0.5f * bathroom[2 * i + 1], 1e-5) << when << ", right, sample " << i;
    }
  };
  descriptor->activate(handle);
  descriptor->run(handle, kFrames);
  expectBathroom("first run");
  // Values that are not a room keep the room that plays.
  for (const float notARoom : {2.5f, -1.0f, 5.0f, std::nanf("")}) {
    room = notARoom;
    descriptor->activate(handle);
    descriptor->run(handle, kFrames);
    expectBathroom("after a value that is not a room");
  }
  // A long tail is still ringing; activate forgets it and starts at the
  // current room, without a fade.
  descriptor->activate(handle);
  descriptor->run(handle, kFrames);
  expectBathroom("activated again");
  room = 0.0f;
  descriptor->activate(handle);
  descriptor->run(handle, kFrames);
  EXPECT_EQ(outLeft[0], 1.0f);
  EXPECT_EQ(outRight[0], 0.5f);
  EXPECT_TRUE(std::all_of(outLeft.begin() + 1, outLeft.end(), [](float x) { return x == 0.0f; }))
      << "no room: the input as it is";
  descriptor->cleanup(handle);
}

}  // namespace
}  // namespace aurivo::hrtf
