// The device driver's place on Linux: a spatial engine inside the program,
// reached through the same four requests as the Windows driver.
//
// The engine connects to PipeWire on its own thread (pw_thread_loop).
// While the codec's sink is present it loads PipeWire's filter-chain in
// process: a virtual 8-channel sink, "Aurivo Virtual 7.1", whose speakers
// the binaural plugin (aurivo_hrtf.so) places by the layout request and
// whose output goes, through the room chosen by the room-effect request
// (a convolver with the room's impulse response), to the codec's sink.
// Layout changes reach the running sink as live control changes; a room
// change loads the graph again with the new room.
//
// While virtual 7.1 or a room is on and the codec's sink is the user's
// output (the configured default, or the elected one when no configured
// choice names it), the virtual sink becomes the configured default; the
// user's choice comes back when both are off, when the codec leaves and
// when the engine ends (DefaultSinkClaim).
//
// Opening the driver path succeeds while the engine is connected to
// PipeWire (with no sound server it fails as a missing driver does). The
// requests' effects are kept while the codec is away and applied when its
// sink appears.
#pragma once

#include <memory>
#include <string>

#include "platform/api/DriverPort.h"

namespace aurivo {

class SpatialEngine;

struct SpatialEngineSettings {
  // Absolute path of aurivo_hrtf.so.
  std::string pluginPath;
  // Folder for the rooms' impulse-response files (made when missing);
  // empty: "aurivo-rooms" under $XDG_RUNTIME_DIR, else under /tmp.
  std::string roomFolder;
};

// The node name of the virtual sink.
inline constexpr char kVirtualSinkName[] = "aurivo_virtual71";

class PipeWireDriverPort final : public DriverPort {
 public:
  // Connects at once; a failed connection is tried again at each Open.
  explicit PipeWireDriverPort(SpatialEngineSettings settings);
  ~PipeWireDriverPort() override;
  PipeWireDriverPort(const PipeWireDriverPort&) = delete;
  PipeWireDriverPort& operator=(const PipeWireDriverPort&) = delete;

  // The device objects it returns must not outlive the port.
  std::unique_ptr<DriverDevice> Open(const std::u16string& path) override;

 private:
  std::unique_ptr<SpatialEngine> engine_;
};

}  // namespace aurivo
