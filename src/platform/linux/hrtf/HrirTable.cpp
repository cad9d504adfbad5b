/*
 * Asks libmysofa for the response pair of each whole degree, shifts each response by its own
 * delay, and tracks the earliest onset over all degrees and both ears. A second pass cuts the same
 * lead from every response and fades the ends while filling the table. The passes are separate
 * because the common cut is known only after the last degree has been read.
 */
#include "platform/linux/hrtf/HrirTable.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace aurivo::hrtf {

namespace {

struct SofaClose {
  void operator()(MYSOFA_EASY* easy) const { mysofa_close(easy); }
};
using Sofa = std::unique_ptr<MYSOFA_EASY, SofaClose>;

// The first sample above a hundredth of the response's peak.
std::size_t Onset(const float* ir, std::size_t length) {
  // In an all-zero response no sample exceeds the zero threshold, so the length comes back and a
  // silent response cannot pull the common minimum forward.
  float peak = 0.0f;
  for (std::size_t i = 0; i < length; ++i) peak = std::max(peak, std::fabs(ir[i]));
  for (std::size_t i = 0; i < length; ++i) {
    if (std::fabs(ir[i]) > 0.01f * peak) return i;
  }
  return length;
}

}  // namespace

HrirTable LoadHrirTable(const std::string& sofaPath, float sampleRate) {
  // Put as a negated range so that NaN is turned down too.
  if (!(sampleRate >= 8000.0f && sampleRate <= 384000.0f)) return {};
  int length = 0;
  int error = 0;
  Sofa sofa(mysofa_open(sofaPath.c_str(), sampleRate, &length, &error));
  if (!sofa || error != MYSOFA_OK || length <= 0) return {};

  // Every degree at full length, with the set's own delays put into the
  // responses (sets that keep the delay apart from the response).
  const auto full = static_cast<std::size_t>(length);
  const std::size_t maxDelay = static_cast<std::size_t>(sampleRate * 0.002f);
  const std::size_t padded = full + maxDelay;
  std::vector<float> left(360 * padded, 0.0f);
  std::vector<float> right(360 * padded, 0.0f);
  std::vector<float> irLeft(full);
  std::vector<float> irRight(full);
  std::size_t earliest = padded;
  for (int degree = 0; degree < 360; ++degree) {
    const double azimuth = degree * std::numbers::pi / 180.0;
    float delayLeft = 0.0f;
    float delayRight = 0.0f;
    mysofa_getfilter_float(sofa.get(), static_cast<float>(std::cos(azimuth)), static_cast<float>(std::sin(azimuth)),
                           0.0f, irLeft.data(), irRight.data(), &delayLeft, &delayRight);
    // At 48000 Hz a delay of 0.0005 s becomes 24 samples. The cap at maxDelay keeps the copied
    // response inside its padded row; negative and non-finite delays count as none.
    auto shift = [&](float delaySeconds) {
      const double samples = std::round(static_cast<double>(delaySeconds) * sampleRate);
      return std::isfinite(samples) && samples > 0 ? std::min(maxDelay, static_cast<std::size_t>(samples)) : 0;
    };
    float* outLeft = left.data() + static_cast<std::size_t>(degree) * padded;
    float* outRight = right.data() + static_cast<std::size_t>(degree) * padded;
    std::copy(irLeft.begin(), irLeft.end(), outLeft + shift(delayLeft));
    std::copy(irRight.begin(), irRight.end(), outRight + shift(delayRight));
    earliest = std::min({earliest, Onset(outLeft, padded), Onset(outRight, padded)});
  }

  // Drop the delay every response shares (less a small margin), keep
  // kMaxTaps and let the end fade out over its last eighth.
  const std::size_t start = earliest > 2 ? earliest - 2 : 0;
  // One start for both ears and all degrees leaves their time differences intact: an earliest
  // onset of 40 gives start 38.
  const std::size_t taps = std::min(kMaxTaps, padded - std::min(padded, start));
  if (taps == 0) return {};
  HrirTable table;
  table.taps = taps;
  table.left.resize(360 * taps);
  table.right.resize(360 * taps);
  const std::size_t fadeLength = taps / 8;
  for (std::size_t degree = 0; degree < 360; ++degree) {
    for (std::size_t k = 0; k < taps; ++k) {
      float window = 1.0f;
      // With 256 taps the fade covers k = 224 to 255 while t runs from 1/33 to 32/33, so the last
      // tap is small but not zero. Below 8 taps there is no fade.
      if (k + fadeLength >= taps && fadeLength > 0) {
        const double t = static_cast<double>(k + fadeLength + 1 - taps) / static_cast<double>(fadeLength + 1);
        window = static_cast<float>(0.5 * (1.0 + std::cos(std::numbers::pi * t)));
      }
      table.left[degree * taps + k] = window * left[degree * padded + start + k];
      table.right[degree * taps + k] = window * right[degree * padded + start + k];
    }
  }
  return table;
}

}  // namespace aurivo::hrtf
