// The simulated recording as the main window sees a real one: its filled
// buffers arrive one every 50 ms (400 bytes at 8000 bytes a second), and
// only while it records, so an idle program wakes up for nothing. The
// clock is the window system's: each program hands over a switch that
// starts or stops a repeating timer whose every beat calls Tick and posts
// the token it returns to the window's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "platform/api/WaveIn.h"
#include "platform/sim/SimAudio.h"

namespace aurivo::sim {

class ClockedRecording final : public WaveIn {
 public:
  static constexpr int kBufferIntervalMs = 50;
  // Starts (true) or stops (false) the clock; false when it could not be
  // started.
  using ClockSwitch = std::function<bool(bool run)>;

  ClockedRecording(SimAudio& audio, WaveIn& recording, ClockSwitch runClock)
      : audio_(audio), recording_(recording), runClock_(std::move(runClock)) {}
  // The clock must not outlive the recording it beats for.
  ~ClockedRecording() override { StopClock(); }
  ClockedRecording(const ClockedRecording&) = delete;
  ClockedRecording& operator=(const ClockedRecording&) = delete;

  bool Start() override {
    const bool started = recording_.Start();
    FollowRecording();
    return started;
  }
  std::span<const std::uint8_t> FilledBuffer(std::uintptr_t token) override { return recording_.FilledBuffer(token); }
  void Requeue(std::uintptr_t token) override { recording_.Requeue(token); }
  void Stop() override {
    recording_.Stop();
    FollowRecording();
  }

  // One beat of the clock: the token of the next filled buffer, to post to
  // the window's thread, or 0.
  std::uintptr_t Tick() { return audio_.DeliverBuffer(); }

 private:
  void StopClock() {
    if (clockRunning_) runClock_(false);
    clockRunning_ = false;
  }
  void FollowRecording() {
    if (audio_.recording() == clockRunning_) return;
    if (clockRunning_) {
      StopClock();
    } else {
      clockRunning_ = runClock_(true);
    }
  }

  SimAudio& audio_;
  WaveIn& recording_;
  ClockSwitch runClock_;
  bool clockRunning_ = false;
};

}  // namespace aurivo::sim
