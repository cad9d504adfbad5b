// The present audio devices of the kernel-streaming audio class.
#pragma once

#include <string>
#include <vector>

namespace aurivo {

class AudioDevices {
 public:
  virtual ~AudioDevices() = default;

  // The first hardware ID of every present device with an audio interface,
  // in enumeration order. Devices whose hardware ID cannot be read are left
  // out; an empty list when the device set cannot be obtained.
  virtual std::vector<std::u16string> FirstHardwareIds() = 0;
};

}  // namespace aurivo
