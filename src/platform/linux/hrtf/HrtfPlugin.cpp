/*
 * Wraps the two renderers in the C callbacks of LADSPA. The host looks up a descriptor by index,
 * instantiates it for a sample rate, connects its buffers port by port, activates it and then
 * calls run for each stretch of audio. The handle passed between these callbacks is a heap object
 * holding the renderer and the host's port pointers. The costly work, loading the responses or
 * preparing the rooms, is done at lookup or instantiation, so run just reads the controls and
 * renders.
 */
#include "platform/linux/hrtf/HrtfPlugin.h"

#include <dlfcn.h>
#include <ladspa.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "platform/linux/hrtf/BinauralRenderer.h"
#include "platform/linux/hrtf/HrirTable.h"
#include "platform/linux/hrtf/RoomMixer.h"
#include "platform/linux/hrtf/RoomResponses.h"

namespace aurivo::hrtf {

namespace {

// What the binaural plugin's handle points to: made by Instantiate, deleted by Cleanup. The port
// buffers belong to the host, and an entry stays null until its port is connected.
struct Instance {
  explicit Instance(HrirTable table) : renderer(std::move(table)) {}

  BinauralRenderer renderer;
  std::array<LADSPA_Data*, kPortCount> ports{};
};

// The bundled set beside this plugin, else libmysofa's default.
std::string SofaPath() {
  // The address of the exported entry point lies in this shared object, so dladdr yields the path
  // the plugin itself was loaded from, whatever the host's working directory. The error_code
  // overload makes an unreadable path count as absent instead of throwing.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ladspa_descriptor), &info) != 0 && info.dli_fname != nullptr) {
    std::error_code error;
    const auto bundled = std::filesystem::path(info.dli_fname).parent_path() / kBundledSofaName;
    if (std::filesystem::is_regular_file(bundled, error)) return bundled.string();
  }
  return kDefaultSofaPath;
}

LADSPA_Handle Instantiate(const LADSPA_Descriptor*, unsigned long sampleRate) {
  HrirTable table = LoadHrirTable(SofaPath(), static_cast<float>(sampleRate));
  // A null handle is how LADSPA reports a failed instantiation; an unopened set or a rate outside
  // the loader's range ends here.
  if (!table.valid()) return nullptr;
  return new (std::nothrow) Instance(std::move(table));
}

// Stores just the address. The value is read in Run, so the host can change a control in place or
// connect another buffer between runs.
void ConnectPort(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data) {
  if (handle == nullptr || port >= kPortCount) return;
  static_cast<Instance*>(handle)->ports[port] = data;
}

// Clears the renderer's memory but keeps the connected ports, which LADSPA lets the host set up
// before activation.
void Activate(LADSPA_Handle handle) {
  if (handle != nullptr) static_cast<Instance*>(handle)->renderer.Reset();
}

// Denormal numbers are treated as zero and results that would be denormal
// become zero while the plugin runs: a decaying filter tail would
// otherwise slow the real-time thread many times over. The caller's modes
// come back on leaving, as the host thread is not ours.
class FlushDenormals {
 public:
#if defined(__SSE__)
  // Adding the two bits to the saved word leaves the caller's rounding mode and exception masks as
  // they were.
  FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
  ~FlushDenormals() { _mm_setcsr(saved_); }
#elif defined(__aarch64__)
  FlushDenormals() {
    asm volatile("mrs %0, fpcr" : "=r"(saved_));
    const std::uint64_t flushing = saved_ | kFlushToZero;
    asm volatile("msr fpcr, %0" : : "r"(flushing));
  }
  ~FlushDenormals() { asm volatile("msr fpcr, %0" : : "r"(saved_)); }
#else
  FlushDenormals() = default;
#endif
  // A copy would write the saved modes back a second time, at the end of its own lifetime.
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

 private:
#if defined(__SSE__)
  static constexpr unsigned int kFlushToZero = 0x8000;       // MXCSR bit 15
  static constexpr unsigned int kDenormalsAreZero = 0x0040;  // MXCSR bit 6
  unsigned int saved_;
#elif defined(__aarch64__)
  static constexpr std::uint64_t kFlushToZero = std::uint64_t{1} << 24;  // FPCR.FZ, inputs too
  std::uint64_t saved_ = 0;
#endif
};

// An unconnected control port reads as the fallback; the caller must pass a port below kPortCount.
float Control(const Instance& instance, unsigned long port, float fallback) {
  return instance.ports[port] != nullptr ? *instance.ports[port] : fallback;
}

void Run(LADSPA_Handle handle, unsigned long frames) {
  if (handle == nullptr) return;
  auto& instance = *static_cast<Instance*>(handle);
  LADSPA_Data* outLeft = instance.ports[kPortOutLeft];
  LADSPA_Data* outRight = instance.ports[kPortOutRight];
  if (outLeft == nullptr || outRight == nullptr) return;
  // Has to be a named object: a temporary would restore the caller's modes at the end of this
  // statement, before anything is rendered.
  const FlushDenormals flush;
  std::array<SpeakerControl, kSpeakers> speakers{};
  std::array<const float*, kSpeakers> inputs{};
  // Speaker s uses the same offset in each port group: the subwoofer, s = 3, has input port 3,
  // azimuth port 14 and gain port 22. An unconnected input stays null, which Render takes as
  // silence.
  for (unsigned long s = 0; s < kSpeakers; ++s) {
    speakers[s].azimuthDegrees = Control(instance, kPortFirstAzimuth + s, 0.0f);
    speakers[s].gain = Control(instance, kPortFirstGain + s, 1.0f);
    inputs[s] = instance.ports[kPortFirstInput + s];
  }
  // Set comes before Render so that this run already moves towards the new controls. The toggle is
  // split at 0.5, and an unconnected Enable port means on.
  instance.renderer.Set(Control(instance, kPortEnable, 1.0f) >= 0.5f, speakers);
  instance.renderer.Render(inputs, outLeft, outRight, frames);
}

void Cleanup(LADSPA_Handle handle) { delete static_cast<Instance*>(handle); }

// The descriptor's tables, made once and never changed.
struct Description {
  // The descriptor points into these arrays and namePointers into the strings of names, so all of
  // them must live, unmoved, as long as a host may use the descriptor.
  std::array<std::string, kPortCount> names;
  std::array<const char*, kPortCount> namePointers{};
  std::array<LADSPA_PortDescriptor, kPortCount> kinds{};
  std::array<LADSPA_PortRangeHint, kPortCount> hints{};
  LADSPA_Descriptor descriptor{};

  Description() {
    static constexpr const char* kSpeakerNames[kSpeakers] = {"L", "R", "C", "SUB", "LS", "RS", "LB", "RB"};
    for (unsigned long s = 0; s < kSpeakers; ++s) {
      names[kPortFirstInput + s] = std::string("In ") + kSpeakerNames[s];
      kinds[kPortFirstInput + s] = LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO;
      names[kPortFirstAzimuth + s] = "Azimuth " + std::to_string(s + 1);
      kinds[kPortFirstAzimuth + s] = LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL;
      // Ranges and defaults are advice to the host; Run passes on the values as it finds them.
      hints[kPortFirstAzimuth + s] = {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_DEFAULT_0,
                                      -360.0f, 360.0f};
      names[kPortFirstGain + s] = "Gain " + std::to_string(s + 1);
      kinds[kPortFirstGain + s] = LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL;
      hints[kPortFirstGain + s] = {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_DEFAULT_1, 0.0f,
                                   10.0f};
    }
    names[kPortOutLeft] = "Out L";
    names[kPortOutRight] = "Out R";
    kinds[kPortOutLeft] = kinds[kPortOutRight] = LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO;
    names[kPortEnable] = "Enable";
    kinds[kPortEnable] = LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL;
    hints[kPortEnable] = {LADSPA_HINT_TOGGLED | LADSPA_HINT_DEFAULT_1, 0.0f, 1.0f};
    // Taken after the last name is assigned, as a later assignment could move a string's
    // characters and leave its pointer dangling.
    for (unsigned long p = 0; p < kPortCount; ++p) namePointers[p] = names[p].c_str();

    descriptor.UniqueID = kPluginId;
    descriptor.Label = kPluginLabel;
    // Tells the host that run is fit for a real-time thread, so code added to Run must not
    // allocate, block or touch files.
    descriptor.Properties = LADSPA_PROPERTY_HARD_RT_CAPABLE;
    descriptor.Name = "Aurivo binaural speakers";
    descriptor.Maker = "Aurivo";
    descriptor.Copyright = "GPL-3.0-or-later";
    descriptor.PortCount = kPortCount;
    descriptor.PortDescriptors = kinds.data();
    descriptor.PortNames = namePointers.data();
    descriptor.PortRangeHints = hints.data();
    descriptor.instantiate = Instantiate;
    descriptor.connect_port = ConnectPort;
    descriptor.activate = Activate;
    descriptor.run = Run;
    descriptor.cleanup = Cleanup;
  }
  // A copied descriptor would still point into the arrays of the object it was copied from.
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;
};

// The room plugin.

struct RoomInstance {
  RoomInstance(const std::shared_ptr<const RoomSet>& rooms, std::size_t fadeFrames, std::size_t primeFrames)
      : mixer(rooms, fadeFrames, primeFrames) {}

  // Works on a room set held through a shared pointer, so several instances can use one prepared
  // set.
  RoomMixer mixer;
  std::array<LADSPA_Data*, kRoomPortCount> ports{};
};

// Every room prepared for convolution at `rate`; null for a rate no room
// is made for.
std::shared_ptr<const RoomSet> RoomsAt(unsigned long rate) {
  // Effects count from 1, as 0 means no room, so effect 1 lands at index 0. One empty response
  // gives up the whole set, which keeps the indices in step with the room numbers.
  std::vector<std::vector<float>> rooms;
  for (std::uint32_t effect = 1; effect <= kRoomCount; ++effect) {
    rooms.push_back(MakeRoomResponse(effect, static_cast<float>(rate)));
    if (rooms.back().empty()) return nullptr;
  }
  return PrepareRooms(rooms);
}

LADSPA_Handle InstantiateRoom(const LADSPA_Descriptor* descriptor, unsigned long sampleRate) {
  // The sound server makes a new instance each time sound starts after a
  // pause: the rooms of the usual rate are prepared once, when the plugin
  // is looked up, so that the start is not late.
  const auto* prepared = reinterpret_cast<const std::shared_ptr<const RoomSet>*>(descriptor->ImplementationData);
  // Copying the pointer shares the prepared set. Another rate, or a preparation that came out
  // null, builds the rooms here instead.
  std::shared_ptr<const RoomSet> rooms =
      sampleRate == kPreparedRoomRate && prepared != nullptr && *prepared ? *prepared : RoomsAt(sampleRate);
  if (!rooms) return nullptr;
  // At 48000 Hz the fade is 240 frames and the priming 9600.
  const auto fadeFrames = static_cast<std::size_t>(std::lround(kRoomFadeSeconds * static_cast<double>(sampleRate)));
  const auto primeFrames = static_cast<std::size_t>(std::lround(kRoomPrimeSeconds * static_cast<double>(sampleRate)));
  return new (std::nothrow) RoomInstance(rooms, fadeFrames, primeFrames);
}

void ConnectRoomPort(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data) {
  if (handle == nullptr || port >= kRoomPortCount) return;
  static_cast<RoomInstance*>(handle)->ports[port] = data;
}

void ActivateRoom(LADSPA_Handle handle) {
  if (handle != nullptr) static_cast<RoomInstance*>(handle)->mixer.Reset();
}

void RunRoom(LADSPA_Handle handle, unsigned long frames) {
  if (handle == nullptr) return;
  auto& instance = *static_cast<RoomInstance*>(handle);
  const LADSPA_Data* inLeft = instance.ports[kRoomPortInLeft];
  const LADSPA_Data* inRight = instance.ports[kRoomPortInRight];
  LADSPA_Data* outLeft = instance.ports[kRoomPortOutLeft];
  LADSPA_Data* outRight = instance.ports[kRoomPortOutRight];
  // All four audio ports are required; without one of them the run leaves the outputs untouched.
  // The Room port may stay unconnected.
  if (inLeft == nullptr || inRight == nullptr || outLeft == nullptr || outRight == nullptr) return;
  const FlushDenormals flush;
  if (const LADSPA_Data* room = instance.ports[kRoomPortRoom]; room != nullptr) {
    // Only whole room numbers count; anything else keeps what plays.
    const float value = *room;
    // 2.0 selects room 2, while 2.5, -1 and NaN change nothing. The range is checked before the
    // cast below because converting a float that does not fit the integer type is undefined.
    if (std::isfinite(value) && value >= 0.0f && value <= static_cast<float>(kRoomCount) &&
        value == std::nearbyint(value)) {
      instance.mixer.Select(static_cast<std::uint32_t>(value));
    }
  }
  // Comes after the selection, so a new room number takes effect in the run that brings it.
  instance.mixer.Render(inLeft, inRight, outLeft, outRight, frames);
}

void CleanupRoom(LADSPA_Handle handle) { delete static_cast<RoomInstance*>(handle); }

// The lists here are written in port order and have to follow the kRoomPort constants if those
// change.
struct RoomDescription {
  std::array<const char*, kRoomPortCount> names = {"In L", "In R", "Out L", "Out R", "Room"};
  std::array<LADSPA_PortDescriptor, kRoomPortCount> kinds = {
      LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO, LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,
      LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO, LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
      LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL};
  std::array<LADSPA_PortRangeHint, kRoomPortCount> hints{};
  // Built with the object, so the first descriptor lookup bears the cost. May be null, which
  // InstantiateRoom checks for.
  const std::shared_ptr<const RoomSet> prepared = RoomsAt(kPreparedRoomRate);
  LADSPA_Descriptor descriptor{};

  RoomDescription() {
    // Points to the shared pointer, not to the set, and InstantiateRoom casts it back to that same
    // type. The const_cast is there because the LADSPA field is a plain void pointer; nothing is
    // written through it.
    descriptor.ImplementationData = const_cast<std::shared_ptr<const RoomSet>*>(&prepared);
    hints[kRoomPortRoom] = {
        LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_0, 0.0f,
        static_cast<float>(kRoomCount)};
    descriptor.UniqueID = kRoomPluginId;
    descriptor.Label = kRoomPluginLabel;
    descriptor.Properties = LADSPA_PROPERTY_HARD_RT_CAPABLE;
    descriptor.Name = "Aurivo rooms";
    descriptor.Maker = "Aurivo";
    descriptor.Copyright = "GPL-3.0-or-later";
    descriptor.PortCount = kRoomPortCount;
    descriptor.PortDescriptors = kinds.data();
    descriptor.PortNames = names.data();
    descriptor.PortRangeHints = hints.data();
    descriptor.instantiate = InstantiateRoom;
    descriptor.connect_port = ConnectRoomPort;
    descriptor.activate = ActivateRoom;
    descriptor.run = RunRoom;
    descriptor.cleanup = CleanupRoom;
  }
  RoomDescription(const RoomDescription&) = delete;
  RoomDescription& operator=(const RoomDescription&) = delete;
};

}  // namespace

}  // namespace aurivo::hrtf

// The host finds this function by its unmangled name, hence the C linkage and the default
// visibility. The first call, whatever its index, builds both descriptions, rooms included; later
// calls hand out the same pointers. Null for an index above 1 tells the host that the list has
// ended.
extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(unsigned long index) {
  static const aurivo::hrtf::Description binaural;
  static const aurivo::hrtf::RoomDescription rooms;
  switch (index) {
    case 0: return &binaural.descriptor;
    case 1: return &rooms.descriptor;
    default: return nullptr;
  }
}
