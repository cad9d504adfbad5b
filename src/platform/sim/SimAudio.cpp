#include "platform/sim/SimAudio.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace aurivo::sim {

namespace {

class SimCaptureEndpoint final : public CaptureEndpoint {
 public:
  explicit SimCaptureEndpoint(SimAudio& audio) : audio_(audio) {}

  bool VolumeStepInfo(std::uint32_t& step, std::uint32_t& stepCount) override {
    if (!audio_.MicCallAnswered()) return false;
    step = audio_.mic.volumeStep;
    stepCount = audio_.mic.volumeStepCount;
    return true;
  }
  bool SetVolumeScalar(float level) override {
    if (!audio_.MicCallAnswered() || level < 0.0f || level > 1.0f) return false;
    const std::uint32_t top = audio_.mic.volumeStepCount > 0 ? audio_.mic.volumeStepCount - 1 : 0;
    audio_.mic.volumeStep = static_cast<std::uint32_t>(std::lround(level * static_cast<float>(top)));
    audio_.codec().Log("mic volume " + std::to_string(std::lround(level * 100.0f)));
    return true;
  }
  bool GetMute(bool& on) override {
    if (!audio_.MicCallAnswered()) return false;
    on = audio_.mic.muted;
    return true;
  }
  bool SetMute(bool on) override {
    if (!audio_.MicCallAnswered()) return false;
    audio_.mic.muted = on;
    audio_.codec().Log(on ? "mic mute 1" : "mic mute 0");
    return true;
  }
  bool GetAutoGain(bool& on) override {
    if (!audio_.MicCallAnswered() || !audio_.mic.hasAutoGain) return false;
    on = audio_.mic.autoGain;
    return true;
  }
  bool SetAutoGain(bool on) override {
    if (!audio_.MicCallAnswered() || !audio_.mic.hasAutoGain) return false;
    audio_.mic.autoGain = on;
    audio_.codec().Log(on ? "mic boost 1" : "mic boost 0");
    return true;
  }

 private:
  SimAudio& audio_;
};

class SimMicEndpoint final : public MicEndpoint {
 public:
  explicit SimMicEndpoint(SimAudio& audio) : audio_(audio) {}

  std::vector<CaptureDeviceInfo> CaptureDevices() override {
    std::vector<CaptureDeviceInfo> devices{{true, u"", u"Primary Sound Capture Driver"}};
    devices.insert(devices.end(), audio_.otherCaptureDevices.begin(), audio_.otherCaptureDevices.end());
    if (audio_.codec().plugged()) devices.push_back({false, kCapturePath, kCaptureDescription});
    return devices;
  }

  std::unique_ptr<CaptureEndpoint> FindEndpoint(const std::u16string& namePart) override {
    // The endpoint's friendly name is the capture description.
    if (!audio_.MicCallAnswered() || namePart.empty()) return nullptr;
    if (std::u16string(kCaptureDescription).find(namePart) == std::u16string::npos) return nullptr;
    return std::make_unique<SimCaptureEndpoint>(audio_);
  }

  bool MixerRead(const std::u16string& captureName, MixerControl control, std::uint32_t& value, std::uint32_t& minimum,
                 std::uint32_t& maximum) override {
    if (!Matches(captureName)) return false;
    minimum = 0;
    maximum = control == MixerControl::kVolume ? audio_.mic.mixerMaximum : 1;
    switch (control) {
      case MixerControl::kVolume: {
        const std::uint32_t top = audio_.mic.volumeStepCount > 0 ? audio_.mic.volumeStepCount - 1 : 1;
        value = top == 0 ? 0 : audio_.mic.volumeStep * audio_.mic.mixerMaximum / top;
        break;
      }
      case MixerControl::kMute: value = audio_.mic.muted ? 1 : 0; break;
      case MixerControl::kMux: value = audio_.mic.autoGain ? 1 : 0; break;
    }
    return true;
  }

  bool MixerWrite(const std::u16string& captureName, MixerControl control, std::uint32_t value) override {
    if (!Matches(captureName)) return false;
    switch (control) {
      case MixerControl::kVolume: {
        const std::uint32_t top = audio_.mic.volumeStepCount > 0 ? audio_.mic.volumeStepCount - 1 : 0;
        audio_.mic.volumeStep = audio_.mic.mixerMaximum == 0 ? 0 : value * top / audio_.mic.mixerMaximum;
        audio_.codec().Log("mic volume " + std::to_string(audio_.mic.mixerMaximum == 0 ? 0
                                                                                       : (std::uint64_t{value} * 100 +
                                                                                          audio_.mic.mixerMaximum / 2) /
                                                                                             audio_.mic.mixerMaximum));
        break;
      }
      case MixerControl::kMute:
        audio_.mic.muted = value != 0;
        audio_.codec().Log(value != 0 ? "mic mute 1" : "mic mute 0");
        break;
      case MixerControl::kMux:
        audio_.mic.autoGain = value != 0;
        audio_.codec().Log(value != 0 ? "mic boost 1" : "mic boost 0");
        break;
    }
    return true;
  }

 private:
  // The mixer's product name compared with the capture name over the
  // shorter length, without regard to case (ASCII letters).
  bool Matches(const std::u16string& captureName) const {
    if (!audio_.MicCallAnswered() || captureName.empty()) return false;
    const std::u16string product = kCaptureDescription;
    const std::size_t length = std::min(product.size(), captureName.size());
    for (std::size_t i = 0; i < length; ++i) {
      auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
      if (lower(product[i]) != lower(captureName[i])) return false;
    }
    return true;
  }

  SimAudio& audio_;
};

class SimWaveIn final : public WaveIn {
 public:
  explicit SimWaveIn(SimAudio& audio) : audio_(audio) {}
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
    if (stopping_ > 0 && --stopping_ == 0) audio_.serviceRunning = false;
    return audio_.serviceRunning ? ServiceStatus::kRunning : ServiceStatus::kStopped;
  }
  bool RequestStop() override {
    if (audio_.serviceRefusesStop || !audio_.serviceRunning) return false;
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
  queue_ = {1, 2};
  return true;
}

void SimAudio::StopRecording() {
  if (recording_) codec_.Log("wavein close");
  recording_ = false;
  queue_.clear();
}

std::uintptr_t SimAudio::DeliverBuffer() {
  if (!recording_ || queue_.empty()) return 0;
  const std::uintptr_t token = queue_.front();
  queue_.pop_front();
  auto& buffer = buffers_[token - 1];
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    switch (signal) {
      case WaveSignal::kSilence: buffer[i] = 128; break;
      case WaveSignal::kSquare: buffer[i] = (i % 2 == 0) ? 0 : 255; break;
      case WaveSignal::kLevel: buffer[i] = static_cast<std::uint8_t>(std::min(255, 128 + level)); break;
    }
  }
  return token;
}

std::span<const std::uint8_t> SimAudio::Buffer(std::uintptr_t token) const {
  if (token < 1 || token > buffers_.size()) return {};
  return buffers_[token - 1];
}

void SimAudio::Requeue(std::uintptr_t token) {
  if (recording_ && token >= 1 && token <= buffers_.size()) queue_.push_back(token);
}

std::unique_ptr<MicEndpoint> SimAudio::MakeMicEndpoint() { return std::make_unique<SimMicEndpoint>(*this); }
std::unique_ptr<WaveIn> SimAudio::MakeWaveIn() { return std::make_unique<SimWaveIn>(*this); }
std::unique_ptr<ListenSwitch> SimAudio::MakeListenSwitch() { return std::make_unique<SimListenSwitch>(*this); }

}  // namespace aurivo::sim
