// The simulated codec's audio side: its microphone as the system's sound
// settings show it (volume, mute, automatic gain), a recording with
// selectable signals, and the registry and audio service behind "listen
// to this device" as Windows would show them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/api/ListenSwitch.h"
#include "platform/api/MicControl.h"
#include "platform/api/WaveIn.h"
#include "platform/sim/SimCodec.h"
#include "platform/sim/SpeechSignal.h"

namespace aurivo::sim {

// The microphone's state: its volume in steps (percent = step x 100 /
// (count - 1), 0 for a count of 0 or 1; a percent is set as the nearest
// step), mute and automatic gain (boost).
struct MicState {
  std::uint32_t volumeStep = 24;
  std::uint32_t volumeStepCount = 33;  // steps 0 to 32
  bool muted = false;
  bool hasAutoGain = true;
  bool autoGain = false;
};

enum class WaveSignal {
  kSilence,  // every byte 128
  kSquare,   // bytes alternating 0 and 255
  kLevel,    // every byte 128 + level: a fixed deviation from silence
  kSpeech,   // a voice that speaks and pauses (SpeechSignal)
};

// The audio world around the codec; owned by the caller together with it.
class SimAudio {
 public:
  explicit SimAudio(SimCodec& codec) : codec_(codec) {}

  MicState mic;

  // The recording: what the next filled buffer carries.
  WaveSignal signal = WaveSignal::kSilence;
  std::uint8_t level = 64;
  bool recording() const { return recording_; }
  unsigned recordingsOpened() const { return opened_; }
  // Fills the next queued buffer with the signal and returns its token, as
  // the recording would deliver it; 0 when nothing is queued.
  std::uintptr_t DeliverBuffer();

  // Registry: capture endpoint keys with their hardware identity, and what
  // was written to each.
  struct Endpoint {
    std::u16string identity;  // empty: the value is missing
    std::array<std::uint8_t, 16> listen1{};
    std::array<std::uint8_t, 16> listen4{};
    unsigned writes = 0;
  };
  std::map<std::u16string, Endpoint> endpoints;
  // Audio service: running, refuses to stop, needs this many status
  // queries to stop, refuses to start; the pauses taken.
  bool serviceExists = true;
  bool serviceRunning = true;
  bool serviceRefusesStop = false;
  unsigned serviceQueriesToStop = 3;
  bool serviceRefusesStart = false;
  unsigned servicePausedMs = 0;
  unsigned serviceStarts = 0;

  // The microphone of the codec's USB identity (kVendorId, kProductId),
  // there while the codec is plugged. Each operation first finds it (one
  // microphone call) unless a hold is alive, then makes its own call.
  std::unique_ptr<MicControl> MakeMicControl();
  std::unique_ptr<WaveIn> MakeWaveIn();
  std::unique_ptr<ListenSwitch> MakeListenSwitch();

  // Fault injection: the nth microphone call (finding or holding the
  // microphone, volume, mute, boost) from now on fails (n = 1 is the next
  // one); the calls attempted so far.
  void FailMicCall(unsigned nth) { failMic_ = nth; }
  unsigned micCalls() const { return micCalls_; }

  // Used by the simulated services.
  SimCodec& codec() { return codec_; }
  // Counts one microphone call; false when it is to fail (the codec is
  // unplugged or the fault strikes).
  bool MicCallAnswered() {
    ++micCalls_;
    if (failMic_ != 0 && --failMic_ == 0) return false;
    return codec_.plugged();
  }
  bool StartRecording();
  void StopRecording();
  std::span<const std::uint8_t> Buffer(std::uintptr_t token) const;
  void Requeue(std::uintptr_t token);

 private:
  SimCodec& codec_;
  bool recording_ = false;
  unsigned opened_ = 0;
  unsigned failMic_ = 0;
  unsigned micCalls_ = 0;
  std::array<std::array<std::uint8_t, kWaveInBufferBytes>, 2> buffers_{};
  SpeechSignal speech_;
  std::deque<std::uintptr_t> queue_;
};

}  // namespace aurivo::sim
