// A voice as the simulated microphone hears it: syllables of a few hundred
// milliseconds at a speaking pitch, strung into phrases with short gaps
// between syllables and longer pauses between phrases, each phrase a
// little louder or softer than the last. Samples are the recording's
// format: 8-bit unsigned at 8000 a second, 128 for silence. Everything
// comes from the seed, so one seed always gives the same voice.
#pragma once

#include <cstdint>

namespace aurivo::sim {

class SpeechSignal {
 public:
  static constexpr int kSampleRate = 8000;

  explicit SpeechSignal(std::uint32_t seed = 0x5EEDu);

  // The next sample, 1 to 254: a voice never clips.
  std::uint8_t Next();

 private:
  // A random number from the generator's own state (xorshift32).
  std::uint32_t Random();
  double Between(double low, double high);
  // Chooses what comes after the segment that ended: a syllable, the gap
  // after it, or the pause that ends a phrase.
  void NextSegment();

  std::uint32_t state_;
  // The segment being played: its length and place in samples, and its
  // peak deviation from silence (0 for a gap or a pause).
  int length_ = 0;
  int position_ = 0;
  double peak_ = 0.0;
  bool voiced_ = false;
  int syllablesLeft_ = 0;  // in the current phrase
  double loudness_ = 1.0;  // of the current phrase
  double pitch_ = 140.0;   // Hz, gliding within a syllable
  double glide_ = 0.0;     // Hz a sample
  double phase_ = 0.0;
};

}  // namespace aurivo::sim
