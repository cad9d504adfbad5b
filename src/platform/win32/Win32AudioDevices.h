// The kernel-streaming audio class through SetupAPI.
#pragma once

#include "platform/api/AudioDevices.h"

namespace aurivo {

class Win32AudioDevices final : public AudioDevices {
 public:
  std::vector<std::u16string> FirstHardwareIds() override;
};

}  // namespace aurivo
