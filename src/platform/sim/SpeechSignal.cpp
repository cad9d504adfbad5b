#include "platform/sim/SpeechSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace aurivo::sim {

SpeechSignal::SpeechSignal(std::uint32_t seed) : state_(seed == 0 ? 1u : seed) {}

std::uint32_t SpeechSignal::Random() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

double SpeechSignal::Between(double low, double high) {
  return low + (high - low) * (static_cast<double>(Random()) / 4294967295.0);
}

void SpeechSignal::NextSegment() {
  position_ = 0;
  if (voiced_) {
    // After a syllable: a short gap inside a word, a longer one between
    // words, or the pause that ends the phrase.
    voiced_ = false;
    peak_ = 0.0;
    if (syllablesLeft_ > 0) {
      length_ = static_cast<int>(Between(0.0, 1.0) < 0.2 ? Between(0.08, 0.18) * kSampleRate
                                                         : Between(0.02, 0.05) * kSampleRate);
    } else {
      length_ = static_cast<int>(Between(0.3, 0.8) * kSampleRate);
    }
    return;
  }
  if (syllablesLeft_ == 0) {
    syllablesLeft_ = static_cast<int>(Between(4.0, 13.0));
    loudness_ = Between(0.6, 1.0);
  }
  --syllablesLeft_;
  voiced_ = true;
  length_ = static_cast<int>(Between(0.15, 0.35) * kSampleRate);
  peak_ = loudness_ * Between(45.0, 95.0);
  pitch_ = Between(110.0, 190.0);
  glide_ = Between(-25.0, 25.0) / length_;
}

std::uint8_t SpeechSignal::Next() {
  while (position_ >= length_) NextSegment();
  double value = 0.0;
  if (voiced_) {
    // A raised-cosine swell and fade over the syllable, on a pitch with
    // two overtones, as a vowel sounds.
    const double shape = std::sin(std::numbers::pi * position_ / length_);
    const double envelope = peak_ * shape * shape;
    const double wave = (std::sin(phase_) + 0.5 * std::sin(2.0 * phase_) + 0.25 * std::sin(3.0 * phase_)) / 1.75;
    value = envelope * wave;
    phase_ += 2.0 * std::numbers::pi * pitch_ / kSampleRate;
    if (phase_ > 2.0 * std::numbers::pi) phase_ -= 2.0 * std::numbers::pi;
    pitch_ += glide_;
  }
  // A quiet room's noise under everything.
  value += Between(-1.5, 1.5);
  ++position_;
  return static_cast<std::uint8_t>(std::clamp(128L + std::lround(value), 1L, 254L));
}

}  // namespace aurivo::sim
