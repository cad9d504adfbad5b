// The Windows microphone backend against a fake of the Windows layer below
// it: the capture device found by its USB path, the Core Audio path with
// its endpoint held or looked up per operation, the mixer path of old
// Windows, and which path the version selects.
#include "platform/win32/Win32MicControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace aurivo {
namespace {

// The same two ids appear in kPath below; if one changes, the other must follow, or the codec is
// no longer found by its path.
constexpr UsbIdentity kCodec{0x0A1B, 0x00C2};
constexpr char16_t kDescription[] = u"Microphone (Aurivo USB Audio)";
constexpr char16_t kPath[] =
    u"\\\\?\\USB#VID_0A1B&PID_00C2&MI_01#6&1a2b3c4d&0&0001#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";

// Windows as the test sets it up: the codec's capture device (when
// plugged) after the others, its Core Audio endpoint named by its
// description, and a mixer whose product name is the same; every call is
// counted and every change logged.
struct FakeWindows {
  // Set by Make before the backend is built.
  WindowsVersion version;
  // When false, the device is missing from the enumeration, endpoint lookups and mixer calls fail,
  // and endpoints already handed out fail as well.
  bool plugged = true;
  std::vector<CaptureDeviceInfo> otherDevices;
  // Step 24 of 0 to 32 reads as 75 %.
  std::uint32_t volumeStep = 24;
  std::uint32_t volumeStepCount = 33;  // steps 0 to 32
  bool muted = false;
  // When false, just the two automatic gain calls fail; the endpoint's volume and mute go on
  // working.
  bool hasAutoGain = true;
  // Both paths change this one flag: the endpoint through its automatic gain, the mixer through
  // kMux. The boost tests can therefore check the same field on either path.
  bool autoGain = false;
  // The range the mixer reports for the volume; mute and mux report 0 to 1.
  std::uint32_t mixerMinimum = 0;
  std::uint32_t mixerMaximum = 65535;

  unsigned versionQueries = 0;
  unsigned enumerations = 0;
  unsigned endpointLookups = 0;
  // Raised by the endpoint's constructor and lowered by its destructor, so 0 means that every
  // endpoint handed out has been destroyed.
  unsigned endpointsAlive = 0;
  unsigned mixerCalls = 0;
  // Holds successful changes in order. Reads and refused calls leave no entry, so comparing the
  // whole log also shows that nothing else was changed.
  std::vector<std::string> log;
};

// Keeps no state of its own, just a reference to the shared FakeWindows, which must outlive it.
// Endpoints made at different times therefore see the same volume, mute and gain.
class FakeEndpoint final : public CaptureEndpoint {
 public:
  explicit FakeEndpoint(FakeWindows& windows) : windows_(windows) { ++windows_.endpointsAlive; }
  ~FakeEndpoint() override { --windows_.endpointsAlive; }
  // A copy would not be counted on construction but would be on destruction, which would wrap the
  // unsigned count.
  FakeEndpoint(const FakeEndpoint&) = delete;
  FakeEndpoint& operator=(const FakeEndpoint&) = delete;

  bool VolumeStepInfo(std::uint32_t& step, std::uint32_t& stepCount) override {
    if (!windows_.plugged) return false;
    step = windows_.volumeStep;
    stepCount = windows_.volumeStepCount;
    return true;
  }
  // Refuses a level outside 0 to 1, then rounds to the nearest step: 0.37 of 32 is 11.84, which
  // gives step 12.
  bool SetVolumeScalar(float level) override {
    if (!windows_.plugged || level < 0.0f || level > 1.0f) return false;
    // The number of the highest step. The test for 0 keeps the unsigned subtraction from wrapping.
    const std::uint32_t top = windows_.volumeStepCount > 0 ? windows_.volumeStepCount - 1 : 0;
    windows_.volumeStep = static_cast<std::uint32_t>(std::lround(level * static_cast<float>(top)));
    // std::to_string writes six decimals, so tests build the expected text with the same call.
    windows_.log.push_back("scalar " + std::to_string(level));
    return true;
  }
  bool GetMute(bool& on) override {
    if (!windows_.plugged) return false;
    on = windows_.muted;
    return true;
  }
  bool SetMute(bool on) override {
    if (!windows_.plugged) return false;
    windows_.muted = on;
    windows_.log.push_back(on ? "mute 1" : "mute 0");
    return true;
  }
  bool GetAutoGain(bool& on) override {
    if (!windows_.plugged || !windows_.hasAutoGain) return false;
    on = windows_.autoGain;
    return true;
  }
  bool SetAutoGain(bool on) override {
    if (!windows_.plugged || !windows_.hasAutoGain) return false;
    windows_.autoGain = on;
    windows_.log.push_back(on ? "agc 1" : "agc 0");
    return true;
  }

 private:
  FakeWindows& windows_;
};

// Like the endpoint, it works on a FakeWindows owned elsewhere. The fixture's own instance and the
// one inside the backend thus share devices, counters and log.
class FakeCaptureSystem final : public CaptureSystem {
 public:
  explicit FakeCaptureSystem(FakeWindows& windows) : windows_(windows) {}

  WindowsVersion Version() override {
    ++windows_.versionQueries;
    return windows_.version;
  }
  // The codec comes last, after the primary entry and the other devices, which lets a test tell
  // the last match from the first.
  std::vector<CaptureDeviceInfo> CaptureDevices() override {
    ++windows_.enumerations;
    std::vector<CaptureDeviceInfo> devices{{true, u"", u"Primary Sound Capture Driver"}};
    devices.insert(devices.end(), windows_.otherDevices.begin(), windows_.otherDevices.end());
    if (windows_.plugged) devices.push_back({false, kPath, kDescription});
    return devices;
  }
  std::unique_ptr<CaptureEndpoint> FindEndpoint(const std::u16string& namePart) override {
    ++windows_.endpointLookups;
    // An empty name part would be found in every description, so it is refused. The lookup has
    // already been counted, so failed ones count too.
    if (!windows_.plugged || namePart.empty()) return nullptr;
    if (std::u16string(kDescription).find(namePart) == std::u16string::npos) return nullptr;
    return std::make_unique<FakeEndpoint>(windows_);
  }
  bool MixerRead(const std::u16string& captureName, MixerControl control, std::uint32_t& value, std::uint32_t& minimum,
                 std::uint32_t& maximum) override {
    if (!Matches(captureName)) return false;
    minimum = control == MixerControl::kVolume ? windows_.mixerMinimum : 0;
    maximum = control == MixerControl::kVolume ? windows_.mixerMaximum : 1;
    switch (control) {
      case MixerControl::kVolume: {
        // Scales the step to the mixer's range in whole numbers: step 15 of 32 reads as 15 * 65535
        // / 32 = 30719. With a step count of 1 the top is 0, and the value is 0 instead of a
        // division by zero.
        const std::uint32_t top = windows_.volumeStepCount > 0 ? windows_.volumeStepCount - 1 : 1;
        value = top == 0 ? 0 : windows_.volumeStep * windows_.mixerMaximum / top;
        break;
      }
      case MixerControl::kMute: value = windows_.muted ? 1 : 0; break;
      case MixerControl::kMux: value = windows_.autoGain ? 1 : 0; break;
    }
    return true;
  }
  bool MixerWrite(const std::u16string& captureName, MixerControl control, std::uint32_t value) override {
    if (!Matches(captureName)) return false;
    switch (control) {
      case MixerControl::kVolume: {
        const std::uint32_t top = windows_.volumeStepCount > 0 ? windows_.volumeStepCount - 1 : 0;
        // The reverse scaling also cuts off the fraction: 32767 * 32 / 65535 is just under 16 and
        // becomes step 15.
        windows_.volumeStep = windows_.mixerMaximum == 0 ? 0 : value * top / windows_.mixerMaximum;
        windows_.log.push_back("mixer volume " + std::to_string(value));
        break;
      }
      case MixerControl::kMute:
        // Any value but 0 counts as on, while the log keeps the number as it was written.
        windows_.muted = value != 0;
        windows_.log.push_back("mixer mute " + std::to_string(value));
        break;
      case MixerControl::kMux:
        windows_.autoGain = value != 0;
        windows_.log.push_back("mixer mux " + std::to_string(value));
        break;
    }
    return true;
  }

 private:
  // The mixer's product name compared with the capture name over the
  // shorter length, without regard to case (ASCII letters).
  bool Matches(const std::u16string& captureName) {
    // Counted before anything is refused, so a count of 0 proves that the mixer path was not even
    // tried.
    ++windows_.mixerCalls;
    // An empty name would be compared over no characters at all and so match, which is why it is
    // refused.
    if (!windows_.plugged || captureName.empty()) return false;
    const std::u16string product = kDescription;
    // Comparing over the shorter length lets a name that was cut short still match the full one.
    const std::size_t length = std::min(product.size(), captureName.size());
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    for (std::size_t i = 0; i < length; ++i) {
      if (lower(product[i]) != lower(captureName[i])) return false;
    }
    return true;
  }

  FakeWindows& windows_;
};

// GoogleTest builds a new fixture for each test, so the counters and the log start fresh. Within a
// test, every backend made here works on the same windows_ and adds to the same counts.
class Win32Mic : public ::testing::Test {
 protected:
  // The backend on the fake, on Windows 7 or on Windows XP.
  std::unique_ptr<Win32MicControl> Make(WindowsVersion version = {kWindowsNtFamily, 6, 1}) {
    windows_.version = version;
    return std::make_unique<Win32MicControl>(std::make_unique<FakeCaptureSystem>(windows_));
  }
  std::unique_ptr<Win32MicControl> MakeOld() { return Make({kWindowsNtFamily, 5, 1}); }

  // Declared before system_, which keeps a reference to it.
  FakeWindows windows_;
  // For calling FindCaptureName directly, without a backend in between.
  FakeCaptureSystem system_{windows_};
};

// Core Audio needs both the NT family and a major version of at least 6. The last row has the
// version but not the family, and the first stands for a query that gave nothing.
TEST(Win32MicVersion, CoreAudioFromNt6OnTheMixerElsewhere) {
  struct Case {
    WindowsVersion version;
    bool coreAudio;
  };
  const Case cases[] = {
      {{0, 0, 0}, false},                  // the query was refused
      {{kWindows9xFamily, 4, 10}, false},  // 98
      {{kWindows9xFamily, 4, 90}, false},  // Me
      {{kWindows9xFamily, 4, 0}, false},   // 95
      {{kWindowsNtFamily, 4, 0}, false},   // NT 4
      {{kWindowsNtFamily, 5, 0}, false},   // 2000
      {{kWindowsNtFamily, 5, 1}, false},   // XP
      {{kWindowsNtFamily, 5, 2}, false},   // Server 2003
      {{kWindowsNtFamily, 6, 0}, true},    // Vista
      {{kWindowsNtFamily, 6, 2}, true},    // 8, or later without a manifest
      {{kWindowsNtFamily, 10, 0}, true},   // 10 and 11
      {{kWindows9xFamily, 6, 0}, false},   // not the NT family
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsesCoreAudio(c.version), c.coreAudio)
        << c.version.platformId << " " << c.version.major << "." << c.version.minor;
  }
}

// The backend asks for the version once and keeps the answer through UsesCoreAudio and two reads.
// The count is checked before MakeOld, whose backend asks for itself.
TEST_F(Win32Mic, TheVersionIsAskedOnceAndSelectsThePath) {
  const auto mic = Make();
  EXPECT_TRUE(mic->UsesCoreAudio());
  std::uint32_t percent = 0;
  bool on = false;
  ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
  ASSERT_TRUE(mic->ReadMute(kCodec, on));
  EXPECT_EQ(windows_.versionQueries, 1u);
  EXPECT_EQ(windows_.mixerCalls, 0u) << "only one path is ever tried";
  EXPECT_FALSE(MakeOld()->UsesCoreAudio());
}

TEST_F(Win32Mic, CaptureNameIsTheLastMatchingDescription) {
  // The ids become four upper-case hex digits filled with zeros, so 0xc2 turns into 00C2.
  EXPECT_EQ(CaptureUsbPattern({0x0a1b, 0xc2}), u"\\\\?\\USB#VID_0A1B&PID_00C2");
  // The first path matches in spite of its lower case, the second has other ids, and the third has
  // the right ids but is a primary entry and is passed over. With the codec plugged in, its later
  // entry wins; without it, the first one here is left.
  windows_.otherDevices = {
      {false, u"\\\\?\\usb#vid_0a1b&pid_00c2&mi_02#first", u"Line (Aurivo)"},
      {false, u"\\\\?\\USB#VID_1111&PID_2222&MI_00#other", u"Webcam"},
      {true, u"\\\\?\\USB#VID_0A1B&PID_00C2#primary", u"Primary entry"},
  };
  EXPECT_EQ(FindCaptureName(system_, kCodec), kDescription);
  windows_.plugged = false;
  EXPECT_EQ(FindCaptureName(system_, kCodec), u"Line (Aurivo)");
  windows_.otherDevices.clear();
  EXPECT_EQ(FindCaptureName(system_, kCodec), u"");
  // A description of 300 characters comes back cut to kCaptureNameChars.
  windows_.otherDevices = {{false, u"\\\\?\\USB#VID_0A1B&PID_00C2#long", std::u16string(300, u'x')}};
  EXPECT_EQ(FindCaptureName(system_, kCodec), std::u16string(kCaptureNameChars, u'x'));
}

TEST_F(Win32Mic, CoreAudioPathReadsAndWritesTheEndpoint) {
  const auto mic = Make();
  std::uint32_t percent = 0;
  ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
  // Step 24 of 32: 2400 / 32 = 75.
  EXPECT_EQ(percent, 24u * 100 / 32);

  ASSERT_TRUE(mic->SetVolume(kCodec, 100));
  EXPECT_EQ(windows_.volumeStep, 32u);
  ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
  EXPECT_EQ(percent, 100u);
  ASSERT_TRUE(mic->SetVolume(kCodec, 37));
  EXPECT_EQ(windows_.volumeStep, 12u);  // the scalar 0.37 of 32 steps
  ASSERT_TRUE(mic->SetVolume(kCodec, 0));
  EXPECT_EQ(windows_.volumeStep, 0u);
  // 101 % becomes the scalar 1.01, which the fake refuses; the log compared below has no entry for
  // it.
  EXPECT_FALSE(mic->SetVolume(kCodec, 101)) << "Windows refuses a scalar above 1";

  bool on = false;
  ASSERT_TRUE(mic->SetMute(kCodec, true));
  ASSERT_TRUE(mic->ReadMute(kCodec, on));
  EXPECT_TRUE(on);
  ASSERT_TRUE(mic->SetBoost(kCodec, true));
  EXPECT_TRUE(windows_.autoGain);
  on = false;
  ASSERT_TRUE(mic->ReadBoost(kCodec, on));
  EXPECT_TRUE(on);

  // The endpoint is still found; the read fails because its automatic gain is missing.
  windows_.hasAutoGain = false;
  EXPECT_FALSE(mic->ReadBoost(kCodec, on));
  EXPECT_EQ(windows_.log, (std::vector<std::string>{"scalar " + std::to_string(1.0f),
                                                    "scalar " + std::to_string(static_cast<float>(37 * 0.01)),
                                                    "scalar " + std::to_string(0.0f), "mute 1", "agc 1"}));
  EXPECT_EQ(windows_.endpointsAlive, 0u) << "no endpoint outlives its operation";
}

// With no step above 0 there is nothing to divide by, and the read succeeds with 0. The starting
// value of 55 shows that the result was really written.
TEST_F(Win32Mic, AStepCountOfOneOrZeroReadsAsZeroPercent) {
  const auto mic = Make();
  for (std::uint32_t count : {0u, 1u}) {
    windows_.volumeStepCount = count;
    windows_.volumeStep = 0;
    std::uint32_t percent = 55;
    ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
    EXPECT_EQ(percent, 0u);
  }
}

TEST_F(Win32Mic, AHeldEndpointServesUntilTheVolumeIsSet) {
  const auto mic = Make();
  std::unique_ptr<MicHold> hold = mic->Hold(kCodec);
  ASSERT_NE(hold, nullptr);
  // Hold looks the endpoint up at once rather than at the first operation.
  EXPECT_EQ(windows_.endpointLookups, 1u);
  EXPECT_EQ(windows_.endpointsAlive, 1u);
  std::uint32_t percent = 0;
  bool on = true;
  ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
  ASSERT_TRUE(mic->ReadBoost(kCodec, on));
  ASSERT_TRUE(mic->ReadMute(kCodec, on));
  EXPECT_EQ(windows_.endpointLookups, 1u) << "the held endpoint serves every operation";
  EXPECT_EQ(windows_.enumerations, 1u);

  // Setting the volume lets the held endpoint go: the next operation looks
  // one up for itself.
  ASSERT_TRUE(mic->SetVolume(kCodec, 50));
  // The lookup count has not moved, so setting the volume still used the held endpoint. That
  // endpoint was then let go although the hold object still exists.
  EXPECT_EQ(windows_.endpointLookups, 1u);
  EXPECT_EQ(windows_.endpointsAlive, 0u);
  ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
  EXPECT_EQ(windows_.endpointLookups, 2u);
  EXPECT_EQ(windows_.endpointsAlive, 0u);
  // Its endpoint is already gone, so this must not lower the count a second time.
  hold.reset();

  // Destroying the hold lets its endpoint go; a later hold replaces an
  // earlier one.
  hold = mic->Hold(kCodec);
  // Each hold owns its own endpoint, so two are alive until one hold is destroyed.
  std::unique_ptr<MicHold> second = mic->Hold(kCodec);
  EXPECT_EQ(windows_.endpointsAlive, 2u);
  // Destroying the earlier hold must not disturb the later one, which is the one operations use
  // now.
  hold.reset();
  EXPECT_EQ(windows_.endpointsAlive, 1u);
  const unsigned lookups = windows_.endpointLookups;
  ASSERT_TRUE(mic->ReadMute(kCodec, on));
  EXPECT_EQ(windows_.endpointLookups, lookups) << "the later hold still serves";
  second.reset();
  EXPECT_EQ(windows_.endpointsAlive, 0u);
  ASSERT_TRUE(mic->ReadMute(kCodec, on));
  EXPECT_EQ(windows_.endpointLookups, lookups + 1);
}

TEST_F(Win32Mic, AFailedHoldHoldsNothing) {
  const auto mic = Make();
  std::unique_ptr<MicHold> hold = mic->Hold(kCodec);
  ASSERT_NE(hold, nullptr);
  // No capture path carries these ids, so there is no endpoint to hold. The first hold object is
  // still alive at this point but no longer serves the backend.
  EXPECT_EQ(mic->Hold({0x1111, 0x2222}), nullptr);
  // The failed hold replaced the first: operations look up for themselves.
  const unsigned lookups = windows_.endpointLookups;
  bool on = false;
  ASSERT_TRUE(mic->ReadMute(kCodec, on));
  EXPECT_EQ(windows_.endpointLookups, lookups + 1);
}

TEST_F(Win32Mic, MixerPathOnOldWindows) {
  const auto mic = MakeOld();
  ASSERT_TRUE(mic->SetVolume(kCodec, 50));  // 32767 of 65535
  // 50 % of 65535 is cut to 32767, and the fake turns that into 15.9995 steps, cut to 15.
  EXPECT_EQ(windows_.volumeStep, 15u);
  std::uint32_t percent = 0;
  ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
  // Step 15 reads as 30719 on the mixer's scale, which is 46.87 % of 65535, cut to 46.
  EXPECT_EQ(percent, 46u);  // step 15 of 32, read back through the mixer's scale
  ASSERT_TRUE(mic->SetBoost(kCodec, true));
  EXPECT_TRUE(windows_.autoGain);
  bool on = false;
  ASSERT_TRUE(mic->ReadBoost(kCodec, on));
  EXPECT_TRUE(on);
  ASSERT_TRUE(mic->SetMute(kCodec, true));
  on = false;
  ASSERT_TRUE(mic->ReadMute(kCodec, on));
  EXPECT_TRUE(on);
  ASSERT_TRUE(mic->SetMute(kCodec, false));
  EXPECT_EQ(windows_.log,
            (std::vector<std::string>{"mixer volume 32767", "mixer mux 1", "mixer mute 1", "mixer mute 0"}));
  EXPECT_EQ(windows_.endpointLookups, 0u) << "only one path is ever tried";

  // The read divides by the range, not the maximum; without a range it
  // reads 0 %.
  windows_.volumeStep = 32;
  // Step 32 reads as 65535. Over a range of 65535 - 5 = 65530 that is 100.008 %, cut to 100.
  windows_.mixerMinimum = 5;
  ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
  EXPECT_EQ(percent, static_cast<std::uint32_t>(65535.0 / 65530 * 100.0));
  // The minimum now equals the maximum, so the range is 0; the read still succeeds.
  windows_.mixerMinimum = 65535;
  ASSERT_TRUE(mic->ReadVolume(kCodec, percent));
  EXPECT_EQ(percent, 0u);

  // Another device's capture name is not found.
  EXPECT_FALSE(mic->ReadVolume({0x1111, 0x2222}, percent));
}

// On the mixer path a hold is an object without an endpoint, and making it does not even list the
// devices. A result that is not null therefore says nothing about the microphone being present.
TEST_F(Win32Mic, BeforeVistaTheHoldNeedsNoEndpoint) {
  const auto mic = MakeOld();
  EXPECT_NE(mic->Hold(kCodec), nullptr);
  windows_.plugged = false;
  EXPECT_NE(mic->Hold(kCodec), nullptr) << "the mixer is found by each operation";
  EXPECT_EQ(windows_.enumerations, 0u);
  EXPECT_EQ(windows_.endpointLookups, 0u);
}

// Runs the same calls on both paths. Each must fail and leave its output as it was, so percent
// stays 42 and on stays true.
TEST_F(Win32Mic, NothingIsFoundWithoutTheDevice) {
  windows_.plugged = false;
  for (const bool old : {false, true}) {
    const auto mic = old ? MakeOld() : Make();
    std::uint32_t percent = 42;
    EXPECT_FALSE(mic->ReadVolume(kCodec, percent));
    EXPECT_EQ(percent, 42u);
    bool on = true;
    EXPECT_FALSE(mic->ReadMute(kCodec, on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(mic->SetMute(kCodec, true));
    EXPECT_FALSE(mic->SetVolume(kCodec, 10));
    EXPECT_FALSE(mic->SetBoost(kCodec, true));
    EXPECT_FALSE(mic->ReadBoost(kCodec, on));
  }
  // On the Core Audio path, unlike the mixer path, a missing device shows already when the hold is
  // asked for.
  EXPECT_EQ(Make()->Hold(kCodec), nullptr);
  EXPECT_TRUE(windows_.log.empty());
}

}  // namespace
}  // namespace aurivo
