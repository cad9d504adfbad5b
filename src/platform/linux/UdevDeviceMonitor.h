// The system's device notices on Linux: a udev monitor of the hidraw and
// sound subsystems whose events become the program's device notices,
// delivered on the program's one thread. The window host
// polls fd() and calls DispatchPending() when it is readable.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/api/DeviceNotifications.h"
#include "platform/api/WindowEvents.h"
#include "platform/linux/UdevHandles.h"
#include "platform/linux/UdevNames.h"

namespace aurivo {

class UdevDeviceMonitor final : public DeviceNotifications {
 public:
  UdevDeviceMonitor();

  // Starts listening to udev (after its rules ran, so access rights are
  // final); events before this are not delivered. False when udev refused.
  bool RegisterForAllInterfaceClasses() override;

  // The descriptor to poll for readability; -1 until registered.
  int fd() const;

  // The notices of every event waiting, in order, without blocking:
  //   a hidraw node  -> a HID interface, "HID#VID_vvvv&PID_pppp#<kernel path>"
  //   a sound card   -> an audio device, "USB#VID_vvvv&PID_pppp&MI_nn#<kernel path>"
  // as arrivals ("add") and completed removals ("remove"). A HID node's
  // "change" (udev applied its rules again, perhaps with new access
  // rights) is an arrival too. A HID node may
  // appear before the sound card of its USB device; the card's arrival is
  // then followed by that node's arrival again, so the core's discovery,
  // which needs both, runs once more.
  using Deliver = std::function<void(DeviceChange change, const DeviceNotice& notice)>;
  void DispatchPending(const Deliver& deliver);

 private:
  struct AnnouncedHidNode {
    std::string usbDevice;  // sysfs path of its USB device, "" if none
    std::u16string noticePath;
  };

  void HidEvent(udev_device* device, bool added, const Deliver& deliver);
  void SoundCardEvent(udev_device* device, bool added, const Deliver& deliver);

  udev::Context udev_;
  udev::Monitor monitor_;
  // Present HID nodes and sound cards announced so far, by kernel path.
  std::map<std::string, AnnouncedHidNode> hidNodes_;
  std::map<std::string, std::u16string> soundCards_;
};

}  // namespace aurivo
