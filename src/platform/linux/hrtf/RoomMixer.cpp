/*
 * Mixes the plain input and convolved rooms into one stereo output, each weighted by a gain that
 * moves by one step per sample. Render cuts a call into blocks, and RenderBlock first decides
 * which sources compute, then mixes those that are up to date. A newly selected room starts from
 * cleared convolvers and is fed remembered input by CatchUp over one or more blocks, during which
 * the other gains stand still. Remember stores each block only after the mix, because CatchUp
 * counts back from the write position.
 */
#include "platform/linux/hrtf/RoomMixer.h"

#include <algorithm>

namespace aurivo::hrtf {

// Splits each interleaved response into one per ear; an odd last sample is dropped, so 7 samples
// give 3 taps per ear.
std::shared_ptr<const RoomSet> PrepareRooms(const std::vector<std::vector<float>>& rooms) {
  auto prepared = std::make_shared<RoomSet>();
  for (const std::vector<float>& room : rooms) {
    std::vector<float> left(room.size() / 2);
    std::vector<float> right(room.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
      left[i] = room[2 * i];
      right[i] = room[2 * i + 1];
    }
    prepared->push_back(
        {std::make_shared<const ConvolverResponse>(left), std::make_shared<const ConvolverResponse>(right)});
  }
  return prepared;
}

// Source 0 keeps null convolvers, which is how RenderBlock knows the plain input. The fade is at
// least 1 because it divides every gain.
RoomMixer::RoomMixer(const std::shared_ptr<const RoomSet>& rooms, std::size_t fadeFrames, std::size_t primeFrames)
    : sources_(rooms->size() + 1),
      fadeFrames_(std::max<std::size_t>(fadeFrames, 1)),
      recentLeft_(primeFrames, 0.0f),
      recentRight_(primeFrames, 0.0f) {
  for (std::size_t r = 0; r < rooms->size(); ++r) {
    sources_[r + 1].left = std::make_unique<PartitionedConvolver>((*rooms)[r][0]);
    sources_[r + 1].right = std::make_unique<PartitionedConvolver>((*rooms)[r][1]);
  }
}

void RoomMixer::Select(std::uint32_t effect) {
  if (effect < sources_.size()) selected_ = effect;
}

void RoomMixer::Render(const float* inLeft, const float* inRight, float* outLeft, float* outRight, std::size_t frames) {
  if (!started_) {
    // A fresh stream starts at the selected room, without a fade.
    for (std::size_t s = 0; s < sources_.size(); ++s) sources_[s].step = s == selected_ ? fadeFrames_ : 0;
    started_ = true;
  }
  for (std::size_t done = 0; done < frames; done += kBlock) {
    const std::size_t n = std::min(kBlock, frames - done);
    RenderBlock(inLeft + done, inRight + done, outLeft + done, outRight + done, n);
  }
}

void RoomMixer::RenderBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight, std::size_t n) {
  std::copy(inLeft, inLeft + n, inLeft_.begin());
  std::copy(inRight, inRight + n, inRight_.begin());
  // Which sources compute: the selected one, and those still heard.
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    Source& source = sources_[s];
    // A room dropped while still catching up has step 0 and stops here at once. One that is still
    // fading out keeps running, so selecting it again turns its fade round without a reset.
    if (s != selected_ && source.step == 0) {
      source.running = false;
      continue;
    }
    if (!source.running && source.left) {
      // Not what it heard when it last played: the input just before now.
      source.left->Reset();
      source.right->Reset();
      source.behind = remembered_;
    }
    source.running = true;
    // Twice the block is fed while one more block falls due, a net gain of n. With 1024 frames
    // behind and n = 256, blocks leave 768, then 512, and the third reaches 0 and is heard.
    if (source.behind > 0) CatchUp(source, 2 * n);
  }
  // The gains move only once the selected source can be heard; until then
  // the old room plays on.
  const bool fading = sources_[selected_].behind == 0;
  const auto fade = static_cast<float>(fadeFrames_);
  std::fill(sumLeft_.begin(), sumLeft_.end(), 0.0f);
  std::fill(sumRight_.begin(), sumRight_.end(), 0.0f);
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    Source& source = sources_[s];
    if (!source.running || source.behind > 0) continue;
    const std::size_t target = !fading ? source.step : s == selected_ ? fadeFrames_ : 0;
    const float* wetLeft = inLeft_.data();
    const float* wetRight = inRight_.data();
    if (source.left) {
      source.left->Process(inLeft_.data(), wetLeft_.data(), n);
      source.right->Process(inRight_.data(), wetRight_.data(), n);
      wetLeft = wetLeft_.data();
      wetRight = wetRight_.data();
    }
    if (source.step == target) {
      const float gain = static_cast<float>(source.step) / fade;
      for (std::size_t i = 0; i < n; ++i) {
        sumLeft_[i] += gain * wetLeft[i];
        sumRight_[i] += gain * wetRight[i];
      }
    } else {
      // One step of the fade per sample, towards this source's target.
      for (std::size_t i = 0; i < n; ++i) {
        // With a fade of 480 frames, the first block of 256 ends at step 256; the second reaches
        // 480 after 224 samples and holds it for the other 32.
        if (source.step < target) {
          ++source.step;
        } else if (source.step > target) {
          --source.step;
        }
        const float gain = static_cast<float>(source.step) / fade;
        sumLeft_[i] += gain * wetLeft[i];
        sumRight_[i] += gain * wetRight[i];
      }
    }
  }
  Remember(n);
  // A room still catching up has this block to hear as well.
  for (Source& source : sources_) {
    if (source.running && source.behind > 0) source.behind += n;
  }
  std::copy(sumLeft_.begin(), sumLeft_.begin() + static_cast<std::ptrdiff_t>(n), outLeft);
  std::copy(sumRight_.begin(), sumRight_.begin() + static_cast<std::ptrdiff_t>(n), outRight);
}

// Needs behind above 0 and at most the ring's capacity. Adding the capacity keeps the unsigned
// subtraction from wrapping: capacity 1000, recent_ 100 and behind 300 start at 800, then run 200
// frames to the end and 100 from the front.
void RoomMixer::CatchUp(Source& source, std::size_t budget) {
  const std::size_t capacity = recentLeft_.size();
  std::size_t at = (recent_ + capacity - source.behind) % capacity;
  for (std::size_t remaining = std::min(budget, source.behind); remaining > 0;) {
    const std::size_t n = std::min({remaining, kBlock, capacity - at});
    source.left->Process(recentLeft_.data() + at, wetLeft_.data(), n);
    source.right->Process(recentRight_.data() + at, wetRight_.data(), n);
    at = (at + n) % capacity;
    remaining -= n;
    source.behind -= n;
  }
}

void RoomMixer::Remember(std::size_t n) {
  const std::size_t capacity = recentLeft_.size();
  // A block longer than the ring keeps only its newest frames: n = 256 with capacity 100 starts at
  // 156. With capacity 0 nothing is written.
  for (std::size_t i = std::max(n, capacity) - capacity; i < n; ++i) {
    recentLeft_[recent_] = inLeft_[i];
    recentRight_[recent_] = inRight_[i];
    recent_ = recent_ + 1 < capacity ? recent_ + 1 : 0;
  }
  remembered_ = std::min(capacity, remembered_ + n);
}

// The convolvers are not cleared here: running = false makes RenderBlock reset them before their
// next use. The selection survives.
void RoomMixer::Reset() {
  remembered_ = 0;
  recent_ = 0;
  for (Source& source : sources_) {
    source.step = 0;
    source.running = false;
    source.behind = 0;
  }
  started_ = false;
}

bool RoomMixer::Running(std::uint32_t effect) const { return effect < sources_.size() && sources_[effect].running; }

}  // namespace aurivo::hrtf
