// The system's device-interface arrival and removal notices.
#pragma once

namespace aurivo {

class DeviceNotifications {
 public:
  virtual ~DeviceNotifications() = default;

  // Registers the main window, once, for the arrival and removal notices of
  // device interfaces of every class; false when the system refused.
  virtual bool RegisterForAllInterfaceClasses() = 0;
};

}  // namespace aurivo
