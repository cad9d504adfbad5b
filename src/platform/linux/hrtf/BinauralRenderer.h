// Renders eight speaker channels (L, R, C, SUB, LS, RS, LB, RB) to two
// ears. Each placed speaker is filtered with the head-related impulse
// responses of its azimuth and scaled by its gain; the subwoofer is not
// placed and reaches both ears alike. Disabled, the renderer is a plain
// stereo downmix. Changes of azimuth, gain and enable are crossfaded over
// one block so that a moving speaker does not click.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace aurivo::hrtf {

inline constexpr std::size_t kSpeakers = 8;
inline constexpr std::size_t kSubwoofer = 3;  // speaker order: L R C SUB LS RS LB RB
// The largest block rendered at once; longer runs are cut into these.
inline constexpr std::size_t kMaxBlock = 256;

// Impulse responses for every whole degree of azimuth on the horizontal
// plane, index 0 = straight ahead, growing to the left (counter-clockwise
// seen from above).
struct HrirTable {
  std::size_t taps = 0;
  // 360 x taps each.
  std::vector<float> left;
  std::vector<float> right;

  const float* Left(int degree) const { return left.data() + static_cast<std::size_t>(degree) * taps; }
  const float* Right(int degree) const { return right.data() + static_cast<std::size_t>(degree) * taps; }
  bool valid() const { return taps > 0 && left.size() == 360 * taps && right.size() == 360 * taps; }
};

// A degree of the table for any azimuth in degrees (wrapped, rounded).
int TableDegree(float azimuthDegrees);

struct SpeakerControl {
  float azimuthDegrees = 0.0f;
  float gain = 1.0f;
};

class BinauralRenderer {
 public:
  explicit BinauralRenderer(HrirTable table);

  // The settings for the next Render; compared with the last ones there.
  void Set(bool enabled, const std::array<SpeakerControl, kSpeakers>& speakers);

  // in[s] holds frames samples of speaker s (nullptr: silence).
  void Render(const std::array<const float*, kSpeakers>& in, float* outLeft, float* outRight, std::size_t frames);

  // Forgets everything earlier input left behind: the filters' memory and
  // the settings the next block would fade from (a new run of the stream).
  void Reset();

 private:
  struct Channel {
    std::vector<float> history;    // taps - 1 previous samples, then the block
    std::size_t quietSamples = 0;  // trailing zeros in history
    int degree = 0;
    float gain = 0.0f;
  };

  void RenderBlock(const std::array<const float*, kSpeakers>& in, float* outLeft, float* outRight, std::size_t n);
  // Adds the speaker's ear signals, filtered with the table's responses at
  // degree, multiplied by the ramp from gain0 to gain1 and by fade.
  void Convolve(const Channel& channel, int degree, float gain0, float gain1, const float* fadeOrNull, bool fadeOut,
                float* left, float* right, std::size_t n);

  HrirTable table_;
  std::array<Channel, kSpeakers> channels_;
  bool enabled_ = false;
  bool renderedEnabled_ = false;
  bool started_ = false;
  std::array<SpeakerControl, kSpeakers> wanted_{};
  std::array<float, kMaxBlock> fade_{};
  std::array<float, kMaxBlock> binauralLeft_{};
  std::array<float, kMaxBlock> binauralRight_{};
};

}  // namespace aurivo::hrtf
