// The microphone level meter: a low-rate recording whose every filled
// buffer sets the width of the Mic page's level bar.
#pragma once

#include <cstdint>
#include <span>

#include "platform/api/WaveIn.h"

namespace aurivo {

// (progressLength x 2 x average deviation from silence) >> 7, where the
// average is taken over the buffer in whole steps.
std::uint32_t ComputeMicLevel(std::span<const std::uint8_t> samples, std::uint32_t progressLength);

// The bar grows in 4-pixel steps from 10: 10 + 4 x (n - 1) for the
// smaller of level and the steps that fit in progressLength; 0 for a
// level of 0. A bar too short for one step keeps currentWidth.
int MeterBarWidth(std::uint32_t level, int progressLength, int currentWidth);

class LevelMeter {
 public:
  explicit LevelMeter(WaveIn& wave) : wave_(wave) {}
  ~LevelMeter();
  LevelMeter(const LevelMeter&) = delete;
  LevelMeter& operator=(const LevelMeter&) = delete;

  bool running() const { return running_; }
  std::uint32_t MicLevel() const { return level_; }

  // Starts the recording unless it runs already; nothing happens when it
  // does not open.
  void StartMicMeter();
  // One filled buffer: measures it into MicLevel, sets barWidth and gives
  // the buffer back. Returns false, touching nothing, when the meter is
  // stopped or the token is unknown.
  bool OnMicData(std::uintptr_t token, int progressLength, int& barWidth);
  // Stops the recording when it runs.
  void StopMicMeter();

 private:
  WaveIn& wave_;
  bool running_ = false;
  std::uint32_t level_ = 0;
};

}  // namespace aurivo
