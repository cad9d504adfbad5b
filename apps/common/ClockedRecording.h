// The simulated recording as the main window sees a real one: its filled
// buffers arrive one every 50 ms (400 bytes at 8000 bytes a second), and
// only while it records, so an idle program wakes up for nothing. Each
// program supplies the clock of its window system.
#pragma once

#include <cstdint>
#include <span>

#include "platform/api/WaveIn.h"
#include "platform/sim/SimAudio.h"

namespace aurivo {

class ClockedRecording : public WaveIn {
 public:
  static constexpr int kBufferIntervalMs = 50;

  ClockedRecording(sim::SimAudio& audio, WaveIn& recording) : audio_(audio), recording_(recording) {}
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

 protected:
  ~ClockedRecording() override = default;

  // Starts the clock (every kBufferIntervalMs it calls Tick) or stops it;
  // false when it could not be started.
  virtual bool RunClock(bool run) = 0;
  // One beat of the clock: the token of the next filled buffer, to post to
  // the window's thread, or 0.
  std::uintptr_t Tick() { return audio_.DeliverBuffer(); }
  // For the program's destructor: the clock must not outlive it.
  void StopClock() {
    if (clockRunning_) RunClock(false);
    clockRunning_ = false;
  }

 private:
  void FollowRecording() {
    if (audio_.recording() == clockRunning_) return;
    if (clockRunning_) {
      StopClock();
    } else {
      clockRunning_ = RunClock(true);
    }
  }

  sim::SimAudio& audio_;
  WaveIn& recording_;
  bool clockRunning_ = false;
};

}  // namespace aurivo
