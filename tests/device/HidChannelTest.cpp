/*
 * Runs the register, control bit and idle report functions, and the search for a HID device,
 * against a simulated codec. Tests compare return codes, codec state and the logged report bytes.
 * Open() clears the log once the device is open, so what follows comes from the operation under
 * test. Report lengths and failures are set on the codec, and the lengths are set before the
 * device is opened.
 */
#include "device/HidChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimCodec.h"

namespace aurivo {
namespace {

using Log = std::vector<std::string>;

class HidChannel : public ::testing::Test {
 protected:
  HidChannel() { codec_.Plug(); }

  // Opens the codec and clears the log of the open.
  std::unique_ptr<HidDevice> Open() {
    auto device = OpenHidDevice(*bus_, sim::kVendorId, sim::kProductId);
    codec_.ClearWireLog();
    return device;
  }

  sim::SimCodec codec_;
  std::unique_ptr<HidBus> bus_ = codec_.MakeHidBus();
};

TEST_F(HidChannel, WritesARegisterWithTwoReports) {
  auto device = Open();
  ASSERT_TRUE(device);
  EXPECT_EQ(WriteCodecRegister(*device, 0x0100, 0x80), 0u);
  // The first report carries the register number, low byte first, and ends in 10: 0x0100 gives 00
  // 01. The second has the value 80 in place of the low byte, keeps the high byte 01 and ends in
  // 20.
  EXPECT_EQ(codec_.wireLog(), (Log{"hid out 00 60 00 01 10", "hid out 00 60 80 01 20"}));
  EXPECT_EQ(codec_.Register(0x0100), 0x80);
}

TEST_F(HidChannel, ReadsARegisterFromByteTwo) {
  auto device = Open();
  std::uint8_t value = 0;
  EXPECT_EQ(ReadCodecRegister(*device, 0x0129, value), 0u);
  EXPECT_EQ(value, 0xE4);
  // A read sends just the address report; the value is byte 2 of the answer, counted from 0.
  EXPECT_EQ(codec_.wireLog(), (Log{"hid out 00 60 29 01 10", "hid in 00 00 e4 00 00"}));
}

TEST_F(HidChannel, ControlBitsAndIdleReports) {
  auto device = Open();
  struct Case {
    ControlBits bits;
    std::string report;
  };
  // Bits 0 to 7 fill byte 2 from its lowest bit up; bits 8 and 9 are added to 3c in the last byte.
  // In the third case bits 0, 2 and 7 give 01 + 04 + 80 = 85, and bit 9 gives 3c + 02 = 3e.
  for (const Case& c : {Case{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "hid out 00 60 00 ff 3c"},
                        Case{{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, "hid out 00 60 00 ff 3f"},
                        Case{{1, 0, 1, 0, 0, 0, 0, 1, 0, 1}, "hid out 00 60 85 ff 3e"}}) {
    codec_.ClearWireLog();
    EXPECT_EQ(WriteControlBits(*device, c.bits), 0u);
    EXPECT_EQ(codec_.wireLog(), Log{c.report});
    EXPECT_EQ(codec_.controlBits(), c.bits);
  }

  codec_.SetControlBits({0, 1, 0, 0, 0, 0, 0, 0, 1, 0});
  codec_.ClearWireLog();
  ControlBits read{};
  EXPECT_EQ(ReadControlBits(*device, read), 0u);
  EXPECT_EQ(read, (ControlBits{0, 1, 0, 0, 0, 0, 0, 0, 1, 0}));
  // In the answer bits 0 to 7 are in byte 2 and bit 8 is the lowest bit of byte 3, so bits 1 and 8
  // read 02 01.
  EXPECT_EQ(codec_.wireLog(), (Log{"hid out 00 60 00 00 30", "hid in 00 00 02 01 00"}));

  codec_.ClearWireLog();
  EXPECT_EQ(SendIdleReport(*device), 0u);
  EXPECT_EQ(codec_.wireLog(), Log{"hid out 00 00 00 00 00"});
}

TEST_F(HidChannel, LongerReportsArePaddedWithZeros) {
  // The five bytes of the request stay in front and three zeros fill it up to 8; the answer comes
  // in its full 6 bytes.
  codec_.SetReportLengths(8, 6);
  auto device = Open();
  std::uint8_t value = 0;
  EXPECT_EQ(ReadCodecRegister(*device, 0x018B, value), 0u);
  EXPECT_EQ(codec_.wireLog(), (Log{"hid out 00 60 8b 01 10 00 00 00", "hid in 00 00 a3 00 00 00"}));
}

// Sets up one failure, runs one operation and checks its code; the caller's
// value or bits stay as they were on failure.
struct FaultCase {
  const char* name;
  // Lengths of 5 both ways are enough for each of the operations, so a row changes just what it
  // tests.
  std::uint16_t outputLength = 5;
  std::uint16_t inputLength = 5;
  // Which report of an operation fails, counted from 1; 0 lets them through.
  unsigned failOutput = 0;
  unsigned failInput = 0;
  // The code expected from each operation, 0 for success.
  std::uint32_t write = 0;
  std::uint32_t read = 0;
  std::uint32_t writeBits = 0;
  std::uint32_t readBits = 0;
  std::uint32_t idle = 0;
};

TEST_F(HidChannel, EveryResultCode) {
  // The same failure has different codes per operation. Refusing the second output report hits
  // just the register write (3), as the others send one. An input of 4 bytes still holds a
  // register value, but reading the control bits then gives 5.
  const std::vector<FaultCase> cases = {
      {"no output length", 0, 5, 0, 0, 1, 1, 1, 1, 1},     {"output of 4 bytes", 4, 5, 0, 0, 1, 1, 2, 2, 1},
      {"first report refused", 5, 5, 1, 0, 2, 2, 3, 3, 2}, {"second report refused", 5, 5, 2, 0, 3, 0, 0, 0, 0},
      {"no input length", 5, 0, 0, 0, 0, 3, 0, 4, 0},      {"input of 2 bytes", 5, 2, 0, 0, 0, 3, 0, 5, 0},
      {"input of 4 bytes", 5, 4, 0, 0, 0, 0, 0, 5, 0},     {"input not delivered", 5, 5, 0, 1, 0, 4, 0, 6, 0},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Opens a new device for each operation. Failures are armed after the open, so that they count
    // from the operation's own first report, and disarmed before the next one.
    auto run = [&](auto operation) {
      codec_.SetReportLengths(c.outputLength, c.inputLength);
      auto device = Open();
      codec_.FailOutputReport(c.failOutput);
      codec_.FailInputReport(c.failInput);
      const std::uint32_t code = operation(*device);
      codec_.FailOutputReport(0);
      codec_.FailInputReport(0);
      return code;
    };
    EXPECT_EQ(run([](HidDevice& d) { return WriteCodecRegister(d, 0x0122, 0x11); }), c.write);
    // Not what register 0x0129 holds (0xE4), so a write to value on failure would be noticed.
    std::uint8_t value = 0x5A;
    EXPECT_EQ(run([&](HidDevice& d) { return ReadCodecRegister(d, 0x0129, value); }), c.read);
    if (c.read != 0) {
      EXPECT_EQ(value, 0x5A);
    }
    EXPECT_EQ(run([](HidDevice& d) { return WriteControlBits(d, ControlBits{}); }), c.writeBits);
    ControlBits bits{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(run([&](HidDevice& d) { return ReadControlBits(d, bits); }), c.readBits);
    if (c.readBits != 0) {
      EXPECT_EQ(bits, (ControlBits{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    }
    EXPECT_EQ(run([](HidDevice& d) { return SendIdleReport(d); }), c.idle);
  }
}

TEST_F(HidChannel, ShortReportsSendNothing) {
  // One byte too short for a report. The codes are checked in EveryResultCode; here it matters
  // that nothing goes out, not even a first report.
  codec_.SetReportLengths(4, 5);
  auto device = Open();
  std::uint8_t value = 0;
  ControlBits bits{};
  WriteCodecRegister(*device, 0x0100, 1);
  ReadCodecRegister(*device, 0x0100, value);
  WriteControlBits(*device, bits);
  ReadControlBits(*device, bits);
  SendIdleReport(*device);
  EXPECT_TRUE(codec_.wireLog().empty());
}

TEST_F(HidChannel, ADeviceUnpluggedMidSequenceFailsCleanly) {
  auto device = Open();
  codec_.Unplug();
  EXPECT_EQ(WriteCodecRegister(*device, 0x0100, 1), 1u);
  EXPECT_EQ(SendIdleReport(*device), 1u);
  device.reset();
  // Neither failed operation left a line; the one line comes from reset().
  EXPECT_EQ(codec_.wireLog(), Log{"hid close"});
}

TEST_F(HidChannel, OpensTheFirstMatchingInterfaceThatOpens) {
  // No interface with the IDs: the whole bus is walked, nothing opens.
  codec_.Unplug();
  codec_.interfacesBefore = {{u"\\\\?\\HID#mouse", 0x845E, 0x0001}};
  EXPECT_EQ(OpenHidDevice(*bus_, sim::kVendorId, sim::kProductId), nullptr);
  EXPECT_TRUE(codec_.wireLog().empty());

  // A matching interface that does not open, or whose attributes cannot be
  // read, is passed over.
  codec_.Plug();
  // The last two values tell whether the interface opens and whether its attributes can be read.
  // Both entries come before the codec, yet the log shows one open, the codec's.
  codec_.interfacesBefore = {{u"\\\\?\\HID#locked", sim::kVendorId, sim::kProductId, false, true},
                             {u"\\\\?\\HID#mute", sim::kVendorId, sim::kProductId, true, false}};
  auto device = OpenHidDevice(*bus_, sim::kVendorId, sim::kProductId);
  ASSERT_TRUE(device);
  EXPECT_EQ(codec_.wireLog(), Log{"hid open"});
  // Closed before the log is cleared, or its close line would fail the empty-log check below.
  device.reset();

  // Two interfaces with the IDs: the first in enumeration order, every time.
  codec_.interfacesBefore = {{u"\\\\?\\HID#twin", sim::kVendorId, sim::kProductId}};
  codec_.ClearWireLog();
  for (int i = 0; i < 2; ++i) {
    device = OpenHidDevice(*bus_, sim::kVendorId, sim::kProductId);
    ASSERT_TRUE(device);
    // An output length of 0 tells the twin from the codec, and opening it leaves nothing in the
    // codec's log.
    EXPECT_EQ(GetOutputReportLength(*device), 0u) << "the twin, not the codec";
  }
  EXPECT_TRUE(codec_.wireLog().empty());
}

}  // namespace
}  // namespace aurivo
