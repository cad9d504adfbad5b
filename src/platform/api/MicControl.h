// The codec's microphone as the system's sound settings show it: the
// recording volume, mute and boost of the capture device of one USB
// device, read and written.
#pragma once

#include <cstdint>
#include <memory>

namespace aurivo {

// The USB device whose capture device is meant.
struct UsbIdentity {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

// Keeps a capture device found by MicControl::Hold for the operations
// that follow, until destroyed. It must not outlive its MicControl.
class MicHold {
 public:
  virtual ~MicHold() = default;
};

class MicControl {
 public:
  virtual ~MicControl() = default;

  // Finds the device and keeps it for the operations while the hold lives
  // (the backend may let it go sooner); nullptr when it is not found.
  virtual std::unique_ptr<MicHold> Hold(UsbIdentity device) = 0;

  // Each is false when the device is not found or the system refuses; a
  // failed read leaves its output as it was.
  virtual bool ReadVolume(UsbIdentity device, std::uint32_t& percent) = 0;  // 0..100
  virtual bool SetVolume(UsbIdentity device, std::uint32_t percent) = 0;    // 0..100
  virtual bool ReadMute(UsbIdentity device, bool& on) = 0;
  virtual bool SetMute(UsbIdentity device, bool on) = 0;
  // Boost: the capture device's automatic gain (or what the system has in
  // its place); false where it has none.
  virtual bool ReadBoost(UsbIdentity device, bool& on) = 0;
  virtual bool SetBoost(UsbIdentity device, bool on) = 0;
};

}  // namespace aurivo
