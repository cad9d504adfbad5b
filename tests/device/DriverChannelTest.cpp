/*
 * Checks a DriverChannel against a simulated codec by its result codes, the state left in the
 * codec and the exact bytes of the wire log. The fixture plugs the codec in and gives the channel
 * a port made from it; a test then sets the device path, without which requests end in 1 and reach
 * nothing. A refused request gives 2, and a value exchange that brings no data gives 3.
 */
#include "device/DriverChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimCodec.h"

namespace aurivo {
namespace {

using Log = std::vector<std::string>;

class Driver : public ::testing::Test {
 protected:
  Driver() { codec_.Plug(); }

  // Declared first, as port_ is made from it and channel_ refers to the port.
  sim::SimCodec codec_;
  std::unique_ptr<DriverPort> port_ = codec_.MakeDriverPort();
  DriverChannel channel_{*port_};
};

TEST_F(Driver, PathIsFormedFromTheIds) {
  channel_.SetDriverDevicePath(0x0A1B, 0x00C2);
  EXPECT_EQ(channel_.devicePath(), u"\\\\.\\Class#AurivoExtension&0A1B&00C2");
  // Ids are written as four upper-case hex digits, so 0x1 becomes 0001.
  channel_.SetDriverDevicePath(0xabcd, 0x1);
  EXPECT_EQ(channel_.devicePath(), u"\\\\.\\Class#AurivoExtension&ABCD&0001");
}

TEST_F(Driver, WithoutAPathNothingIsTouched) {
  std::uint32_t value = 7;
  EXPECT_EQ(channel_.QueryDriverState(value), 1u);
  EXPECT_EQ(channel_.SendSpeakerLayout(1, {}), 1u);
  EXPECT_EQ(channel_.QueryDriverValue(0, value), 1u);
  EXPECT_EQ(channel_.SendRoomEffect(2), 1u);
  EXPECT_EQ(value, 7u);
  EXPECT_TRUE(codec_.wireLog().empty());
}

TEST_F(Driver, RequestsHaveTheirExactLayout) {
  channel_.SetDriverDevicePath(sim::kVendorId, sim::kProductId);
  std::uint32_t state = 0;
  EXPECT_EQ(channel_.QueryDriverState(state), 0u);
  EXPECT_EQ(state, codec_.driverState());
  EXPECT_EQ(channel_.SendRoomEffect(3), 0u);
  EXPECT_EQ(codec_.roomEffect(), 3u);
  // The exchange works both ways: 0x11223344 goes into slot 5, and value receives what the slot
  // held before.
  std::uint32_t value = 0x11223344;
  EXPECT_EQ(channel_.QueryDriverValue(5, value), 0u);
  EXPECT_EQ(value, 0u);  // the driver held nothing yet
  EXPECT_EQ(codec_.driverValue(5), 0x11223344u);

  SpeakerValues values{};
  values[0] = 1.0f;     // 3f800000
  values[15] = -90.0f;  // c2b40000
  EXPECT_EQ(channel_.SendSpeakerLayout(1, values), 0u);
  EXPECT_EQ(codec_.virtualEnable(), 1u);
  EXPECT_EQ(codec_.speakerValues(), values);

  const std::string zeros14 = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  // 72 bytes follow the control code: four zeros, the enable word 1, then sixteen little-endian
  // floats (4 + 4 + 16 * 4). 1.0f, 3f800000, therefore reads 00 00 80 3f.
  std::string layout = "drv 00223140 00 00 00 00 01 00 00 00 00 00 80 3f";
  for (int i = 1; i < 15; ++i) layout += " 00 00 00 00";
  layout += " 00 00 b4 c2";
  EXPECT_EQ(codec_.wireLog(), (Log{"drv 00223190 01 00 00 00 00 00 00 00", "drv 002230F0 00 00 00 00 03 00 00 00",
                                   "drv 00223028 01 00 05 00 44 33 22 11", layout}));
  EXPECT_EQ(layout.size(), std::string("drv 00223140").size() + 72 * 3);
}

TEST_F(Driver, FailuresHaveTheirCodes) {
  channel_.SetDriverDevicePath(sim::kVendorId, sim::kProductId);
  std::uint32_t value = 9;
  codec_.SetValueExchangeReturnsNoData(true);
  EXPECT_EQ(channel_.QueryDriverValue(0, value), 3u);
  EXPECT_EQ(value, 9u);

  codec_.FailDriverRequest(1);
  EXPECT_EQ(channel_.SendRoomEffect(1), 2u);
  EXPECT_EQ(codec_.roomEffect(), 0u);

  codec_.Unplug();
  // Drops the lines of the earlier requests, so that the log below holds just the failed open.
  codec_.ClearWireLog();
  EXPECT_EQ(channel_.SendRoomEffect(1), 1u);
  EXPECT_EQ(codec_.wireLog(), Log{"drv open-failed"});

  // Another device's path does not open.
  codec_.Plug();
  channel_.SetDriverDevicePath(0x0A1B, 0x00C3);
  EXPECT_EQ(channel_.QueryDriverState(value), 1u);
}

}  // namespace
}  // namespace aurivo
