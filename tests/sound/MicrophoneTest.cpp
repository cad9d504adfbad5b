/*
 * Checks access to the microphone of the USB device through its two system paths: Core Audio for
 * Windows version class 6 and the older mixer for class 5. Both find the device by its vendor and
 * product ids and use percentages and 0 or 1 switches towards the caller. The simulated microphone
 * has 32 volume steps, so the expected percentages include its rounding. When the device is not
 * found, calls return false and leave their outputs untouched.
 */
#include "sound/Microphone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimAudio.h"

namespace aurivo {
namespace {

class Mic : public ::testing::Test {
 protected:
  Mic() { codec_.Plug(); }

  // The order matters: the audio simulation refers to the codec, and the endpoint is made from the
  // audio simulation.
  sim::SimCodec codec_;
  sim::SimAudio audio_{codec_};
  std::unique_ptr<MicEndpoint> system_ = audio_.MakeMicEndpoint();
};

TEST_F(Mic, CaptureNameIsTheLastMatchingDescription) {
  // The ids are written as four upper-case hex digits, with 0xc2 padded to 00C2.
  EXPECT_EQ(CaptureUsbPattern(0x0a1b, 0xc2), u"\\\\?\\USB#VID_0A1B&PID_00C2");
  audio_.otherCaptureDevices = {
      {false, u"\\\\?\\usb#vid_0a1b&pid_00c2&mi_02#first", u"Line (Aurivo)"},
      {false, u"\\\\?\\USB#VID_1111&PID_2222&MI_00#other", u"Webcam"},
  };
  // Two devices match here, the other one in lower case, so the comparison ignores case and the
  // later match wins. Once the codec is unplugged, the earlier one is all that remains.
  EXPECT_EQ(FindCaptureName(*system_, sim::kVendorId, sim::kProductId), sim::kCaptureDescription);
  codec_.Unplug();
  EXPECT_EQ(FindCaptureName(*system_, sim::kVendorId, sim::kProductId), u"Line (Aurivo)");
  audio_.otherCaptureDevices.clear();
  EXPECT_EQ(FindCaptureName(*system_, sim::kVendorId, sim::kProductId), u"");
}

TEST_F(Mic, CoreAudioPathReadsAndWritesTheEndpoint) {
  Microphone mic(*system_, 6);
  std::uint32_t percent = 0;
  ASSERT_TRUE(mic.ReadVolume(sim::kVendorId, sim::kProductId, percent));
  // Step 24 of 32 is 75 %.
  EXPECT_EQ(percent, 24u * 100 / 32);

  ASSERT_TRUE(mic.SetVolume(sim::kVendorId, sim::kProductId, 100));
  EXPECT_EQ(audio_.mic.volumeStep, 32u);
  ASSERT_TRUE(mic.ReadVolume(sim::kVendorId, sim::kProductId, percent));
  EXPECT_EQ(percent, 100u);
  ASSERT_TRUE(mic.SetVolume(sim::kVendorId, sim::kProductId, 0));
  EXPECT_EQ(audio_.mic.volumeStep, 0u);

  // 7 is neither on nor off, so a read that fails to write its result would be noticed.
  std::uint32_t on = 7;
  ASSERT_TRUE(mic.SetMute(sim::kVendorId, sim::kProductId, 1));
  ASSERT_TRUE(mic.ReadMute(sim::kVendorId, sim::kProductId, on));
  EXPECT_EQ(on, 1u);
  ASSERT_TRUE(mic.SetBoost(sim::kVendorId, sim::kProductId, 1));
  EXPECT_TRUE(audio_.mic.autoGain);
  ASSERT_TRUE(mic.ReadBoost(sim::kVendorId, sim::kProductId, on));
  EXPECT_EQ(on, 1u);

  audio_.mic.hasAutoGain = false;
  EXPECT_FALSE(mic.ReadBoost(sim::kVendorId, sim::kProductId, on));
  // Only the writes appear in the log; the reads in between leave no line.
  EXPECT_EQ(codec_.wireLog(),
            (std::vector<std::string>{"mic volume 100", "mic volume 0", "mic mute 1", "mic boost 1"}));
}

TEST_F(Mic, AStepCountOfOneOrZeroReadsAsZeroPercent) {
  Microphone mic(*system_, 6);
  // With at most one step there is no range to divide by, so the read must succeed with 0 % and
  // replace the 55 set beforehand.
  for (std::uint32_t count : {0u, 1u}) {
    audio_.mic.volumeStepCount = count;
    audio_.mic.volumeStep = 0;
    std::uint32_t percent = 55;
    ASSERT_TRUE(mic.ReadVolume(sim::kVendorId, sim::kProductId, percent));
    EXPECT_EQ(percent, 0u);
  }
}

TEST_F(Mic, MixerPathOnOldWindows) {
  Microphone mic(*system_, 5);
  // 32767 * 32 / 65535 is just below 16 and is cut to step 15. Read back, step 15 is 30719 on the
  // mixer's scale, or 46.9 %, cut to 46. The 50 % that was set therefore does not come back.
  ASSERT_TRUE(mic.SetVolume(sim::kVendorId, sim::kProductId, 50));  // 32767 of 65535
  EXPECT_EQ(audio_.mic.volumeStep, 15u);
  std::uint32_t percent = 0;
  ASSERT_TRUE(mic.ReadVolume(sim::kVendorId, sim::kProductId, percent));
  EXPECT_EQ(percent, 46u);  // step 15 of 32, read back through the mixer's scale
  ASSERT_TRUE(mic.SetBoost(sim::kVendorId, sim::kProductId, 1));
  EXPECT_TRUE(audio_.mic.autoGain);

  std::uint32_t value = 0;
  // Both limits start at 9 so that the 0 and 65535 checked below must have been filled in by the
  // call.
  std::uint32_t minimum = 9;
  std::uint32_t maximum = 9;
  EXPECT_EQ(MixerControlAccess(*system_, sim::kVendorId, sim::kProductId, kMixerReadVolume, value, minimum, maximum),
            1u);
  EXPECT_EQ(minimum, 0u);
  EXPECT_EQ(maximum, 65535u);
  // An action number the function does not know returns 0, as do ids that match no device.
  EXPECT_EQ(MixerControlAccess(*system_, sim::kVendorId, sim::kProductId, 6, value, minimum, maximum), 0u);
  EXPECT_EQ(MixerControlAccess(*system_, 0x1111, 0x2222, kMixerReadVolume, value, minimum, maximum), 0u);
}

TEST_F(Mic, NothingIsFoundWithoutTheDevice) {
  codec_.Unplug();
  // Both paths must treat a missing device alike, and the 42 must survive the failed read.
  for (int versionClass : {6, 5}) {
    Microphone mic(*system_, versionClass);
    std::uint32_t percent = 42;
    EXPECT_FALSE(mic.ReadVolume(sim::kVendorId, sim::kProductId, percent));
    EXPECT_EQ(percent, 42u);
    EXPECT_FALSE(mic.SetMute(sim::kVendorId, sim::kProductId, 1));
    EXPECT_FALSE(mic.HoldEndpoint(sim::kVendorId, sim::kProductId));
  }
}

}  // namespace
}  // namespace aurivo
