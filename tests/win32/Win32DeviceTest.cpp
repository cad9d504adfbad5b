// The device-facing Windows backends against the real system services
// (under Wine: a virtual HID mouse and keyboard, no codec, no driver, no
// audio device).
#include <gtest/gtest.h>

#include "device/DeviceDiscovery.h"
#include "device/HidChannel.h"
#include "platform/api/Backends.h"
#include "platform/win32/Win32AudioDevices.h"
#include "platform/win32/Win32DriverPort.h"
#include "platform/win32/Win32HidBus.h"

namespace aurivo {
namespace {

TEST(Win32HidBus, OpensAPresentInterfaceByItsIds) {
  Win32HidBus bus;
  const auto paths = bus.PresentInterfaces();
  ASSERT_FALSE(paths.empty()) << "no HID interface present";

  // The first present interface, found again through the channel's open.
  auto first = bus.Open(paths.front());
  ASSERT_TRUE(first);
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  ASSERT_TRUE(first->Attributes(vendor, product));
  first.reset();

  auto device = OpenHidDevice(bus, vendor, product);
  ASSERT_TRUE(device);
  std::uint16_t v = 0;
  std::uint16_t p = 0;
  ASSERT_TRUE(device->Attributes(v, p));
  EXPECT_EQ(v, vendor);
  EXPECT_EQ(p, product);
  std::uint16_t output = 0;
  std::uint16_t input = 0;
  device->ReportLengths(output, input);
  EXPECT_GT(input, 0u) << "an input device has input reports";
  EXPECT_EQ(GetInputReportLength(*device), input);
  EXPECT_EQ(GetOutputReportLength(*device), output);
  // It is no codec: a device without a 5-byte output report is refused.
  if (output < kCommandReportBytes) {
    EXPECT_EQ(WriteCodecRegister(*device, 0x0100, 0), 1u);
    EXPECT_EQ(SendIdleReport(*device), 1u);
  }

  EXPECT_EQ(OpenHidDevice(bus, 0x0A1B, 0x00C2), nullptr);
}

TEST(Win32DriverPort, AMissingDriverFailsToOpen) {
  Win32DriverPort port;
  DriverChannel channel(port);
  channel.SetDriverDevicePath(0x0A1B, 0x00C2);
  std::uint32_t state = 0;
  EXPECT_EQ(channel.QueryDriverState(state), 1u);
  EXPECT_EQ(channel.SendSpeakerLayout(0, {}), 1u);
  EXPECT_EQ(channel.SendRoomEffect(0), 1u);
  std::uint32_t value = 0;
  EXPECT_EQ(channel.QueryDriverValue(0, value), 1u);
}

TEST(Win32AudioDevices, FindsNoSupportedDeviceWithoutTheCodec) {
  Win32AudioDevices audio;
  for (const std::u16string& id : audio.FirstHardwareIds()) EXPECT_FALSE(id.empty());
  auto cipher = MakeDesCipher();
  EXPECT_EQ(FindDevice(audio, *cipher, std::u16string(AURIVO_DATA_DIR_WIDE) + u"\\"), u"");
}

}  // namespace
}  // namespace aurivo
