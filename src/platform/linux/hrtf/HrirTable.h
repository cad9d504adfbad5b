// The head-related impulse responses of a SOFA set, sampled for every whole
// degree of azimuth on the horizontal plane at the stream's rate.
#pragma once

#include <string>

#include "platform/linux/hrtf/BinauralRenderer.h"

namespace aurivo::hrtf {

// The responses are cut to at most this many taps after the earliest
// onset of the set, which keeps the delay between the ears and the
// spectral shape of the head while bounding the cost per sample.
inline constexpr std::size_t kMaxTaps = 256;

// An invalid (empty) table when the file does not open as a SOFA set.
HrirTable LoadHrirTable(const std::string& sofaPath, float sampleRate);

}  // namespace aurivo::hrtf
