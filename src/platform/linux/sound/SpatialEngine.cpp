/*
 * Keeps a PipeWire filter-chain graph loaded in front of the codec's sink, and makes its virtual
 * sink the default while a speaker layout or a room is on. Calls from the user store what is
 * wanted and run Reconcile at once under the loop lock. Server callbacks record what they saw and
 * signal an event, which runs Reconcile later on the loop thread. A lost connection is marked
 * broken, dropped from that same event and retried by a timer, while the user's wishes stay and
 * shape the next graph.
 */
#include "platform/linux/sound/SpatialEngine.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/impl.h>
#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/linux/sound/DefaultSinkClaim.h"
#include "platform/linux/sound/PulseConnection.h"

namespace aurivo {

namespace {

// PipeWire's method macros cast in C style; these wrappers keep that here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
namespace pwcall {
void CoreAddListener(pw_core* core, spa_hook* hook, const pw_core_events* events, void* data) {
  pw_core_add_listener(core, hook, events, data);
}
pw_registry* CoreGetRegistry(pw_core* core) { return pw_core_get_registry(core, PW_VERSION_REGISTRY, 0); }
// Returns the sequence number that the server's done event carries back; OnCoreDone compares it.
int CoreSync(pw_core* core) { return pw_core_sync(core, PW_ID_CORE, 0); }
void RegistryAddListener(pw_registry* registry, spa_hook* hook, const pw_registry_events* events, void* data) {
  pw_registry_add_listener(registry, hook, events, data);
}
// The caller owns the returned proxy and has to destroy it.
pw_proxy* RegistryBind(pw_registry* registry, std::uint32_t id, const char* type, std::uint32_t version) {
  return static_cast<pw_proxy*>(pw_registry_bind(registry, id, type, version, 0));
}
void MetadataAddListener(pw_proxy* metadata, spa_hook* hook, const pw_metadata_events* events, void* data) {
  pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(metadata), hook, events, data);
}
// The subject is the core's ID, where server-wide settings live. A null type and value remove the
// key.
void MetadataSet(pw_proxy* metadata, const char* key, const char* type, const char* value) {
  pw_metadata_set_property(reinterpret_cast<pw_metadata*>(metadata), PW_ID_CORE, key, type, value);
}
void NodeAddListener(pw_proxy* node, spa_hook* hook, const pw_node_events* events, void* data) {
  pw_node_add_listener(reinterpret_cast<pw_node*>(node), hook, events, data);
}
void DeviceAddListener(pw_proxy* device, spa_hook* hook, const pw_device_events* events, void* data) {
  pw_device_add_listener(reinterpret_cast<pw_device*>(device), hook, events, data);
}
void NodeSetProps(pw_proxy* node, const spa_pod* pod) {
  pw_node_set_param(reinterpret_cast<pw_node*>(node), SPA_PARAM_Props, 0, pod);
}
spa_source* LoopAddTimer(pw_loop* loop, spa_source_timer_func_t func, void* data) {
  return pw_loop_add_timer(loop, func, data);
}
// The time is relative and without an interval, so the timer fires once: 2500 ms becomes 2 s and
// 500000000 ns.
void LoopArmTimer(pw_loop* loop, spa_source* timer, unsigned milliseconds) {
  timespec value{};
  value.tv_sec = static_cast<time_t>(milliseconds / 1000);
  value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  pw_loop_update_timer(loop, timer, &value, nullptr, false);
}
void LoopDestroySource(pw_loop* loop, spa_source* source) { pw_loop_destroy_source(loop, source); }
}  // namespace pwcall
#pragma GCC diagnostic pop

// What is known of a node so far. IDs missing from the announcement are filled in by UpdateIds
// when the bound node reports its properties.
struct NodeInfo {
  std::string name;
  std::string mediaClass;
  std::optional<std::uint16_t> vendor;
  std::optional<std::uint16_t> product;
  // The global ID of the sound card the node belongs to, a key into devices_.
  std::optional<std::uint32_t> deviceId;
};

struct DeviceIds {
  std::optional<std::uint16_t> vendor;
  std::optional<std::uint16_t> product;
};

}  // namespace

class SpatialEngine::Impl {
 public:
  explicit Impl(SpatialEngineSettings settings);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // The engine's calls, from its user's thread; each locks the loop.
  bool Attach(std::uint16_t vendor, std::uint16_t product);
  bool Connected();
  bool GraphLoaded();
  bool SetRoomEffect(std::uint32_t effect);
  bool SetSpeakerLayout(const SpeakerLayout& layout);
  std::uint64_t ConnectionAttempts();

 private:
  // A sink or sound card bound for its full properties: the registry's
  // announcement carries only a few of them, not the USB identity.
  struct Watched {
    // PipeWire links the listener into its own list and gets this object's address as callback
    // data, so the object must stay where it is; the map therefore holds it by pointer.
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
    Impl* engine = nullptr;
    std::uint32_t id = 0;
    ~Watched() {
      if (proxy != nullptr) pw_proxy_destroy(proxy);
    }
  };

  // All below run on the loop thread or with the loop locked.
  // A connection to the server, its registry and the first requests;
  // false when the server is not there.
  bool ConnectCore();
  // Everything that belonged to the connection goes; what the user asked
  // for (device, layout, room, the user's output) stays.
  void DropCore();
  // The next connection try, after a pause that doubles up to a limit.
  void ScheduleRetry();
  static void OnRetryTimer(void* data, std::uint64_t expirations);
  void Reconcile();
  std::string CodecSinkName() const;
  bool VirtualSinkPresent() const;
  void ApplyLayout();
  void TakeDefault();
  void GiveBackDefault();
  void WriteConfiguredSink(const DefaultSinkClaim::Write& write);
  void Roundtrip();

  static void OnGlobal(void* data, std::uint32_t id, std::uint32_t permissions, const char* type, std::uint32_t version,
                       const spa_dict* props);
  static void OnGlobalRemove(void* data, std::uint32_t id);
  static void OnCoreError(void* data, std::uint32_t id, int seq, int res, const char* message);
  static void OnCoreDone(void* data, std::uint32_t id, int seq);
  static int OnMetadataProperty(void* data, std::uint32_t subject, const char* key, const char* type,
                                const char* value);
  static void OnReconcileEvent(void* data, std::uint64_t count);
  static void OnNodeInfo(void* data, const pw_node_info* info);
  static void OnDeviceInfo(void* data, const pw_device_info* info);
  void Watch(std::uint32_t id, const char* type, std::uint32_t version);
  void UpdateIds(std::uint32_t id, const spa_dict* props);
  void SignalReconcile();
  void UnloadGraph();
  void DestroyLoop();
  static void OnModuleDestroy(void* data);

  SpatialEngineSettings settings_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_registry* registry_ = nullptr;
  spa_source* reconcileEvent_ = nullptr;
  spa_source* retryTimer_ = nullptr;
  // The pause before the next try. It goes back to the first value when the server answers, not
  // when a connection merely opens.
  unsigned retryMs_ = kFirstReconnectMs;
  std::uint64_t attempts_ = 0;
  int connectSeq_ = -1;
  spa_hook coreListener_{};
  spa_hook registryListener_{};
  // Set when the connection fails. core_ still exists then but must not be given new work until
  // DropCore has run.
  bool broken_ = false;
  bool closing_ = false;
  // The sync that Roundtrip waits for; synced_ tells that its answer came.
  int pendingSeq_ = -1;
  bool synced_ = false;

  // These three maps are keyed by the server's global IDs, which mean nothing after the connection
  // ends.
  std::map<std::uint32_t, NodeInfo> nodes_;
  std::map<std::uint32_t, DeviceIds> devices_;
  std::map<std::uint32_t, std::unique_ptr<Watched>> watched_;
  pw_proxy* metadata_ = nullptr;
  std::uint32_t metadataId_ = SPA_ID_INVALID;
  spa_hook metadataListener_{};
  DefaultSinkClaim claim_{kVirtualSinkName};

  pw_impl_module* module_ = nullptr;
  // The sink name the loaded graph was built for; a different name in Reconcile means a reload.
  std::string moduleCodec_;
  std::string moduleKey_;
  std::string failedKey_;  // a graph that did not load or ended itself, not tried again
  spa_hook moduleListener_{};
  // The graph's own sink as bound through the registry. It appears some time after the module
  // loads, and layout changes and the default have to wait for it.
  pw_proxy* virtualNode_ = nullptr;
  std::uint32_t virtualNodeId_ = SPA_ID_INVALID;

  bool haveDevice_ = false;
  std::uint16_t vendor_ = 0;
  std::uint16_t product_ = 0;
  std::uint32_t effect_ = 0;
  SpeakerLayout layout_;
  bool layoutDirty_ = false;  // the layout or the room not yet sent to the running graph
};

namespace {

// Holds just the version. ConnectCore copies it and adds the callbacks, which are private to Impl
// and out of reach here.
const pw_registry_events kRegistryEvents = [] {
  pw_registry_events events{};
  events.version = PW_VERSION_REGISTRY_EVENTS;
  return events;
}();

}  // namespace

SpatialEngine::Impl::Impl(SpatialEngineSettings settings) : settings_(std::move(settings)) {
  // filter-chain takes a plugin name without a slash as one to search for.
  std::error_code error;
  if (!settings_.pluginPath.empty()) settings_.pluginPath = std::filesystem::absolute(settings_.pluginPath, error);
  pw_init(nullptr, nullptr);
  loop_ = pw_thread_loop_new("aurivo-spatial", nullptr);
  // With loop_ null, the public calls answer false or 0 without touching anything else.
  if (loop_ == nullptr) return;
  pw_loop* loop = pw_thread_loop_get_loop(loop_);
  context_ = pw_context_new(loop, nullptr, 0);
  reconcileEvent_ = pw_loop_add_event(loop, &Impl::OnReconcileEvent, this);
  retryTimer_ = pwcall::LoopAddTimer(loop, &Impl::OnRetryTimer, this);
  // The thread starts last, so the context, event and timer can be made without the lock.
  if (context_ == nullptr || reconcileEvent_ == nullptr || retryTimer_ == nullptr || pw_thread_loop_start(loop_) != 0) {
    DestroyLoop();
    return;
  }
  pw_thread_loop_lock(loop_);
  // The first burst of globals (sinks, devices, metadata), then the full
  // properties of the sinks and devices bound from it, before any request.
  if (ConnectCore()) {
    // The first round trip lets OnGlobal bind the sinks and cards, the second brings the
    // properties those bindings asked for.
    Roundtrip();
    Roundtrip();
  } else {
    ScheduleRetry();
  }
  pw_thread_loop_unlock(loop_);
}

SpatialEngine::Impl::~Impl() {
  if (loop_ != nullptr) {
    pw_thread_loop_lock(loop_);
    closing_ = true;  // nothing is loaded or connected again from here on
    // On a broken connection the server can take neither the default nor an answer, so this part
    // is skipped.
    if (core_ != nullptr && !broken_) {
      GiveBackDefault();
      UnloadGraph();
      // Let the server take the metadata change before the connection goes.
      Roundtrip();
    }
    // Stopping joins the loop thread, which may need the lock to finish, so the lock must be
    // released first.
    pw_thread_loop_unlock(loop_);
    pw_thread_loop_stop(loop_);
    // With the thread stopped, no callback can run while the proxies go. A graph unloaded above is
    // simply skipped here.
    DropCore();
    DestroyLoop();
  }
  // Pairs with pw_init, which ran even when no loop could be made.
  pw_deinit();
}

// Also clears up a constructor that got only part of the way, hence the null checks. The sources
// and the context live on the loop, so the loop goes last. loop_ must not be null and its thread
// must not be running.
void SpatialEngine::Impl::DestroyLoop() {
  pw_loop* loop = pw_thread_loop_get_loop(loop_);
  if (retryTimer_ != nullptr) pwcall::LoopDestroySource(loop, retryTimer_);
  if (reconcileEvent_ != nullptr) pwcall::LoopDestroySource(loop, reconcileEvent_);
  if (context_ != nullptr) pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_);
  retryTimer_ = nullptr;
  reconcileEvent_ = nullptr;
  context_ = nullptr;
  loop_ = nullptr;
}

bool SpatialEngine::Impl::ConnectCore() {
  // Failed tries count too.
  ++attempts_;
  core_ = pw_context_connect(context_, nullptr, 0);
  if (core_ == nullptr) return false;
  // PipeWire keeps a pointer to the event table and does not copy it, so the table has to outlive
  // the connection; static storage gives that. The other tables are static for the same reason.
  static const pw_core_events kCoreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = &Impl::OnCoreDone;
    events.error = &Impl::OnCoreError;
    return events;
  }();
  static const pw_registry_events kEvents = [] {
    pw_registry_events events = kRegistryEvents;
    events.global = &Impl::OnGlobal;
    events.global_remove = &Impl::OnGlobalRemove;
    return events;
  }();
  // Cleared before the listener is added, so that an error on the new connection is not wiped out.
  broken_ = false;
  pwcall::CoreAddListener(core_, &coreListener_, &kCoreEvents, this);
  registry_ = pwcall::CoreGetRegistry(core_);
  if (registry_ != nullptr) pwcall::RegistryAddListener(registry_, &registryListener_, &kEvents, this);
  // Its answer shows the server really took the connection.
  connectSeq_ = pwcall::CoreSync(core_);
  return true;
}

// Takes things down from the inside out: the graph and the proxies belong to the connection, so
// they go before it. Fields are reset afterwards, which makes a second call harmless. Must not run
// inside a callback of the objects it destroys.
void SpatialEngine::Impl::DropCore() {
  UnloadGraph();
  if (metadata_ != nullptr) {
    // The hook is a member used again for the next connection, so it is unlinked before its proxy
    // is destroyed.
    spa_hook_remove(&metadataListener_);
    pw_proxy_destroy(metadata_);
  }
  watched_.clear();
  if (registry_ != nullptr) {
    spa_hook_remove(&registryListener_);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
  }
  if (core_ != nullptr) {
    spa_hook_remove(&coreListener_);
    pw_core_disconnect(core_);
  }
  metadata_ = nullptr;
  registry_ = nullptr;
  core_ = nullptr;
  nodes_.clear();
  devices_.clear();
  metadataId_ = SPA_ID_INVALID;
  claim_.Forget();
  moduleCodec_.clear();
  // A new connection gets a fresh try at a graph that failed on the old one.
  failedKey_.clear();
  // Whatever the layout was sent to is gone; the next graph is loaded
  // with the current layout.
  layoutDirty_ = false;
}

// Arms the timer with the current pause and then doubles it: a first pause of p gives p, 2p, 4p
// and so on until kLastReconnectMs caps it.
void SpatialEngine::Impl::ScheduleRetry() {
  if (closing_ || retryTimer_ == nullptr) return;
  pwcall::LoopArmTimer(pw_thread_loop_get_loop(loop_), retryTimer_, retryMs_);
  retryMs_ = std::min(retryMs_ * 2, kLastReconnectMs);
}

// Runs on the loop thread, so it cannot wait for answers as the constructor does. The new globals
// arrive by callback and signal Reconcile themselves.
void SpatialEngine::Impl::OnRetryTimer(void* data, std::uint64_t) {
  auto& self = *static_cast<Impl*>(data);
  if (self.core_ != nullptr || self.closing_) return;
  if (!self.ConnectCore()) self.ScheduleRetry();
}

void SpatialEngine::Impl::Roundtrip() {
  // Waits (lock held, released while waiting) until the server answered
  // everything sent so far, at most two seconds.
  synced_ = false;
  // The lock is held here, so the answer cannot be handled before its number is stored.
  pendingSeq_ = pwcall::CoreSync(core_);
  // Two waits of one second; an answer or a broken connection ends them early. Called from the
  // loop thread this would wait for itself and time out.
  for (int attempt = 0; attempt < 2 && !synced_ && !broken_; ++attempt) pw_thread_loop_timed_wait(loop_, 1);
}

bool SpatialEngine::Impl::Attach(std::uint16_t vendor, std::uint16_t product) {
  if (loop_ == nullptr) return false;
  pw_thread_loop_lock(loop_);
  // Attaching the same device again changes nothing. The result is true even while the codec or
  // the server is away, since the wish is kept and met when they appear.
  if (!haveDevice_ || vendor != vendor_ || product != product_) {
    haveDevice_ = true;
    vendor_ = vendor;
    product_ = product;
    Reconcile();
  }
  pw_thread_loop_unlock(loop_);
  return true;
}

bool SpatialEngine::Impl::Connected() {
  if (loop_ == nullptr) return false;
  pw_thread_loop_lock(loop_);
  // True as soon as the connection opens, which can be before the server has answered.
  const bool connected = core_ != nullptr && !broken_;
  pw_thread_loop_unlock(loop_);
  return connected;
}

bool SpatialEngine::Impl::GraphLoaded() {
  if (loop_ == nullptr) return false;
  pw_thread_loop_lock(loop_);
  // Tells that the module is loaded; its virtual sink may not have been announced yet.
  const bool loaded = module_ != nullptr;
  pw_thread_loop_unlock(loop_);
  return loaded;
}

std::uint64_t SpatialEngine::Impl::ConnectionAttempts() {
  if (loop_ == nullptr) return 0;
  pw_thread_loop_lock(loop_);
  const std::uint64_t attempts = attempts_;
  pw_thread_loop_unlock(loop_);
  return attempts;
}

bool SpatialEngine::Impl::SetRoomEffect(std::uint32_t effect) {
  // Effect 0 is accepted and turns the room off; the highest room is kRoomCount.
  if (loop_ == nullptr || effect > kRoomCount) return false;
  pw_thread_loop_lock(loop_);
  effect_ = effect;
  // A live control of the running graph: the room plugin crossfades.
  layoutDirty_ = true;
  Reconcile();
  pw_thread_loop_unlock(loop_);
  return true;
}

bool SpatialEngine::Impl::SetSpeakerLayout(const SpeakerLayout& layout) {
  if (loop_ == nullptr) return false;
  pw_thread_loop_lock(loop_);
  // Stored even without a server or a graph; the next graph is loaded with it.
  layout_ = layout;
  layoutDirty_ = true;
  Reconcile();
  pw_thread_loop_unlock(loop_);
  return true;
}

// Finds the sink to build on by matching the attached device's USB IDs. Returns an empty name when
// no device is attached or no sink matches, and the first match by global ID when several do.
std::string SpatialEngine::Impl::CodecSinkName() const {
  if (!haveDevice_) return {};
  for (const auto& [id, node] : nodes_) {
    // The graph's own sinks are left out, or the graph could be pointed at itself.
    if (node.mediaClass != "Audio/Sink" || node.name.empty() || node.name.starts_with(kVirtualSinkName)) continue;
    std::optional<std::uint16_t> vendor = node.vendor;
    std::optional<std::uint16_t> product = node.product;
    if ((!vendor || !product) && node.deviceId) {
      // Sound cards carry their USB identity on the device, not the node.
      const auto device = devices_.find(*node.deviceId);
      if (device != devices_.end()) {
        // The node's own value wins, and a missing one is taken from the card, vendor and product
        // separately.
        vendor = vendor ? vendor : device->second.vendor;
        product = product ? product : device->second.product;
      }
    }
    // An empty optional does not equal a number, so a sink whose IDs are still unknown is passed
    // over. UpdateIds signals a new look when they arrive.
    if (vendor == vendor_ && product == product_) return node.name;
  }
  return {};
}

bool SpatialEngine::Impl::VirtualSinkPresent() const { return virtualNode_ != nullptr; }

// Compares what is wanted with what is there and takes the steps that are missing. It may run any
// number of times; steps whose condition is not yet met are left for a later event. Needs the loop
// lock or the loop thread.
void SpatialEngine::Impl::Reconcile() {
  if (core_ == nullptr || broken_ || closing_) return;
  const std::string codec = CodecSinkName();
  // The graph follows the codec's sink; the layout and the room are live.
  if (module_ != nullptr && codec != moduleCodec_) {
    // The default is given back only when the codec is gone. When its sink just changed name, the
    // graph is reloaded below and the claim is kept.
    if (codec.empty()) GiveBackDefault();
    UnloadGraph();
  }
  if (codec.empty()) failedKey_.clear();  // a codec plugged in again gets a fresh try
  if (module_ == nullptr && !codec.empty()) {
    const std::string& key = codec;  // one graph per codec sink, whatever the room
    // Without this test, a graph that fails to load would be tried again at each event from the
    // server.
    if (key != failedKey_) {
      const std::string arguments = FilterChainArguments(settings_.pluginPath, layout_, effect_, codec);
      module_ = pw_context_load_module(context_, "libpipewire-module-filter-chain", arguments.c_str(), nullptr);
      if (module_ != nullptr) {
        static const pw_impl_module_events kModuleEvents = [] {
          pw_impl_module_events events{};
          events.version = PW_VERSION_IMPL_MODULE_EVENTS;
          events.destroy = &Impl::OnModuleDestroy;
          return events;
        }();
        pw_impl_module_add_listener(module_, &moduleListener_, &kModuleEvents, this);
        moduleKey_ = key;
        moduleCodec_ = codec;
        failedKey_.clear();
        // Were it left set, the same values would be worked out again; binding the virtual sink
        // sets it once more for changes made in the meantime.
        layoutDirty_ = false;  // the arguments carry the layout and the room
      } else {
        failedKey_ = key;
      }
    }
  }
  if (module_ == nullptr && codec.empty()) GiveBackDefault();
  ApplyLayout();
  const bool processing = layout_.on || effect_ != 0;
  if (processing) {
    // Does nothing until the virtual sink is bound, so the default is not pointed at a sink that
    // does not exist. OnGlobal signals another run when it is.
    TakeDefault();
  } else {
    GiveBackDefault();
  }
}

void SpatialEngine::Impl::UnloadGraph() {
  // The node's proxy goes even when no module is loaded, so no stale virtual sink remains.
  if (virtualNode_ != nullptr) pw_proxy_destroy(virtualNode_);
  virtualNode_ = nullptr;
  virtualNodeId_ = SPA_ID_INVALID;
  if (module_ == nullptr) return;
  // Unlinked first, so OnModuleDestroy does not take this unload for a graph that ended itself and
  // block its key.
  spa_hook_remove(&moduleListener_);
  pw_impl_module_destroy(module_);
  module_ = nullptr;
}

void SpatialEngine::Impl::OnModuleDestroy(void* data) {
  // filter-chain ends itself when its output loses the codec's sink (or a
  // stream fails); that graph is not loaded again until the codec returns.
  auto& self = *static_cast<Impl*>(data);
  spa_hook_remove(&self.moduleListener_);
  self.module_ = nullptr;
  // If the codec is pulled out, its name is blocked here. Reconcile clears the block when it finds
  // no codec sink, so plugging it in again loads a new graph.
  self.failedKey_ = self.moduleKey_;
  if (self.virtualNode_ != nullptr) pw_proxy_destroy(self.virtualNode_);
  self.virtualNode_ = nullptr;
  self.virtualNodeId_ = SPA_ID_INVALID;
  // The module is still being destroyed at this point, so the follow-up is left to the event.
  self.SignalReconcile();
}

// Sends the layout and room to the running graph as one Props object whose params entry is a
// struct of alternating control names and float values. While the virtual sink is not bound, the
// flag stays set and a later Reconcile sends them.
void SpatialEngine::Impl::ApplyLayout() {
  if (!layoutDirty_ || virtualNode_ == nullptr) return;
  std::array<std::uint8_t, 2048> buffer{};
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  spa_pod_frame object{};
  spa_pod_frame list{};
  spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
  spa_pod_builder_prop(&builder, SPA_PROP_params, 0);
  spa_pod_builder_push_struct(&builder, &list);
  // The order matters: a name must come directly before its value.
  for (const auto& [name, value] : GraphControls(layout_, effect_)) {
    spa_pod_builder_string(&builder, name.c_str());
    spa_pod_builder_float(&builder, value);
  }
  spa_pod_builder_pop(&builder, &list);
  auto* pod = static_cast<spa_pod*>(spa_pod_builder_pop(&builder, &object));
  // Null means the controls did not fit into the buffer. Nothing is sent and the flag stays set.
  if (pod == nullptr) return;
  // The pod lies in the local buffer, so it has to be sent before this function returns.
  pwcall::NodeSetProps(virtualNode_, pod);
  layoutDirty_ = false;
}

void SpatialEngine::Impl::TakeDefault() {
  if (metadata_ == nullptr || !VirtualSinkPresent()) return;
  // The claim decides whether a write is needed at all; an empty result leaves the server's
  // setting alone.
  if (const auto write = claim_.Take(CodecSinkName())) WriteConfiguredSink(*write);
}

void SpatialEngine::Impl::GiveBackDefault() {
  // The claim is told even without a metadata object; its write is then dropped.
  const auto write = claim_.GiveBack();
  if (write && metadata_ != nullptr) WriteConfiguredSink(*write);
}

void SpatialEngine::Impl::WriteConfiguredSink(const DefaultSinkClaim::Write& write) {
  // No value means that the key is to be removed, not set to an empty text.
  if (write.value) {
    pwcall::MetadataSet(metadata_, kConfiguredSinkKey, "Spa:String:JSON", write.value->c_str());
  } else {
    pwcall::MetadataSet(metadata_, kConfiguredSinkKey, nullptr, nullptr);
  }
}

void SpatialEngine::Impl::OnGlobal(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                                   const spa_dict* props) {
  auto& self = *static_cast<Impl*>(data);
  if (props == nullptr || type == nullptr) return;
  const std::string_view kind(type);
  if (kind == PW_TYPE_INTERFACE_Node) {
    NodeInfo node;
    const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
    const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
    node.name = name != nullptr ? name : "";
    node.mediaClass = mediaClass != nullptr ? mediaClass : "";
    node.vendor = pulse::ParseUsbId(spa_dict_lookup(props, "device.vendor.id"));
    node.product = pulse::ParseUsbId(spa_dict_lookup(props, "device.product.id"));
    if (const char* device = spa_dict_lookup(props, PW_KEY_DEVICE_ID); device != nullptr) {
      node.deviceId = static_cast<std::uint32_t>(std::strtoul(device, nullptr, 10));
    }
    // The name counts only while a graph is loaded here and its sink is not yet bound, so a sink
    // of that name met without a graph is not taken for it.
    if (node.name == kVirtualSinkName && self.module_ != nullptr && self.virtualNode_ == nullptr) {
      self.virtualNode_ = pwcall::RegistryBind(self.registry_, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE);
      self.virtualNodeId_ = id;
      self.layoutDirty_ = true;  // anything sent before the node was bound
    }
    // Worked out before the move below empties the node's strings.
    const bool sink = node.mediaClass == "Audio/Sink" && !node.name.starts_with(kVirtualSinkName);
    // Stored before the node is bound, because UpdateIds looks up its entry when the properties
    // arrive.
    self.nodes_[id] = std::move(node);
    if (sink) self.Watch(id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE);
  } else if (kind == PW_TYPE_INTERFACE_Device) {
    self.devices_[id] = {pulse::ParseUsbId(spa_dict_lookup(props, "device.vendor.id")),
                         pulse::ParseUsbId(spa_dict_lookup(props, "device.product.id"))};
    self.Watch(id, PW_TYPE_INTERFACE_Device, PW_VERSION_DEVICE);
  } else if (kind == PW_TYPE_INTERFACE_Metadata) {
    const char* name = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
    // The server can have several metadata objects; the default sink is kept in the one named
    // "default", and the first one seen is used.
    if (name == nullptr || std::string_view(name) != "default" || self.metadata_ != nullptr) return;
    self.metadata_ = pwcall::RegistryBind(self.registry_, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA);
    self.metadataId_ = id;
    static const pw_metadata_events kMetadataEvents = [] {
      pw_metadata_events events{};
      events.version = PW_VERSION_METADATA_EVENTS;
      events.property = &Impl::OnMetadataProperty;
      return events;
    }();
    if (self.metadata_ != nullptr) {
      // The server reports the present properties to a new listener, so the claim learns the
      // current setting without asking.
      pwcall::MetadataAddListener(self.metadata_, &self.metadataListener_, &kMetadataEvents, &self);
    }
  } else {
    // Other kinds of object change nothing here and cause no Reconcile.
    return;
  }
  self.SignalReconcile();
}

void SpatialEngine::Impl::OnGlobalRemove(void* data, std::uint32_t id) {
  auto& self = *static_cast<Impl*>(data);
  // The ID is erased from all the maps, whatever it was, since the server can give it to another
  // object later.
  self.nodes_.erase(id);
  self.devices_.erase(id);
  self.watched_.erase(id);
  if (id == self.virtualNodeId_) {
    if (self.virtualNode_ != nullptr) pw_proxy_destroy(self.virtualNode_);
    self.virtualNode_ = nullptr;
    self.virtualNodeId_ = SPA_ID_INVALID;
  }
  if (id == self.metadataId_) {
    if (self.metadata_ != nullptr) pw_proxy_destroy(self.metadata_);
    self.metadata_ = nullptr;
    self.metadataId_ = SPA_ID_INVALID;
    // With the metadata object gone, what the claim knew of its properties no longer holds.
    self.claim_.Forget();
  }
  self.SignalReconcile();
}

int SpatialEngine::Impl::OnMetadataProperty(void* data, std::uint32_t subject, const char* key, const char*,
                                            const char* value) {
  auto& self = *static_cast<Impl*>(data);
  // Other subjects carry settings of single objects, not the server-wide default.
  if (subject != PW_ID_CORE) return 0;
  self.claim_.OnProperty(key, value);
  self.SignalReconcile();
  return 0;
}

void SpatialEngine::Impl::OnCoreError(void* data, std::uint32_t id, int, int res, const char*) {
  auto& self = *static_cast<Impl*>(data);
  // The connection itself failed (the server went away): dropped and
  // tried again outside this callback.
  if (id == PW_ID_CORE && res == -EPIPE) {
    self.broken_ = true;
    // Wakes a Roundtrip that would otherwise wait out its time for an answer that cannot come.
    pw_thread_loop_signal(self.loop_, false);
    self.SignalReconcile();
  }
}

void SpatialEngine::Impl::OnCoreDone(void* data, std::uint32_t id, int seq) {
  auto& self = *static_cast<Impl*>(data);
  if (id != PW_ID_CORE) return;
  // A server that takes connections but dies before answering does not get here, so the pauses
  // between tries keep growing.
  if (seq == self.connectSeq_) self.retryMs_ = kFirstReconnectMs;
  if (seq == self.pendingSeq_) {
    self.synced_ = true;
    pw_thread_loop_signal(self.loop_, false);
  }
}

// May be called from any callback, as it just raises the event. Signals that come before the loop
// gets to it can merge into one run, so a burst of globals does not cost a Reconcile for each.
void SpatialEngine::Impl::SignalReconcile() {
  if (loop_ != nullptr && reconcileEvent_ != nullptr)
    pw_loop_signal_event(pw_thread_loop_get_loop(loop_), reconcileEvent_);
}

void SpatialEngine::Impl::Watch(std::uint32_t id, const char* type, std::uint32_t version) {
  // A second binding would replace the first while its callbacks still expect it.
  if (watched_.contains(id)) return;
  auto watched = std::make_unique<Watched>();
  watched->engine = this;
  watched->id = id;
  watched->proxy = pwcall::RegistryBind(registry_, id, type, version);
  if (watched->proxy == nullptr) return;
  if (std::string_view(type) == PW_TYPE_INTERFACE_Node) {
    static const pw_node_events kNodeEvents = [] {
      pw_node_events events{};
      events.version = PW_VERSION_NODE_EVENTS;
      events.info = &Impl::OnNodeInfo;
      return events;
    }();
    // The raw address stays good when the pointer moves into the map below, since the object
    // itself does not move.
    pwcall::NodeAddListener(watched->proxy, &watched->listener, &kNodeEvents, watched.get());
  } else {
    static const pw_device_events kDeviceEvents = [] {
      pw_device_events events{};
      events.version = PW_VERSION_DEVICE_EVENTS;
      events.info = &Impl::OnDeviceInfo;
      return events;
    }();
    pwcall::DeviceAddListener(watched->proxy, &watched->listener, &kDeviceEvents, watched.get());
  }
  watched_[id] = std::move(watched);
}

// Merges newly reported properties into the node or card with this ID. A property missing from the
// report leaves the known value as it is.
void SpatialEngine::Impl::UpdateIds(std::uint32_t id, const spa_dict* props) {
  if (props == nullptr) return;
  const auto vendor = pulse::ParseUsbId(spa_dict_lookup(props, "device.vendor.id"));
  const auto product = pulse::ParseUsbId(spa_dict_lookup(props, "device.product.id"));
  if (auto node = nodes_.find(id); node != nodes_.end()) {
    if (vendor) node->second.vendor = vendor;
    if (product) node->second.product = product;
    if (const char* device = spa_dict_lookup(props, PW_KEY_DEVICE_ID); device != nullptr) {
      node->second.deviceId = static_cast<std::uint32_t>(std::strtoul(device, nullptr, 10));
    }
  } else if (auto found = devices_.find(id); found != devices_.end()) {
    if (vendor) found->second.vendor = vendor;
    if (product) found->second.product = product;
  }
  // A card's IDs can be the last piece that CodecSinkName needs, so a new look follows.
  SignalReconcile();
}

void SpatialEngine::Impl::OnNodeInfo(void* data, const pw_node_info* info) {
  auto& watched = *static_cast<Watched*>(data);
  // Info events also report other changes, such as the node's state; without this bit there is
  // nothing new to merge.
  if (info != nullptr && (info->change_mask & PW_NODE_CHANGE_MASK_PROPS) != 0) {
    watched.engine->UpdateIds(watched.id, info->props);
  }
}

void SpatialEngine::Impl::OnDeviceInfo(void* data, const pw_device_info* info) {
  auto& watched = *static_cast<Watched*>(data);
  if (info != nullptr && (info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS) != 0) {
    watched.engine->UpdateIds(watched.id, info->props);
  }
}

void SpatialEngine::Impl::OnReconcileEvent(void* data, std::uint64_t) {
  auto& self = *static_cast<Impl*>(data);
  // This runs from the loop itself and not from a callback of the connection, so the connection
  // can be destroyed here. While closing, the destructor does that instead.
  if (self.broken_ && self.core_ != nullptr && !self.closing_) {
    self.DropCore();
    self.ScheduleRetry();
    return;
  }
  self.Reconcile();
}

SpatialEngine::SpatialEngine(SpatialEngineSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

// Defined here because destroying the pointer needs the complete Impl.
SpatialEngine::~SpatialEngine() = default;

bool SpatialEngine::Attach(std::uint16_t vendor, std::uint16_t product) { return impl_->Attach(vendor, product); }

// The const calls still lock the loop; constness does not pass through the pointer to Impl.
bool SpatialEngine::Connected() const { return impl_->Connected(); }

bool SpatialEngine::GraphLoaded() const { return impl_->GraphLoaded(); }

bool SpatialEngine::SetRoomEffect(std::uint32_t effect) { return impl_->SetRoomEffect(effect); }

bool SpatialEngine::SetSpeakerLayout(const SpeakerLayout& layout) { return impl_->SetSpeakerLayout(layout); }

std::uint64_t SpatialEngine::ConnectionAttempts() const { return impl_->ConnectionAttempts(); }

}  // namespace aurivo
