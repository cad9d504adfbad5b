// The udev rules that let the user at the seat open the HID control
// interface of every device on the supported-device list.
#pragma once

#include <string>

#include "device/DeviceIdMgr.h"

namespace aurivo::tool {

// One comment line, then for every entry in the list's order one rule per
// distinct vendor and product:
//   ACTION!="remove", SUBSYSTEM=="hidraw", ATTRS{idVendor}=="0a1b", ATTRS{idProduct}=="00c2", TAG+="uaccess"
// IDs in lower case; an "X" of a pattern (any one character) becomes the
// glob "?". An entry without four such characters after "VID_" and "PID_"
// (any letter case) names no USB device and gives no rule.
std::string UdevRules(const CDeviceIdMgr::EntryMap& entries);

}  // namespace aurivo::tool
