/*
 * Mixes eight speaker channels to two ears, either by filtering each with the impulse responses
 * for its direction or by a plain stereo downmix. Set stores the wanted settings, and Render cuts
 * the request into blocks and applies them. Each block is appended to a per-channel history,
 * because the filters reach back into earlier samples. Changes of gain, direction or mode are
 * spread over one block to avoid clicks. With a table of no taps, the downmix is the whole output.
 */
#include "platform/linux/hrtf/BinauralRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace aurivo::hrtf {

namespace {

// The downmix of a speaker to the ear on its side (front speakers are
// taken whole, the others at -3 dB) and the subwoofer's share of each ear.
constexpr float kSideLevel = 0.70710678f;
// Used by the downmix and by the binaural path, so the subwoofer keeps its level when the mode
// changes.
constexpr float kSubwooferLevel = 0.5f;

// For each speaker in order: its level in the left and in the right
// channel of the downmix.
constexpr std::array<std::pair<float, float>, kSpeakers> kDownmix = {{
    {1.0f, 0.0f},                        // L
    {0.0f, 1.0f},                        // R
    {kSideLevel, kSideLevel},            // C
    {kSubwooferLevel, kSubwooferLevel},  // SUB
    {kSideLevel, 0.0f},                  // LS
    {0.0f, kSideLevel},                  // RS
    {kSideLevel, 0.0f},                  // LB
    {0.0f, kSideLevel},                  // RB
}};

}  // namespace

int TableDegree(float azimuthDegrees) {
  if (!std::isfinite(azimuthDegrees)) return 0;
  // Rounds before wrapping, so 359.6 becomes 360 and then 0, and -90 leaves a negative remainder
  // that becomes 270. The result lies in 0 to 359, as an index into the table must.
  const double wrapped = std::fmod(std::round(static_cast<double>(azimuthDegrees)), 360.0);
  const int degree = static_cast<int>(wrapped < 0 ? wrapped + 360.0 : wrapped);
  return degree % 360;
}

BinauralRenderer::BinauralRenderer(HrirTable table) : table_(std::move(table)) {
  if (!table_.valid()) table_ = HrirTable{};
  // Room for the taps - 1 older samples and the largest block behind them; the size is fixed here,
  // so rendering does not allocate.
  for (Channel& channel : channels_) channel.history.assign(table_.taps + kMaxBlock, 0.0f);
  Reset();
}

// Stores the settings without touching the audio; the next block moves from the rendered values to
// these.
void BinauralRenderer::Set(bool enabled, const std::array<SpeakerControl, kSpeakers>& speakers) {
  enabled_ = enabled;
  wanted_ = speakers;
  for (SpeakerControl& speaker : wanted_) {
    // A NaN would otherwise spread through the ramp into the output; such a gain, or a negative
    // one, means silence.
    if (!std::isfinite(speaker.gain) || speaker.gain < 0.0f) speaker.gain = 0.0f;
  }
}

void BinauralRenderer::Reset() {
  for (Channel& channel : channels_) {
    std::fill(channel.history.begin(), channel.history.end(), 0.0f);
    // The buffer is longer than the largest silence window, so a cleared channel counts as silent
    // at once.
    channel.quietSamples = channel.history.size();
    channel.degree = 0;
    channel.gain = 0.0f;
  }
  // The next block takes the settings as they are then, as a new
  // instance's first block does, with no fade from the last stream's.
  renderedEnabled_ = false;
  // Makes the next Render copy the settings before its first block.
  started_ = false;
}

void BinauralRenderer::Render(const std::array<const float*, kSpeakers>& in, float* outLeft, float* outRight,
                              std::size_t frames) {
  if (!started_) {
    // The first block starts from the settings as they are, without a ramp.
    for (std::size_t s = 0; s < kSpeakers; ++s) {
      // With the current values equal to the wanted ones, the ramps in the first block are flat.
      channels_[s].degree = TableDegree(wanted_[s].azimuthDegrees);
      channels_[s].gain = wanted_[s].gain;
    }
    renderedEnabled_ = enabled_;
    started_ = true;
  }
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t n = std::min(kMaxBlock, frames - done);
    std::array<const float*, kSpeakers> block{};
    // A null channel means silence. It stays null, since an offset on it would look like real
    // input.
    for (std::size_t s = 0; s < kSpeakers; ++s) block[s] = in[s] != nullptr ? in[s] + done : nullptr;
    RenderBlock(block, outLeft + done, outRight + done, n);
    done += n;
  }
}

// Filters the newest n samples of one channel for one direction and adds the result to left and
// right, so the caller clears those first. The gain runs from gain0 to gain1, and an optional fade
// scales it on top.
void BinauralRenderer::Convolve(const Channel& channel, int degree, float gain0, float gain1, const float* fadeOrNull,
                                bool fadeOut, float* left, float* right, std::size_t n) {
  const std::size_t taps = table_.taps;
  std::array<float, kMaxBlock> filteredLeft{};
  std::array<float, kMaxBlock> filteredRight{};
  const float* irLeft = table_.Left(degree);
  const float* irRight = table_.Right(degree);
  // y[i] = sum over k of ir[k] * x[i - k], one tap at a time across the
  // block so that the inner loop vectorises.
  for (std::size_t k = 0; k < taps; ++k) {
    // The block starts at index taps - 1 of the history, so x[i] is the sample k places before
    // sample i. The last tap starts at index 0, the oldest sample kept.
    const float* x = channel.history.data() + (taps - 1 - k);
    const float l = irLeft[k];
    const float r = irRight[k];
    for (std::size_t i = 0; i < n; ++i) {
      filteredLeft[i] += l * x[i];
      filteredRight[i] += r * x[i];
    }
  }
  const float step = (gain1 - gain0) / static_cast<float>(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Counting from i + 1 ends the ramp on gain1: from 0 to 1 over four samples the levels are
    // 0.25, 0.5, 0.75 and 1. The next block continues from there without a repeated step.
    float level = gain0 + step * static_cast<float>(i + 1);
    if (fadeOrNull != nullptr) level *= fadeOut ? 1.0f - fadeOrNull[i] : fadeOrNull[i];
    left[i] += level * filteredLeft[i];
    right[i] += level * filteredRight[i];
  }
}

void BinauralRenderer::RenderBlock(const std::array<const float*, kSpeakers>& in, float* outLeft, float* outRight,
                                   std::size_t n) {
  const std::size_t taps = table_.taps;
  // The number of samples that can affect this block's output: the block itself and the taps - 1
  // before it.
  const std::size_t window = taps > 0 ? taps - 1 + n : n;
  for (std::size_t i = 0; i < n; ++i) fade_[i] = static_cast<float>(i + 1) / static_cast<float>(n);

  // The block joins each channel's history.
  for (std::size_t s = 0; s < kSpeakers; ++s) {
    Channel& channel = channels_[s];
    // New samples go behind the older ones that the previous block left at the front.
    float* block = channel.history.data() + (taps > 0 ? taps - 1 : 0);
    if (in[s] != nullptr) {
      std::memcpy(block, in[s], n * sizeof(float));
    } else {
      std::fill(block, block + n, 0.0f);
    }
    // Counts the zeros at the end of the block, which is the silence that carries over into the
    // next one.
    std::size_t trailing = 0;
    while (trailing < n && block[n - 1 - trailing] == 0.0f) ++trailing;
    // An all-zero block extends the silence, and other blocks restart it. With 128 taps and blocks
    // of 64 the window is 191, so after sound up to a block's end the count goes 64, 128, 191, and
    // the third block is skipped.
    channel.quietSamples = trailing == n ? std::min(channel.quietSamples + n, window) : trailing;
  }

  const bool binaural = taps > 0 && (enabled_ || renderedEnabled_);
  // While the mode switches, both mixes are computed, as the crossfade needs them together.
  const bool downmix = !enabled_ || !renderedEnabled_ || taps == 0;
  std::fill(binauralLeft_.begin(), binauralLeft_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  std::fill(binauralRight_.begin(), binauralRight_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);

  for (std::size_t s = 0; s < kSpeakers; ++s) {
    Channel& channel = channels_[s];
    const int degree = TableDegree(wanted_[s].azimuthDegrees);
    const float gain = wanted_[s].gain;
    // With zeros throughout the window the filters would give zeros, so the costly convolution is
    // left out.
    const bool silent = channel.quietSamples >= window;
    if (binaural && !silent) {
      // The subwoofer has no direction: it skips the filters and goes equally to both ears, with
      // the same gain ramp as the others.
      if (s == kSubwoofer) {
        const float* x = channel.history.data() + (taps - 1);
        const float step = (gain - channel.gain) / static_cast<float>(n);
        for (std::size_t i = 0; i < n; ++i) {
          const float value = (channel.gain + step * static_cast<float>(i + 1)) * kSubwooferLevel * x[i];
          binauralLeft_[i] += value;
          binauralRight_[i] += value;
        }
      } else if (degree == channel.degree) {
        Convolve(channel, degree, channel.gain, gain, nullptr, false, binauralLeft_.data(), binauralRight_.data(), n);
      } else {
        // On a change of direction the old filter fades out at the old gain while the new one
        // fades in at the new gain. The two weights add up to 1 at each sample, at the cost of a
        // second convolution for this block.
        Convolve(channel, channel.degree, channel.gain, channel.gain, fade_.data(), true, binauralLeft_.data(),
                 binauralRight_.data(), n);
        Convolve(channel, degree, gain, gain, fade_.data(), false, binauralLeft_.data(), binauralRight_.data(), n);
      }
    }
    // Updated for silent channels and during the downmix too, so a channel heard again starts from
    // its current settings and not from an outdated ramp.
    channel.degree = degree;
    channel.gain = gain;
  }

  for (std::size_t i = 0; i < n; ++i) {
    float downLeft = 0.0f;
    float downRight = 0.0f;
    if (downmix) {
      for (std::size_t s = 0; s < kSpeakers; ++s) {
        // Reads the unfiltered samples. The gains and directions from Set play no part in the
        // downmix.
        const float x = channels_[s].history[(taps > 0 ? taps - 1 : 0) + i];
        downLeft += kDownmix[s].first * x;
        downRight += kDownmix[s].second * x;
      }
    }
    // Without taps there is no binaural signal, so the enabled flag makes no difference.
    if (taps == 0) {
      outLeft[i] = downLeft;
      outRight[i] = downRight;
    } else if (enabled_ && renderedEnabled_) {
      outLeft[i] = binauralLeft_[i];
      outRight[i] = binauralRight_[i];
    } else if (!enabled_ && !renderedEnabled_) {
      outLeft[i] = downLeft;
      outRight[i] = downRight;
    } else {
      // Switching on or off: one block of crossfade.
      const float toBinaural = enabled_ ? fade_[i] : 1.0f - fade_[i];
      // When switching on, the binaural share rises from 1/n to 1; when switching off, it falls to
      // 0. Either way the last sample is purely the new mode, which the next block continues.
      outLeft[i] = toBinaural * binauralLeft_[i] + (1.0f - toBinaural) * downLeft;
      outRight[i] = toBinaural * binauralRight_[i] + (1.0f - toBinaural) * downRight;
    }
  }
  // Set after the mixing, so a crossfade lasts exactly one block.
  renderedEnabled_ = enabled_;

  // Keep the last taps - 1 samples for the next block.
  if (taps > 1) {
    for (Channel& channel : channels_) {
      // The ranges overlap when the block is shorter than the kept part, hence memmove. With 128
      // taps and a block of 64, samples 64 to 190 move to 0 to 126.
      std::memmove(channel.history.data(), channel.history.data() + n, (taps - 1) * sizeof(float));
    }
  }
}

}  // namespace aurivo::hrtf
