#include "platform/linux/hrtf/RoomResponses.h"

#include <cmath>

namespace aurivo::hrtf {

namespace {

struct Reflection {
  float milliseconds;
  float level;  // negative: the reflection arrives inverted
};

// What makes a room sound like itself: when the first reflections come
// and how strong they are, how long the tail rings (time to fall 60 dB)
// and how dull it is (how much each tail sample keeps of the last).
struct Room {
  std::vector<Reflection> left;
  std::vector<Reflection> right;
  float tailStartMs;
  float decaySeconds;
  float tailLevel;
  float damping;  // 0: bright, towards 1: dull
};

Room RoomFor(std::uint32_t effect) {
  switch (effect) {
    case 1:  // Theater: a large hall, reflections from far walls, a long warm tail
      return {{{23, 0.32f}, {41, 0.24f}, {58, -0.2f}, {79, 0.16f}},
              {{27, 0.3f}, {46, -0.22f}, {63, 0.18f}, {85, 0.15f}},
              35.0f,
              1.7f,
              0.06f,
              0.45f};
    case 2:  // Bathroom: hard close walls, dense strong early echoes, bright
      return {{{2.9f, 0.55f}, {5.3f, -0.45f}, {7.7f, 0.4f}, {11.0f, 0.33f}, {14.2f, -0.28f}},
              {{3.4f, 0.52f}, {6.1f, 0.44f}, {8.6f, -0.37f}, {12.3f, 0.3f}, {15.9f, 0.26f}},
              6.0f,
              1.1f,
              0.08f,
              0.1f};
    case 3:  // Living room: small, soft furnishings, a short damped tail
      return {{{4.6f, 0.28f}, {9.8f, 0.18f}, {17.5f, -0.12f}},
              {{5.2f, 0.26f}, {11.4f, -0.17f}, {19.9f, 0.11f}},
              12.0f,
              0.45f,
              0.045f,
              0.7f};
    case 4:  // StoneGallery: long stone corridors, late echoes and a very long tail
      return {{{37, 0.4f}, {74, 0.33f}, {112, -0.28f}, {151, 0.24f}},
              {{44, 0.38f}, {88, -0.3f}, {129, 0.26f}, {170, 0.22f}},
              50.0f,
              3.2f,
              0.06f,
              0.3f};
    default: return {};
  }
}

// A small deterministic noise source (xorshift), one per ear.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

}  // namespace

std::vector<float> MakeRoomResponse(std::uint32_t effect, float rate) {
  if (effect < 1 || effect > kRoomCount || !(rate >= 8000.0f && rate <= 384000.0f)) return {};
  const Room room = RoomFor(effect);
  // The tail ends where it has fallen by 60 dB.
  const auto frames = static_cast<std::size_t>((room.tailStartMs / 1000.0f + room.decaySeconds) * rate);
  std::vector<float> samples(2 * frames, 0.0f);
  for (std::size_t ear = 0; ear < 2; ++ear) {
    // The direct sound.
    samples[ear] = 1.0f;
    for (const Reflection& reflection : ear == 0 ? room.left : room.right) {
      const auto at = static_cast<std::size_t>(reflection.milliseconds / 1000.0f * rate);
      if (at < frames) samples[2 * at + ear] += reflection.level;
    }
    Noise noise(0x9E3779B9u * static_cast<std::uint32_t>(effect * 2 + ear + 1));
    const auto start = static_cast<std::size_t>(room.tailStartMs / 1000.0f * rate);
    // 60 dB over decaySeconds: amplitude falls by e^-6.91 in that time.
    const float perSample = std::exp(-6.9078f / (room.decaySeconds * rate));
    const auto rise = static_cast<std::size_t>(0.005f * rate);
    float envelope = room.tailLevel;
    float filtered = 0.0f;
    for (std::size_t i = start; i < frames; ++i) {
      filtered = room.damping * filtered + (1.0f - room.damping) * noise.Next();
      const float onset = i - start < rise ? static_cast<float>(i - start) / static_cast<float>(rise) : 1.0f;
      samples[2 * i + ear] += envelope * onset * filtered;
      envelope *= perSample;
    }
  }
  return samples;
}

}  // namespace aurivo::hrtf
