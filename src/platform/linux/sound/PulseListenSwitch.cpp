/*
 * Switches listening by loading and unloading tagged loopback modules on the sound server.
 * WriteListenProperties puts a wish into pending_, and starting the service from OpenAudioService
 * runs ApplyPending, which compares each wish with the modules loaded now and notes it in wanted_.
 * After a reconnection the ready hook works through wanted_ on the connection's own thread, and
 * applyLock_ keeps the two from loading at the same time. Modules are found by the tag in their
 * argument each time, so no index is stored.
 */
#include "platform/linux/sound/PulseListenSwitch.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace aurivo {

namespace {

constexpr char kTag[] = "aurivo.listen=";

std::u16string WidenAscii(const std::string& text) { return {text.begin(), text.end()}; }

// Source names are ASCII in practice; anything else is not ours to match.
bool NarrowAscii(const std::u16string& text, std::string& out) {
  out.clear();
  for (char16_t c : text) {
    // On failure `out` still holds the characters before the refused one, so callers must not use
    // it.
    if (c == 0 || c > 0x7E) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

// Module arguments take a name as one word: keep it so.
bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    // A name such as "a sink=b" would otherwise add an argument of its own to the module's line.
    if (c <= ' ' || c == '"' || c == '\'' || c == '\\' || c == '=') return false;
  }
  return true;
}

// The tagged loopback modules of `source` (all of them when empty).
std::vector<std::uint32_t> TaggedLoopbacks(pulse::Connection& connection, const std::string& source) {
  std::vector<std::uint32_t> found;
  const std::string tag = std::string(kTag) + source;
  for (const pulse::ModuleInfo& module : connection.Modules()) {
    if (module.name != "module-loopback") continue;
    // Load writes the tag twice with the same source, so looking at the first occurrence is
    // enough.
    const std::size_t at = module.argument.find(tag);
    if (at == std::string::npos) continue;
    const std::size_t end = at + tag.size();
    if (!source.empty() && end < module.argument.size() && module.argument[end] != ' ' && module.argument[end] != '"' &&
        module.argument[end] != '\'') {
      continue;  // another source whose name starts with this one
    }
    found.push_back(module.index);
  }
  return found;
}

// Restarting the "audio service" applies the pending changes; the status
// is answered at once.
class PendingChanges final : public AudioService {
 public:
  explicit PendingChanges(PulseListenSwitch& owner) : owner_(owner) {}
  ServiceStatus Query() override { return stopped_ ? ServiceStatus::kStopped : ServiceStatus::kRunning; }
  bool RequestStop() override {
    // Nothing is stopped on the server; the flag only makes Query answer as the caller expects
    // between stop and start.
    stopped_ = true;
    return true;
  }
  bool Start() override {
    stopped_ = false;
    return owner_.ApplyPending();
  }

 private:
  PulseListenSwitch& owner_;
  bool stopped_ = false;
};

}  // namespace

PulseListenSwitch::PulseListenSwitch() {
  // The server came back without its modules: listening that was on is
  // switched on again.
  connection_.SetReadyHook([this] {
    std::lock_guard<std::mutex> guard(applyLock_);
    for (const auto& [name, listen] : wanted_) {
      // A lost connection does not prove that the server lost its modules, so a loopback that is
      // still there is not loaded twice.
      if (listen && TaggedLoopbacks(connection_, name).empty()) Load(name);
    }
  });
}

// Members are destroyed in reverse order, so connection_, declared first, goes last. Its thread
// could still run the hook after wanted_ and applyLock_ are gone.
PulseListenSwitch::~PulseListenSwitch() { connection_.SetReadyHook({}); }

std::vector<std::u16string> PulseListenSwitch::CaptureEndpointKeys() {
  std::vector<std::u16string> keys;
  for (const pulse::SourceInfo& source : connection_.Sources()) {
    if (!source.monitor && PlainName(source.name)) keys.push_back(WidenAscii(source.name));
  }
  return keys;
}

bool PulseListenSwitch::ReadHardwareIdentity(const std::u16string& endpointKey, std::u16string& identity) {
  std::string name;
  if (!NarrowAscii(endpointKey, name)) return false;
  const auto source = connection_.Source(name);
  if (!source || !source->vendor || !source->product) return false;
  char ids[40];
  std::snprintf(ids, sizeof ids, "USB\\VID_%04x&PID_%04x\\", static_cast<unsigned>(*source->vendor),
                static_cast<unsigned>(*source->product));
  const std::string text = ids + name;
  // The identity is read into 260 bytes of wide text, terminator included.
  if ((text.size() + 1) * 2 > 260) return false;
  identity = WidenAscii(text);
  return true;
}

bool PulseListenSwitch::WriteListenProperties(const std::u16string& endpointKey,
                                              const std::array<std::uint8_t, 16>& value) {
  std::string name;
  if (!NarrowAscii(endpointKey, name) || !PlainName(name) || !connection_.Source(name)) return false;
  // Either byte being non-zero means on; the other bytes are not looked at. A later write for the
  // same source replaces the earlier wish.
  pending_[name] = value[8] != 0 || value[9] != 0;
  return true;
}

std::unique_ptr<AudioService> PulseListenSwitch::OpenAudioService() {
  if (!connection_.connected()) return nullptr;
  return std::make_unique<PendingChanges>(*this);
}

void PulseListenSwitch::Pause(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool PulseListenSwitch::Listening(const std::string& source) { return !TaggedLoopbacks(connection_, source).empty(); }

bool PulseListenSwitch::ApplyPending() {
  std::lock_guard<std::mutex> guard(applyLock_);
  bool applied = true;
  for (const auto& [name, listen] : pending_) {
    // Noted before the loading is tried, so a loopback that fails now is tried again after the
    // next reconnection.
    wanted_[name] = listen;
    const std::vector<std::uint32_t> loaded = TaggedLoopbacks(connection_, name);
    if (!listen) {
      // The call stands before `&& applied` so that every module is still unloaded after one has
      // failed.
      for (std::uint32_t index : loaded) applied = connection_.UnloadModule(index) && applied;
      continue;
    }
    if (loaded.empty()) applied = Load(name) && applied;
  }
  // Cleared even after a failure: another start does not repeat these changes unless they are
  // written again.
  pending_.clear();
  return applied;
}

bool PulseListenSwitch::Load(const std::string& name) {
  // The sink of the same USB device; without one, the default output.
  const auto source = connection_.Source(name);
  if (!source) return false;
  std::string sink;
  for (const pulse::SinkInfo& candidate : connection_.Sinks()) {
    // Without the vendor test, a source and a sink that both lack IDs would compare equal and be
    // paired.
    if (source->vendor && candidate.vendor == source->vendor && candidate.product == source->product &&
        PlainName(candidate.name)) {
      sink = candidate.name;
      break;
    }
  }
  std::string argument = "source=" + name + " source_dont_move=true latency_msec=60";
  argument += " sink_input_properties=" + std::string(kTag) + name;
  argument += " source_output_properties=" + std::string(kTag) + name;
  // Only a matching sink is pinned; otherwise the server picks the output and may move the stream
  // later.
  if (!sink.empty()) argument += " sink=" + sink + " sink_dont_move=true";
  return connection_.LoadModule("module-loopback", argument).has_value();
}

}  // namespace aurivo
