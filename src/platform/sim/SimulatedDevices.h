// The simulated codec with its audio side and every device-facing service
// made from them, as one object a headless run hands to the main window.
#pragma once

#include <memory>

#include "platform/api/AudioDevices.h"
#include "platform/api/DriverPort.h"
#include "platform/api/HidBus.h"
#include "platform/api/ListenSwitch.h"
#include "platform/api/MicControl.h"
#include "platform/api/Services.h"
#include "platform/api/WaveIn.h"
#include "platform/sim/SimAudio.h"
#include "platform/sim/SimCodec.h"

namespace aurivo::sim {

struct SimulatedDevices {
  SimCodec codec;
  SimAudio audio{codec};
  std::unique_ptr<HidBus> hid = codec.MakeHidBus();
  std::unique_ptr<DriverPort> driverPort = codec.MakeDriverPort();
  std::unique_ptr<AudioDevices> audioDevices = codec.MakeAudioDevices();
  std::unique_ptr<MicControl> mic = audio.MakeMicControl();
  std::unique_ptr<WaveIn> waveIn = audio.MakeWaveIn();
  std::unique_ptr<ListenSwitch> listen = audio.MakeListenSwitch();

  DeviceServices services() const { return {*hid, *driverPort, *audioDevices, *mic, *waveIn, *listen}; }
};

}  // namespace aurivo::sim
