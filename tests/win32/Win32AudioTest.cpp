// The microphone, recording and listen backends against the real Windows
// services. Under Wine there is no audio device and no audio service: the
// real calls run and fail cleanly.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "base/WideText.h"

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

TEST(Win32MicEndpoint, FindsAnEndpointByItsCaptureDescription) {
  Win32MicEndpoint system;
  EXPECT_EQ(system.FindEndpoint(u"No Such Microphone 7f3a"), nullptr);
  const std::vector<CaptureDeviceInfo> devices = system.CaptureDevices();
  const auto device =
      std::find_if(devices.begin(), devices.end(), [](const CaptureDeviceInfo& info) { return !info.primary; });
  if (device == devices.end()) GTEST_SKIP() << "no capture device";
  // The Core Audio endpoint of a capture device carries its description.
  std::unique_ptr<CaptureEndpoint> endpoint = system.FindEndpoint(device->description);
  ASSERT_NE(endpoint, nullptr) << ToUtf8(device->description);
  bool muted = true;
  EXPECT_TRUE(endpoint->GetMute(muted));
  // Wine does not implement the volume step query; where it answers, the
  // percentage lies within 0..100.
  std::uint32_t percent = 1000;
  if (ReadEndpointVolume(*endpoint, percent)) {
    EXPECT_LE(percent, 100u);
  }
}

TEST(Win32WaveIn, FilledBuffersReachTheWindowAndTheMeter) {
  MessageWindow window;
  ASSERT_NE(window.get(), nullptr);
  Win32WaveIn wave(window.get());
  LevelMeter meter(wave);
  meter.StartMicMeter();
  int width = 12;
  if (!meter.running()) {
    // No recording device: nothing runs and nothing is measured.
    EXPECT_FALSE(meter.OnMicData(0x1234, 203, width));
    EXPECT_EQ(width, 12);
    GTEST_SKIP() << "no recording device";
  }
  // Each filled buffer arrives as MM_WIM_DATA with its header; the meter
  // measures it and gives it back, so the two buffers keep alternating.
  int measured = 0;
  const DWORD start = GetTickCount();
  while (measured < 4 && GetTickCount() - start < 10000) {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      continue;
    }
    if (message.message == MM_WIM_DATA) {
      EXPECT_EQ(wave.FilledBuffer(static_cast<std::uintptr_t>(message.lParam)).size(), kWaveInBufferBytes);
      EXPECT_TRUE(meter.OnMicData(static_cast<std::uintptr_t>(message.lParam), 203, width));
      ++measured;
    }
    DispatchMessageW(&message);
  }
  EXPECT_EQ(measured, 4);
  meter.StopMicMeter();
  EXPECT_FALSE(meter.running());
  EXPECT_FALSE(meter.OnMicData(0x1234, 203, width));
}

TEST(Win32ListenSwitch, WithoutTheAudioServiceTheRestartFailsToStart) {
  Win32ListenSwitch system;
  EXPECT_EQ(SetListenProperties(system, true, sim::kVendorId, sim::kProductId), 0u);
  EXPECT_EQ(RestartAudioService(system), 3u);
}

}  // namespace
}  // namespace aurivo
