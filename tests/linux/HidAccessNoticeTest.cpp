/*
 * Checks the text HidAccessNotice builds from a list of refused hidraw nodes, the sought device
 * and a rule path, and the cases where it returns no text at all.
 */
#include "platform/linux/DeviceEventPump.h"

#include <gtest/gtest.h>

#include <vector>

namespace aurivo {
namespace {

TEST(HidAccessNotice, NamesTheSoughtDevicesNodesTheRuleAndTheTwoCommands) {
  const std::vector<DeniedHidNode> denied = {
      {"/dev/hidraw0", 0x046D, 0xC52B},  // another device: not ours to report
      {"/dev/hidraw2", 0x0A1B, 0x00C2},
      {"/dev/hidraw3", 0x0A1B, 0x00C2},
  };
  const std::optional<std::string> notice =
      HidAccessNotice(denied, {0x0A1B, 0x00C2, false}, "/usr/share/aurivo/70-aurivo.rules");
  ASSERT_TRUE(notice.has_value());
  // Both ids come out as four lowercase hex digits, so 0x00C2 reads 00c2, and the two matching
  // nodes share one notice.
  EXPECT_EQ(*notice,
            "Aurivo found the audio device 0a1b:00c2 but may not open its control interface /dev/hidraw2, "
            "/dev/hidraw3: the udev rule that gives the user at this seat access to it is not installed.\n"
            "Install the rule and apply it (or unplug the device and plug it in again):\n"
            "  sudo install -m 644 /usr/share/aurivo/70-aurivo.rules /etc/udev/rules.d/\n"
            "  sudo udevadm trigger --action=change --subsystem-match=hidraw\n");
}

TEST(HidAccessNotice, NothingWhenTheDeviceIsOpenOrNoneOfItsNodesWasRefused) {
  const std::vector<DeniedHidNode> denied = {{"/dev/hidraw0", 0x046D, 0xC52B}, {"/dev/hidraw2", 0x0A1B, 0x00C2}};
  EXPECT_FALSE(HidAccessNotice(denied, {0x0A1B, 0x00C2, true}, "r"));
  // The vendor matches hidraw2 but product 00C3 does not, so both ids have to agree.
  EXPECT_FALSE(HidAccessNotice(denied, {0x0A1B, 0x00C3, false}, "r"));
  EXPECT_FALSE(HidAccessNotice({}, {0x0A1B, 0x00C2, false}, "r"));
}

}  // namespace
}  // namespace aurivo
