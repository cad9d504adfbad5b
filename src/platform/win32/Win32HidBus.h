// The HID class through SetupAPI and hid.dll.
#pragma once

#include "platform/api/HidBus.h"

namespace aurivo {

class Win32HidBus final : public HidBus {
 public:
  std::vector<std::u16string> PresentInterfaces() override;
  std::unique_ptr<HidDevice> Open(const std::u16string& path) override;
};

}  // namespace aurivo
