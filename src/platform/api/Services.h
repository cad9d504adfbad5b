// The services the main window is built with, in two groups: what the
// system gives every copy of the program, and what faces the device. Each
// group is put together in one place per kind of backend (the system's
// own, the simulated device, the real one) and handed to the main window.
#pragma once

#include "platform/api/AudioDevices.h"
#include "platform/api/DesCipher.h"
#include "platform/api/DeviceNotifications.h"
#include "platform/api/DriverPort.h"
#include "platform/api/Folders.h"
#include "platform/api/HidBus.h"
#include "platform/api/ListenSwitch.h"
#include "platform/api/MicControl.h"
#include "platform/api/Pictures.h"
#include "platform/api/ProfileStore.h"
#include "platform/api/WaveIn.h"
#include "platform/api/WindowHost.h"

namespace aurivo {

// The system's services: configuration files, folders, the list cipher,
// pictures, and the window host with its device notices.
struct SystemServices {
  ProfileStore& store;
  Folders& folders;
  DesCipher& cipher;
  Pictures& pictures;
  WindowHost& host;
  DeviceNotifications& notifications;
};

// The device's services: its HID interface, its driver, the audio devices
// it is found among, its microphone, the recording and listening.
struct DeviceServices {
  HidBus& hid;
  DriverPort& driverPort;
  AudioDevices& audio;
  MicControl& mic;
  WaveIn& waveIn;
  ListenSwitch& listen;
};

}  // namespace aurivo
