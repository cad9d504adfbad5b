// The spatial engine: virtual 7.1 and the room effects on PipeWire, inside
// the program, for the codec the driver port names (PipeWireDriverPort).
//
// The engine connects to PipeWire on its own thread (pw_thread_loop).
// While the codec's sink is present it loads PipeWire's filter-chain in
// process: a virtual 8-channel sink, "Aurivo Virtual 7.1", whose speakers
// the binaural plugin (aurivo_hrtf.so) places by the speaker layout and
// whose output goes, through the chosen room (the plugin's room effect,
// which holds every room), to the codec's sink (FilterGraph). Layout and
// room changes reach the running sink as live control changes; the room
// plugin crossfades from the old room to the new one, without a gap.
//
// While virtual 7.1 or a room is on and the codec's sink is the user's
// output (the configured default, or the elected one when no configured
// choice names it), the virtual sink becomes the configured default; the
// user's choice comes back when both are off, when the codec leaves and
// when the engine ends (DefaultSinkClaim).
//
// The layout and the room are kept while the codec is away and applied
// when its sink appears; so are they while the sound server is away. The
// engine connects by itself: when the server is not there at the start
// or goes away (a restart, a crash), a new connection is tried after a
// pause that doubles from kFirstReconnectMs to kLastReconnectMs, and once
// connected the virtual sink comes back with the current layout and room
// and takes the default output again as before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/sound/FilterGraph.h"

namespace aurivo {

inline constexpr unsigned kFirstReconnectMs = 250;
inline constexpr unsigned kLastReconnectMs = 4000;

struct SpatialEngineSettings {
  // Absolute path of aurivo_hrtf.so.
  std::string pluginPath;
};

// Called from one thread (the program's main thread); the PipeWire side
// runs on the engine's own.
class SpatialEngine {
 public:
  // Connects at once; a failed connection is tried again later.
  explicit SpatialEngine(SpatialEngineSettings settings);
  ~SpatialEngine();
  SpatialEngine(const SpatialEngine&) = delete;
  SpatialEngine& operator=(const SpatialEngine&) = delete;

  // The codec by its USB IDs: its sink is the one the engine serves.
  // False only when the engine could not start at all.
  bool Attach(std::uint16_t vendor, std::uint16_t product);

  // Connected to the sound server (false while the server is away).
  bool Connected() const;
  // Connections tried so far, the first included.
  std::uint64_t ConnectionAttempts() const;
  // The filter graph, and with it the virtual sink, is loaded.
  bool GraphLoaded() const;

  // The room: 0 none, 1 to kRoomCount (FilterGraph.h). False, and
  // nothing changes, for another number (or when the engine could not
  // start).
  bool SetRoomEffect(std::uint32_t effect);
  // Virtual 7.1 on or off and the speakers' places. False, and nothing
  // changes, when the engine could not start.
  bool SetSpeakerLayout(const SpeakerLayout& layout);

 private:
  class Impl;  // the PipeWire side
  std::unique_ptr<Impl> impl_;
};

}  // namespace aurivo
