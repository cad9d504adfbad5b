// The device's kernel driver through CreateFileW and DeviceIoControl.
#pragma once

#include "platform/api/DriverPort.h"

namespace aurivo {

class Win32DriverPort final : public DriverPort {
 public:
  std::unique_ptr<DriverDevice> Open(const std::u16string& path) override;
};

}  // namespace aurivo
