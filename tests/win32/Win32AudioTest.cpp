// The microphone (its Windows layer and the backend on it), recording and
// listen backends against the real Windows services. Under Wine there is
// no codec and no audio service: the real calls run and fail cleanly.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "base/WideText.h"

#include "platform/sim/SimCodec.h"
#include "platform/win32/Win32CaptureSystem.h"
#include "platform/win32/Win32ListenSwitch.h"
#include "platform/win32/Win32MicControl.h"
#include "platform/win32/Win32WaveIn.h"
#include "sound/LevelMeter.h"
#include "sound/Listen.h"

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

// The real Windows layer, answering the version the test names.
class VersionedCaptureSystem final : public CaptureSystem {
 public:
  explicit VersionedCaptureSystem(WindowsVersion version) : version_(version) {}

  WindowsVersion Version() override { return version_; }
  std::vector<CaptureDeviceInfo> CaptureDevices() override { return real_.CaptureDevices(); }
  std::unique_ptr<CaptureEndpoint> FindEndpoint(const std::u16string& namePart) override {
    return real_.FindEndpoint(namePart);
  }
  bool MixerRead(const std::u16string& captureName, MixerControl control, std::uint32_t& value, std::uint32_t& minimum,
                 std::uint32_t& maximum) override {
    return real_.MixerRead(captureName, control, value, minimum, maximum);
  }
  bool MixerWrite(const std::u16string& captureName, MixerControl control, std::uint32_t value) override {
    return real_.MixerWrite(captureName, control, value);
  }

 private:
  WindowsVersion version_;
  Win32CaptureSystem real_;
};

TEST(Win32CaptureSystem, TheVersionIsTheKernelsAndSelectsCoreAudio) {
  Win32CaptureSystem system;
  const WindowsVersion version = system.Version();
  EXPECT_EQ(version.platformId, kWindowsNtFamily);
  // The kernel's shared page holds the version independently of any API.
  const auto* shared = reinterpret_cast<const volatile ULONG*>(0x7FFE026C);
  EXPECT_EQ(version.major, shared[0]);
  EXPECT_EQ(version.minor, shared[1]);
  EXPECT_EQ(Win32MicControl().UsesCoreAudio(), shared[0] >= 6);
}

TEST(Win32CaptureSystem, FindsNoMicrophoneOfTheCodec) {
  const UsbIdentity codec{sim::kVendorId, sim::kProductId};
  Win32CaptureSystem system;
  for (const CaptureDeviceInfo& device : system.CaptureDevices()) {
    EXPECT_TRUE(device.primary || !device.description.empty());
  }
  EXPECT_EQ(FindCaptureName(system, codec), u"");
  EXPECT_EQ(system.FindEndpoint(u"Aurivo USB Audio"), nullptr);
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  EXPECT_FALSE(system.MixerRead(u"Aurivo USB Audio", MixerControl::kVolume, value, minimum, maximum));
  // Both paths, on Windows as it is.
  for (const WindowsVersion version :
       {WindowsVersion{kWindowsNtFamily, 6, 1}, WindowsVersion{kWindowsNtFamily, 5, 1}}) {
    Win32MicControl mic(std::make_unique<VersionedCaptureSystem>(version));
    std::uint32_t percent = 17;
    EXPECT_FALSE(mic.ReadVolume(codec, percent));
    EXPECT_EQ(percent, 17u);
    bool on = true;
    EXPECT_FALSE(mic.ReadMute(codec, on));
    EXPECT_FALSE(mic.SetBoost(codec, true));
    EXPECT_EQ(mic.Hold(codec) == nullptr, mic.UsesCoreAudio()) << "before Vista the hold needs no endpoint";
  }
}

TEST(Win32CaptureSystem, FindsAnEndpointByItsCaptureDescription) {
  Win32CaptureSystem system;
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
