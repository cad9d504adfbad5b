// The microphone, recording and listen backends against the real Windows
// services. Under Wine there is no audio device and no audio service: the
// real calls run and fail cleanly.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/sim/SimCodec.h"
#include "platform/win32/Win32ListenSwitch.h"
#include "platform/win32/Win32MicEndpoint.h"
#include "platform/win32/Win32WaveIn.h"
#include "sound/LevelMeter.h"
#include "sound/Listen.h"
#include "sound/Microphone.h"

namespace aurivo {
namespace {

// A message-only window to receive recording notices, destroyed on exit.
class MessageWindow {
 public:
  MessageWindow()
      : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                nullptr)) {}
  ~MessageWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

TEST(Win32MicEndpoint, FindsNoMicrophoneOfTheCodec) {
  Win32MicEndpoint system;
  for (const CaptureDeviceInfo& device : system.CaptureDevices()) {
    EXPECT_TRUE(device.primary || !device.description.empty());
  }
  EXPECT_EQ(FindCaptureName(system, sim::kVendorId, sim::kProductId), u"");
  EXPECT_EQ(system.FindEndpoint(u"Aurivo USB Audio"), nullptr);
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  EXPECT_FALSE(system.MixerRead(u"Aurivo USB Audio", MixerControl::kVolume, value, minimum, maximum));
  for (int versionClass : {6, 5}) {
    Microphone mic(system, versionClass);
    std::uint32_t percent = 17;
    EXPECT_FALSE(mic.ReadVolume(sim::kVendorId, sim::kProductId, percent));
    EXPECT_EQ(percent, 17u);
  }
}

TEST(Win32WaveIn, WithoutARecordingDeviceTheMeterDoesNotRun) {
  MessageWindow window;
  ASSERT_NE(window.get(), nullptr);
  Win32WaveIn wave(window.get());
  LevelMeter meter(wave);
  meter.StartMicMeter();
  if (meter.running()) {
    // A system with a recording device: the meter stops cleanly.
    meter.StopMicMeter();
  }
  EXPECT_FALSE(meter.running());
  int width = 12;
  EXPECT_FALSE(meter.OnMicData(0x1234, 203, width));
  EXPECT_EQ(width, 12);
}

TEST(Win32ListenSwitch, WithoutTheAudioServiceTheRestartFailsToStart) {
  Win32ListenSwitch system;
  EXPECT_EQ(SetListenProperties(system, true, sim::kVendorId, sim::kProductId), 0u);
  EXPECT_EQ(RestartAudioService(system), 3u);
}

}  // namespace
}  // namespace aurivo
