// The device driver's place on Linux: the same four requests as the
// Windows driver, decoded here and carried out by the spatial engine
// inside the program (SpatialEngine).
//
// The engine is part of the program, so the driver is always there:
// opening the driver path succeeds whether or not the sound server is
// (the state query then answers "not loaded"). The requests' effects are
// kept while the codec or the sound server is away and applied when the
// codec's sink appears.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/api/DriverPort.h"
#include "platform/linux/sound/SpatialEngine.h"

namespace aurivo {

class PipeWireDriverPort final : public DriverPort {
 public:
  // Connects at once; a failed connection is tried again later.
  explicit PipeWireDriverPort(SpatialEngineSettings settings);
  ~PipeWireDriverPort() override;
  PipeWireDriverPort(const PipeWireDriverPort&) = delete;
  PipeWireDriverPort& operator=(const PipeWireDriverPort&) = delete;

  // The device objects it returns must not outlive the port.
  std::unique_ptr<DriverDevice> Open(const std::u16string& path) override;

 private:
  class Device;
  bool Control(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
               std::uint32_t& bytesReturned);

  SpatialEngine engine_;
  std::array<std::uint32_t, 16> values_{};  // the value exchange's store
};

}  // namespace aurivo
