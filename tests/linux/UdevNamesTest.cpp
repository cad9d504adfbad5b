/*
 * Checks the conversions between kernel device names and Windows-style ones, working on literal
 * strings so that no device or udev daemon is needed. One direction reads vendor and product IDs
 * out of a sysfs path or attribute text and yields no value for malformed input. The other builds
 * hardware IDs and notice paths from those numbers. The tests share no state.
 */
#include "platform/linux/UdevNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace aurivo {
namespace {

// The accepted form is bus:vendor:product.instance in hexadecimal. Thus "0005:0a1b:00c2.1" passes
// with lower-case digits, another bus number and a one-digit instance.
TEST(UdevNames, HidIdsComeFromTheKernelPathAlone) {
  struct Case {
    const char* devpath;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> ids;
  };
  const std::vector<Case> cases = {
      {"/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.3/0003:0A1B:00C2.0005/hidraw/hidraw0", {{0x0A1B, 0x00C2}}},
      {"/devices/virtual/misc/uhid/0003:046D:C52B.000A/hidraw/hidraw7", {{0x046D, 0xC52B}}},
      {"0005:0a1b:00c2.1", {{0x0A1B, 0x00C2}}},
      // The nearest HID device above the node wins.
      {"/devices/0003:1111:2222.0001/x/0003:3333:4444.0002/hidraw/hidraw1", {{0x3333, 0x4444}}},
      {"/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.3/hidraw/hidraw0", std::nullopt},
      {"/devices/x/0003:0A1B:00C2/hidraw/hidraw0", std::nullopt},       // no instance
      {"/devices/x/0003:0A1B:00G2.0001/hidraw/hidraw0", std::nullopt},  // not hexadecimal
      {"/devices/x/0003:0A1B:00C2.00z1/hidraw/hidraw0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<UsbIds> ids = HidIdsFromKernelPath(c.devpath);
    ASSERT_EQ(ids.has_value(), c.ids.has_value()) << c.devpath;
    // The assertion above made both sides agree, so past this point c.ids holds a value too.
    if (!ids) continue;
    EXPECT_EQ(ids->vendorId, c.ids->first) << c.devpath;
    EXPECT_EQ(ids->productId, c.ids->second) << c.devpath;
  }
}

TEST(UdevNames, HexAttributes) {
  EXPECT_EQ(ParseHexAttribute("0a1b\n"), 0x0A1B);
  EXPECT_EQ(ParseHexAttribute("00C2"), 0x00C2);
  EXPECT_EQ(ParseHexAttribute("03"), 0x03);
  // Refused are empty text, a lone newline, five digits, a 0x prefix, an inner space and a
  // non-hexadecimal letter.
  for (const char* bad : {"", "\n", "12345", "0x12", "1 2", "g1"}) EXPECT_FALSE(ParseHexAttribute(bad)) << bad;
}

TEST(UdevNames, HardwareIdAndNoticePathsTakeTheWindowsForm) {
  EXPECT_EQ(UsbHardwareId(0x0A1B, 0x00C2, 0x0100, 0), u"USB\\VID_0A1B&PID_00C2&REV_0100&MI_00");
  EXPECT_EQ(UsbHardwareId(0xABCD, 0xEF01, 0x2345, 0x0B), u"USB\\VID_ABCD&PID_EF01&REV_2345&MI_0B");
  EXPECT_EQ(HidNoticePath({0x0A1B, 0x00C2}, "/devices/u/0003:0A1B:00C2.0001/hidraw/hidraw0"),
            u"HID#VID_0A1B&PID_00C2#/devices/u/0003:0A1B:00C2.0001/hidraw/hidraw0");
  EXPECT_EQ(SoundNoticePath(UsbIds{0x0A1B, 0x00C2}, 0, "/devices/u/1-1/1-1:1.0/sound/card1"),
            u"USB#VID_0A1B&PID_00C2&MI_00#/devices/u/1-1/1-1:1.0/sound/card1");
  // Without IDs and interface number, just the USB# prefix and the path remain.
  EXPECT_EQ(SoundNoticePath(std::nullopt, std::nullopt, "/devices/u/sound/card1"), u"USB#/devices/u/sound/card1");
}

}  // namespace
}  // namespace aurivo
