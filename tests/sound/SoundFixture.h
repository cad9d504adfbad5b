// The simulated codec plugged in and opened as the device in use, with a
// skinned window over a temporary program folder: what the sound feature
// tests act on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "device/DeviceDiscovery.h"
#include "platform/sim/SimCodec.h"
#include "sound/CodecCommands.h"
#include "ui/UiTestSupport.h"

namespace aurivo::test {

class SoundFixture : public ::testing::Test {
 protected:
  SoundFixture() {
    codec_.Plug();
    OpenDevice(device_, *bus_, driver_, sim::kHardwareId);
    codec_.ClearWireLog();
  }

  sim::SimCodec codec_;
  std::unique_ptr<HidBus> bus_ = codec_.MakeHidBus();
  std::unique_ptr<DriverPort> port_ = codec_.MakeDriverPort();
  DriverChannel driver_{*port_};
  ActiveDevice device_;
  SoundSettings settings_;
  UiFixture fixture_;
  SoundContext context_{*bus_, driver_, device_, settings_, fixture_.window};
};

}  // namespace aurivo::test
