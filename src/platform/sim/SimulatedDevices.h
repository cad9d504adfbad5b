// The simulated codec with its audio side and every device-facing service
// made from them, as one object a run hands to the main window. A headless
// run delivers the recording's buffers itself; a program with a window
// system gives the recording that system's clock (ClockRecording).
#pragma once

#include <memory>
#include <utility>

#include "platform/api/AudioDevices.h"
#include "platform/api/DriverPort.h"
#include "platform/api/HidBus.h"
#include "platform/api/ListenSwitch.h"
#include "platform/api/MicControl.h"
#include "platform/api/Services.h"
#include "platform/api/WaveIn.h"
#include "platform/sim/ClockedRecording.h"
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

  // From now on the recording's filled buffers come by the clock runClock
  // switches; returns the clocked recording, whose Tick the clock calls.
  ClockedRecording& ClockRecording(ClockedRecording::ClockSwitch runClock) {
    clocked = std::make_unique<ClockedRecording>(audio, *waveIn, std::move(runClock));
    return *clocked;
  }

  DeviceServices services() const {
    WaveIn& recording = clocked ? static_cast<WaveIn&>(*clocked) : *waveIn;
    return {*hid, *driverPort, *audioDevices, *mic, recording, *listen};
  }

  // Declared last: it stops its clock before the recording goes.
  std::unique_ptr<ClockedRecording> clocked;
};

}  // namespace aurivo::sim
