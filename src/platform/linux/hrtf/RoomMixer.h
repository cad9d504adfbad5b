// The room effect for two ears: the input as it is (no room) or convolved
// with one room's response per ear. Every room is ready from the start, so
// a change of room needs no reload: the old and the new room are crossfaded
// over a few milliseconds, linearly and in step, so that their gains add up
// to one. Only the rooms that are heard or fading compute; a room that
// comes in starts from silence, as if it had just been switched on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/hrtf/PartitionedConvolver.h"

namespace aurivo::hrtf {

class RoomMixer {
 public:
  // rooms[r] is the response of effect r + 1, interleaved left ear, right
  // ear; the crossfade lasts fadeFrames (at least 1).
  RoomMixer(const std::vector<std::vector<float>>& rooms, std::size_t fadeFrames);

  // The room from the next Render on: 0 none, 1 to the number of rooms;
  // any other number is ignored.
  void Select(std::uint32_t effect);

  // in and out may be the same buffers.
  void Render(const float* inLeft, const float* inRight, float* outLeft, float* outRight, std::size_t frames);

  // Forgets everything earlier input left behind, and the fade: the next
  // Render starts at the selected room at once.
  void Reset();

  // Whether effect's sound (0: the plain input) was computed in the last
  // Render.
  bool Running(std::uint32_t effect) const;

 private:
  static constexpr std::size_t kBlock = 256;

  struct Source {
    std::unique_ptr<PartitionedConvolver> left;  // none for the plain input
    std::unique_ptr<PartitionedConvolver> right;
    std::size_t step = 0;  // gain = step / fadeFrames
    bool running = false;
  };

  void RenderBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight, std::size_t n);

  std::vector<Source> sources_;  // index = effect number
  std::size_t fadeFrames_;
  std::uint32_t selected_ = 0;
  bool started_ = false;
  std::array<float, kBlock> inLeft_{};
  std::array<float, kBlock> inRight_{};
  std::array<float, kBlock> wetLeft_{};
  std::array<float, kBlock> wetRight_{};
  std::array<float, kBlock> sumLeft_{};
  std::array<float, kBlock> sumRight_{};
};

}  // namespace aurivo::hrtf
