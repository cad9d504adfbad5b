// The room effect for two ears: the input as it is (no room) or convolved
// with one room's response per ear. Every room is ready from the start, so
// a change of room needs no reload: the old and the new room are crossfaded
// over a few milliseconds, linearly and in step, so that their gains add up
// to one. Only the rooms that are heard, fading or coming in compute.
//
// A room coming in first hears the last moments of input (the primed span,
// longer than any room's distinct reflections), so that its echoes of the
// sound before the switch are there and do not start abruptly after it;
// only its faint diffuse tail of older sound is missing and grows back.
// That catching up runs at twice the pace of the stream, a share of it in
// each block, so that no block costs more than about three rooms; the old
// room plays on meanwhile and the crossfade starts when the new one has
// caught up (after about the primed span).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/hrtf/PartitionedConvolver.h"

namespace aurivo::hrtf {

// Every room's responses prepared for convolution (left ear, right ear),
// index r for effect r + 1: made once, shared by the mixers of one rate.
using RoomSet = std::vector<std::array<std::shared_ptr<const ConvolverResponse>, 2>>;

// rooms[r] is the response of effect r + 1, interleaved left ear, right ear.
std::shared_ptr<const RoomSet> PrepareRooms(const std::vector<std::vector<float>>& rooms);

class RoomMixer {
 public:
  // The crossfade lasts fadeFrames (at least 1); a room coming in is fed
  // the last primeFrames of input first.
  RoomMixer(const std::shared_ptr<const RoomSet>& rooms, std::size_t fadeFrames, std::size_t primeFrames);
  RoomMixer(const std::vector<std::vector<float>>& rooms, std::size_t fadeFrames, std::size_t primeFrames)
      : RoomMixer(PrepareRooms(rooms), fadeFrames, primeFrames) {}

  // The room from the next Render on: 0 none, 1 to the number of rooms;
  // any other number is ignored.
  void Select(std::uint32_t effect);

  // in and out may be the same buffers.
  void Render(const float* inLeft, const float* inRight, float* outLeft, float* outRight, std::size_t frames);

  // Forgets everything earlier input left behind, and the fade: the next
  // Render starts at the selected room at once.
  void Reset();

  // Whether effect's sound (0: the plain input) was computed, or its room
  // was catching up, in the last Render.
  bool Running(std::uint32_t effect) const;

 private:
  static constexpr std::size_t kBlock = 256;

  struct Source {
    std::unique_ptr<PartitionedConvolver> left;  // none for the plain input
    std::unique_ptr<PartitionedConvolver> right;
    std::size_t step = 0;  // gain = step / fadeFrames
    bool running = false;
    std::size_t behind = 0;  // the latest input frames it has yet to hear
  };

  void RenderBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight, std::size_t n);
  // Feeds a room coming in up to `budget` of the remembered frames it has
  // yet to hear, oldest first, its output not heard.
  void CatchUp(Source& source, std::size_t budget);
  void Remember(std::size_t n);

  std::vector<Source> sources_;  // index = effect number
  std::size_t fadeFrames_;
  // The last input frames, a ring: recent_ the write position, remembered_
  // how many frames it holds.
  std::vector<float> recentLeft_;
  std::vector<float> recentRight_;
  std::size_t recent_ = 0;
  std::size_t remembered_ = 0;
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
