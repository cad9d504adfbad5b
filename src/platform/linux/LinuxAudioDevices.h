// The sound cards on Linux, found through libudev, each named by the
// hardware ID Windows gives the same USB audio function, so one
// supported-device list serves both systems.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/api/AudioDevices.h"
#include "platform/linux/UdevHandles.h"

namespace aurivo {

class LinuxAudioDevices final : public AudioDevices {
 public:
  LinuxAudioDevices();

  // USB\VID_vvvv&PID_pppp&REV_rrrr&MI_nn of every sound card on a USB
  // interface, in udev's enumeration order; cards on other buses have no
  // such ID and are left out.
  std::vector<std::u16string> FirstHardwareIds() override;

 private:
  udev::Context udev_;
};

// The hardware ID of a sound card from its USB interface and device
// parents; nothing for a card that is not on USB or whose IDs are
// unreadable.
std::optional<std::u16string> SoundCardHardwareId(udev_device* card);

// Whether a device of the sound subsystem is a card ("card0"), not one of
// its control, PCM or MIDI nodes.
bool IsSoundCard(udev_device* device);

}  // namespace aurivo
