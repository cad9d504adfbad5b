// One connection to the sound server through libpulse (pipewire-pulse or
// PulseAudio) on its own thread (pa_threaded_mainloop), with the few
// queries the microphone, its recording and listening need. Every call
// blocks the caller until the server answered, at most a few seconds.
#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace aurivo::pulse {

struct SourceInfo {
  std::uint32_t index = 0;
  std::string name;
  std::string description;
  bool monitor = false;
  std::optional<std::uint16_t> vendor;  // USB IDs, when the source has them
  std::optional<std::uint16_t> product;
  std::optional<int> alsaCard;
  pa_cvolume volume{};
  bool muted = false;
};

struct SinkInfo {
  std::string name;
  std::optional<std::uint16_t> vendor;
  std::optional<std::uint16_t> product;
};

struct ModuleInfo {
  std::uint32_t index = 0;
  std::string name;
  std::string argument;
};

// A USB ID as PipeWire ("0x0a1b") or PulseAudio ("0a1b") writes it.
std::optional<std::uint16_t> ParseUsbId(const char* text);

class Connection {
 public:
  // Connects at once; connected() tells whether it worked. Never starts a
  // server of its own.
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected();

  std::vector<SourceInfo> Sources();
  std::optional<SourceInfo> Source(const std::string& name);
  std::vector<SinkInfo> Sinks();
  std::vector<ModuleInfo> Modules();
  bool SetSourceVolume(const std::string& name, const pa_cvolume& volume);
  bool SetSourceMute(const std::string& name, bool muted);
  // The new module's index, or nullopt.
  std::optional<std::uint32_t> LoadModule(const std::string& name, const std::string& argument);
  bool UnloadModule(std::uint32_t index);

  // For streams: the loop's lock and the context.
  pa_threaded_mainloop* loop() { return loop_; }
  pa_context* context() { return context_; }

 private:
  // Runs `start` (which begins an operation) with the lock held and waits
  // for the operation to finish.
  template <typename Start>
  bool Wait(Start start);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace aurivo::pulse
