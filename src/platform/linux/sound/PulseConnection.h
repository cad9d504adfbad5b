// One connection to the sound server through libpulse (pipewire-pulse or
// PulseAudio) on its own thread (pa_threaded_mainloop), with the few
// queries the microphone, its recording and listening need. Every call
// blocks the caller until the server answered, at most a few seconds;
// while the server is away every call fails at once.
//
// The connection comes back by itself: when the server goes away (a
// restart, a crash) or was not there at the start, a new connection is
// tried after a pause that doubles from kFirstRetryMs to kLastRetryMs, so
// nothing spins while the server is away. Each time the connection is
// ready again the owner's hook runs on a thread of the connection's own,
// where it may use the blocking calls, to put back what the server lost.
#pragma once

#include <pulse/pulseaudio.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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

inline constexpr unsigned kFirstRetryMs = 250;
inline constexpr unsigned kLastRetryMs = 4000;

class Connection {
 public:
  // Connects at once; connected() tells whether it worked (if not, it is
  // tried again later). Never starts a server of its own.
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected();
  // Runs `hook` after each later time the connection became ready; an
  // empty hook ends that, waiting for a running one to return. An owner
  // clears its hook before its own members go.
  void SetReadyHook(std::function<void()> hook);

  std::vector<SourceInfo> Sources();
  std::optional<SourceInfo> Source(const std::string& name);
  std::vector<SinkInfo> Sinks();
  // The name of the server's default source; empty when not known.
  std::string DefaultSourceName();
  std::vector<ModuleInfo> Modules();
  bool SetSourceVolume(const std::string& name, const pa_cvolume& volume);
  bool SetSourceMute(const std::string& name, bool muted);
  // The new module's index, or nullopt.
  std::optional<std::uint32_t> LoadModule(const std::string& name, const std::string& argument);
  bool UnloadModule(std::uint32_t index);

  // For streams: the loop's lock and the context (a new one after each
  // reconnection; read it with the lock held).
  pa_threaded_mainloop* loop() { return loop_; }
  pa_context* context() { return context_; }

 private:
  // With the loop locked: a new context, connecting.
  void StartContext();
  // With the loop locked: the next try after the current pause.
  void ScheduleRetry();
  static void OnContextState(pa_context* context, void* data);
  static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* data);
  void RunHooks();

  // Runs `start` (which begins an operation) with the lock held and waits
  // for the operation to finish.
  template <typename Start>
  bool Wait(Start start);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_time_event* retry_ = nullptr;
  bool retryPending_ = false;
  unsigned retryMs_ = kFirstRetryMs;

  // The hook's thread: woken by each ready connection.
  std::mutex hookLock_;  // held while the hook runs
  std::mutex wakeLock_;
  std::condition_variable wake_;
  std::uint64_t readyCount_ = 0;  // guarded by wakeLock_
  bool ending_ = false;           // guarded by wakeLock_
  std::function<void()> hook_;    // guarded by hookLock_
  std::thread hookThread_;
};

}  // namespace aurivo::pulse
