/*
 * Simulates a machine's microphone control, wave input, listen properties and audio service purely
 * in memory. The adapter classes keep a reference to one SimAudio, which must outlive them, so a
 * change made through one is seen by the others; most changes are also written to the codec's log.
 * Recording runs on tokens: StartRecording queues them, DeliverBuffer fills the buffer of the
 * front one and returns it, and the reader hands it back with Requeue once it has read the
 * samples.
 */
#include "platform/sim/SimAudio.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace aurivo::sim {

namespace {

// Counts itself among the holds alive while it lives.
class SimMicHold final : public MicHold {
 public:
  explicit SimMicHold(unsigned& holds) : holds_(holds) { ++holds_; }
  ~SimMicHold() override { --holds_; }
  SimMicHold(const SimMicHold&) = delete;
  SimMicHold& operator=(const SimMicHold&) = delete;

 private:
  // Refers to the counter inside the SimMicControl that made the hold, so the hold must be
  // destroyed before that control.
  unsigned& holds_;
};

class SimMicControl final : public MicControl {
 public:
  explicit SimMicControl(SimAudio& audio) : audio_(audio) {}

  std::unique_ptr<MicHold> Hold(UsbIdentity device) override {
    if (!Find(device)) return nullptr;
    return std::make_unique<SimMicHold>(holds_);
  }
  bool ReadVolume(UsbIdentity device, std::uint32_t& percent) override {
    if (!Reach(device)) return false;
    const MicState& mic = audio_.mic;
    // Integer division rounds down: step 1 of 4 steps reads as 1 * 100 / 3 = 33. With one step or
    // none the answer is 0, which avoids dividing by zero.
    percent = mic.volumeStepCount <= 1 ? 0 : mic.volumeStep * 100 / (mic.volumeStepCount - 1);
    return true;
  }
  bool SetVolume(UsbIdentity device, std::uint32_t percent) override {
    if (!Reach(device) || percent > 100) return false;
    const float level = static_cast<float>(percent * 0.01);
    const std::uint32_t top = audio_.mic.volumeStepCount > 0 ? audio_.mic.volumeStepCount - 1 : 0;
    // Rounds to the nearest step, so a set volume may read back differently: 50 percent of 4 steps
    // gives 0.5 * 3 = 1.5, stored as step 2 and read as 66.
    audio_.mic.volumeStep = static_cast<std::uint32_t>(std::lround(level * static_cast<float>(top)));
    audio_.codec().Log("mic volume " + std::to_string(std::lround(level * 100.0f)));
    return true;
  }
  bool ReadMute(UsbIdentity device, bool& on) override {
    if (!Reach(device)) return false;
    on = audio_.mic.muted;
    return true;
  }
  bool SetMute(UsbIdentity device, bool on) override {
    if (!Reach(device)) return false;
    audio_.mic.muted = on;
    audio_.codec().Log(on ? "mic mute 1" : "mic mute 0");
    return true;
  }
  bool ReadBoost(UsbIdentity device, bool& on) override {
    if (!Reach(device) || !audio_.mic.hasAutoGain) return false;
    on = audio_.mic.autoGain;
    return true;
  }
  bool SetBoost(UsbIdentity device, bool on) override {
    if (!Reach(device) || !audio_.mic.hasAutoGain) return false;
    audio_.mic.autoGain = on;
    audio_.codec().Log(on ? "mic boost 1" : "mic boost 0");
    return true;
  }

 private:
  // Finds the codec's microphone: a call, made only when it is there.
  bool Find(UsbIdentity device) {
    // An unplugged codec or a foreign device fails here without using up a microphone call.
    if (!audio_.codec().plugged() || device.vendorId != kVendorId || device.productId != kProductId) return false;
    return audio_.MicCallAnswered();
  }
  // Finds it unless a hold is alive, then makes the operation's own call.
  bool Reach(UsbIdentity device) { return (holds_ > 0 || Find(device)) && audio_.MicCallAnswered(); }

  SimAudio& audio_;
  // Above zero, Reach skips Find, so an operation costs one microphone call instead of two.
  unsigned holds_ = 0;
};

class SimWaveIn final : public WaveIn {
 public:
  explicit SimWaveIn(SimAudio& audio) : audio_(audio) {}
  // The recording state lives in SimAudio, so this ends a running recording whichever SimWaveIn
  // started it; when none runs, nothing is logged.
  ~SimWaveIn() override { Stop(); }
  SimWaveIn(const SimWaveIn&) = delete;
  SimWaveIn& operator=(const SimWaveIn&) = delete;

  bool Start() override { return audio_.StartRecording(); }
  std::span<const std::uint8_t> FilledBuffer(std::uintptr_t token) override { return audio_.Buffer(token); }
  void Requeue(std::uintptr_t token) override { audio_.Requeue(token); }
  void Stop() override { audio_.StopRecording(); }

 private:
  SimAudio& audio_;
};

class SimAudioService final : public AudioService {
 public:
  explicit SimAudioService(SimAudio& audio) : audio_(audio) {}

  ServiceStatus Query() override {
    // Each query counts a pending stop down by one. With serviceQueriesToStop at 3, two queries
    // still report running and the third reports stopped.
    if (stopping_ > 0 && --stopping_ == 0) audio_.serviceRunning = false;
    return audio_.serviceRunning ? ServiceStatus::kRunning : ServiceStatus::kStopped;
  }
  bool RequestStop() override {
    if (audio_.serviceRefusesStop || !audio_.serviceRunning) return false;
    // A repeated request while the service is still running starts the countdown afresh; a count
    // of 0 stops it at once.
    stopping_ = audio_.serviceQueriesToStop;
    if (stopping_ == 0) audio_.serviceRunning = false;
    return true;
  }
  bool Start() override {
    if (audio_.serviceRefusesStart || audio_.serviceRunning) return false;
    audio_.serviceRunning = true;
    ++audio_.serviceStarts;
    audio_.codec().Log("audiosrv restart");
    return true;
  }

 private:
  SimAudio& audio_;
  unsigned stopping_ = 0;
};

class SimListenSwitch final : public ListenSwitch {
 public:
  explicit SimListenSwitch(SimAudio& audio) : audio_(audio) {}

  std::vector<std::u16string> CaptureEndpointKeys() override {
    std::vector<std::u16string> keys;
    for (const auto& [key, endpoint] : audio_.endpoints) keys.push_back(key);
    return keys;
  }
  // The size test counts two bytes a character plus the terminator: 129 characters make exactly
  // 260 bytes and pass, 130 make 262 and fail.
  bool ReadHardwareIdentity(const std::u16string& key, std::u16string& identity) override {
    auto it = audio_.endpoints.find(key);
    // The value is read into 260 bytes: longer text does not fit.
    if (it == audio_.endpoints.end() || it->second.identity.empty() || (it->second.identity.size() + 1) * 2 > 260) {
      return false;
    }
    identity = it->second.identity;
    return true;
  }
  bool WriteListenProperties(const std::u16string& key, const std::array<std::uint8_t, 16>& value) override {
    auto it = audio_.endpoints.find(key);
    if (it == audio_.endpoints.end()) return false;
    it->second.listen1 = value;
    it->second.listen4 = value;
    ++it->second.writes;
    audio_.codec().Log(value[8] != 0 ? "listen 1" : "listen 0");
    return true;
  }
  std::unique_ptr<AudioService> OpenAudioService() override {
    if (!audio_.serviceExists) return nullptr;
    return std::make_unique<SimAudioService>(audio_);
  }
  // Adds up the requested time without sleeping, so callers go on at once.
  void Pause(unsigned milliseconds) override { audio_.servicePausedMs += milliseconds; }

 private:
  SimAudio& audio_;
};

}  // namespace

bool SimAudio::StartRecording() {
  // The default recording device is the codec's microphone.
  if (recording_ || !codec_.plugged()) return false;
  recording_ = true;
  ++opened_;
  codec_.Log("wavein open");
  // Tokens are buffer indices plus one, which leaves 0 free to mean that no buffer was filled.
  queue_ = {1, 2};
  return true;
}

void SimAudio::StopRecording() {
  if (recording_) codec_.Log("wavein close");
  recording_ = false;
  queue_.clear();
}

std::uintptr_t SimAudio::DeliverBuffer() {
  // The queue runs empty when the reader holds all the tokens; no samples are produced until one
  // is requeued.
  if (!recording_ || queue_.empty()) return 0;
  const std::uintptr_t token = queue_.front();
  queue_.pop_front();
  auto& buffer = buffers_[token - 1];
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    switch (signal) {
      case WaveSignal::kSilence: buffer[i] = 128; break;
      case WaveSignal::kSquare: buffer[i] = (i % 2 == 0) ? 0 : 255; break;
      // The level is an offset from the midpoint 128, capped at the top of a byte: 10 gives 138,
      // 200 gives 255.
      case WaveSignal::kLevel: buffer[i] = static_cast<std::uint8_t>(std::min(255, 128 + level)); break;
      case WaveSignal::kSpeech: buffer[i] = speech_.Next(); break;
    }
  }
  return token;
}

// Returns a view of the stored samples, not a copy. Read it before requeueing the token, since a
// later DeliverBuffer overwrites the same storage.
std::span<const std::uint8_t> SimAudio::Buffer(std::uintptr_t token) const {
  if (token < 1 || token > buffers_.size()) return {};
  return buffers_[token - 1];
}

void SimAudio::Requeue(std::uintptr_t token) {
  // A token handed back after the recording stopped is dropped; the next start queues both again.
  if (recording_ && token >= 1 && token <= buffers_.size()) queue_.push_back(token);
}

std::unique_ptr<MicControl> SimAudio::MakeMicControl() { return std::make_unique<SimMicControl>(*this); }
std::unique_ptr<WaveIn> SimAudio::MakeWaveIn() { return std::make_unique<SimWaveIn>(*this); }
std::unique_ptr<ListenSwitch> SimAudio::MakeListenSwitch() { return std::make_unique<SimListenSwitch>(*this); }

}  // namespace aurivo::sim
