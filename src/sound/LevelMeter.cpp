/*
 * Turns captured 8-bit microphone samples into a level and a bar width. StartMicMeter must succeed
 * before OnMicData accepts buffers, and stopping or destroying the meter ends the capture;
 * running_ ties them together.
 */
#include "sound/LevelMeter.h"

namespace aurivo {

std::uint32_t ComputeMicLevel(std::span<const std::uint8_t> samples, std::uint32_t progressLength) {
  if (samples.empty()) return 0;
  std::uint32_t sum = 0;
  // Silence is 128, so this sums distances from it; an average of 64 on a 100-long bar gives 12800
  // >> 7 = 100.
  for (std::uint8_t sample : samples) sum += sample >= 128 ? sample - 128u : 128u - sample;
  const std::uint32_t average = sum / static_cast<std::uint32_t>(samples.size());
  return (progressLength * 2 * average) >> 7;
}

int MeterBarWidth(std::uint32_t level, int progressLength, int currentWidth) {
  if (level == 0) return 0;
  if (progressLength < 10) return currentWidth;
  const std::uint32_t steps = static_cast<std::uint32_t>((progressLength - 10) / 4 + 1);
  const std::uint32_t n = level < steps ? level : steps;
  // A length of 50 allows 11 steps: level 3 gives 18, and levels from 11 up give 50.
  return 10 + 4 * static_cast<int>(n - 1);
}

LevelMeter::~LevelMeter() { StopMicMeter(); }

void LevelMeter::StartMicMeter() {
  if (running_) return;
  running_ = wave_.Start();
}

bool LevelMeter::OnMicData(std::uintptr_t token, int progressLength, int& barWidth) {
  if (!running_) return false;
  const std::span<const std::uint8_t> samples = wave_.FilledBuffer(token);
  if (samples.empty()) return false;
  level_ = ComputeMicLevel(samples, static_cast<std::uint32_t>(progressLength < 0 ? 0 : progressLength));
  barWidth = MeterBarWidth(level_, progressLength, barWidth);
  // Requeued only after the samples have been read, as the buffer can be refilled from then on.
  wave_.Requeue(token);
  return true;
}

void LevelMeter::StopMicMeter() {
  if (!running_) return;
  wave_.Stop();
  running_ = false;
}

}  // namespace aurivo
