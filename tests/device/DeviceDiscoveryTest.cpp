/*
 * Follows a device from the signed list to its removal: reading IDs out of a path, matching
 * hardware IDs against patterns, searching the audio devices, opening the one found and forgetting
 * it again. The fixture takes its bus, audio devices and driver port from one simulated codec, so
 * plugging or unplugging that codec changes what all of them report. Tests that need a list write
 * a signed AudioConfig.cfg into a temporary folder first, then load it themselves or let
 * FindDevice read it from there. The codec's wire log shows whether each opened handle was closed.
 */
#include "device/DeviceDiscovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "platform/sim/SimCodec.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

using Log = std::vector<std::string>;

TEST(ParseVidPid, ReadsTheTwoMarkers) {
  struct Case {
    std::u16string text;
    std::uint16_t vendor;
    std::uint16_t product;
  };
  // The table fixes the parsing rules. At most four hex digits are read, so 12345 gives 0x1234,
  // and reading stops at the first other character, so 0AZZ gives 0x0A. The markers are accepted
  // as "VID_" or "Vid_" but not in all lower case. A product without a vendor gives 0 for both,
  // while a product standing before the vendor is still taken, and the first of two products wins.
  const std::vector<Case> cases = {
      {u"USB\\VID_0A1B&PID_00C2&REV_0100&MI_00", 0x0A1B, 0x00C2},
      {u"\\\\?\\HID#Vid_12ab&Pid_34CD&MI_03#x", 0x12AB, 0x34CD},
      {u"usb\\vid_0a1b&pid_00c2", 0, 0},
      {u"VID_0A1B only", 0x0A1B, 0},
      {u"PID_00C2 alone", 0, 0},
      {u"VID_0AZZ&PID_1", 0x0A, 0x1},
      {u"VID_12345&PID_ABCDE", 0x1234, 0xABCD},
      {u"PID_0001&VID_0002&PID_0003", 0x0002, 0x0001},
      {u"VID_", 0, 0},
  };
  for (const Case& c : cases) {
    // Neither start value is expected in any case, so the zeros in the table prove that both
    // outputs are written even when no marker is found.
    std::uint16_t vendor = 0xFFFF;
    std::uint16_t product = 0xFFFF;
    ParseVidPid(c.text, vendor, product);
    EXPECT_EQ(vendor, c.vendor) << ToUtf8(c.text);
    EXPECT_EQ(product, c.product) << ToUtf8(c.text);
  }
}

// A program folder whose configuration lists the given patterns, signed.
class Discovery : public ::testing::Test {
 protected:
  // Every test starts with the codec plugged in; those that need it absent call Unplug themselves.
  Discovery() { codec_.Plug(); }

  // Writes lines of the form "D1=pattern,signature". The running number keeps the keys distinct,
  // because a repeated key would have the first value examined again instead of its own.
  void WriteList(const std::vector<std::string>& patterns) {
    std::string text = "[USB_VID_PID]\r\n";
    int n = 0;
    for (const std::string& pattern : patterns) {
      text += "D" + std::to_string(++n) + "=" + pattern + "," +
              SignDevicePattern(*cipher_, pattern, BuildDeviceListKey()) + "\r\n";
    }
    dir_.Write("AudioConfig.cfg", text);
  }
  // The result code of the load is dropped, so a list that failed to load shows up here only as
  // one without entries.
  std::unique_ptr<CDeviceIdMgr> LoadedList() {
    auto list = std::make_unique<CDeviceIdMgr>(*cipher_, BuildDeviceListKey());
    list->LoadDeviceList(ProgramFolder() + u"AudioConfig.cfg", u"USB_VID_PID");
    return list;
  }
  // Ends in a backslash because file names are appended to it directly, as LoadedList does.
  std::u16string ProgramFolder() const { return FromFsPath(dir_.path()) + u"\\"; }

  test::TempDir dir_;
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  // Must stay declared before the bus, the audio devices and the port, whose initializers call it;
  // driver_ in turn needs port_. Members are destroyed in reverse order, so the codec also
  // outlives them.
  sim::SimCodec codec_;
  std::unique_ptr<HidBus> bus_ = codec_.MakeHidBus();
  std::unique_ptr<AudioDevices> audio_ = codec_.MakeAudioDevices();
  std::unique_ptr<DriverPort> port_ = codec_.MakeDriverPort();
  DriverChannel driver_{*port_};
};

TEST_F(Discovery, WildcardsAndLetterCase) {
  // One pattern is in capitals and one in small letters, to show that both the letters and the
  // wildcard X match in either case.
  WriteList({"USB\\VID_0A1B&PID_00XX&REV_0100&MI_00", "usb\\vid_1234&pid_5678&rev_xxxx&mi_01"});
  const auto list = LoadedList();
  ASSERT_EQ(list->entries().size(), 2u);
  struct Case {
    std::u16string id;
    bool supported;
  };
  // A wildcard covers exactly one character. PID_00XX takes 00C2 and 00ff but not 01C2, whose
  // third-last digit differs from the fixed 0, and an ID one character short (MI_0) fails even
  // though the rest agrees.
  for (const Case& c :
       {Case{u"USB\\VID_0A1B&PID_00C2&REV_0100&MI_00", true}, Case{u"usb\\vid_0a1b&pid_00ff&rev_0100&mi_00", true},
        Case{u"USB\\VID_0A1B&PID_01C2&REV_0100&MI_00", false}, Case{u"USB\\VID_0A1B&PID_00C2&REV_0101&MI_00", false},
        Case{u"USB\\VID_1234&PID_5678&REV_ABCD&MI_01", true}, Case{u"USB\\VID_0A1B&PID_00C2&REV_0100&MI_0", false},
        Case{u"", false}}) {
    EXPECT_EQ(IsSupportedHardwareId(*list, c.id), c.supported) << ToUtf8(c.id);
  }
}

TEST_F(Discovery, OnlyThirtySixCharacterIdsAreConsidered) {
  // The first pattern has 30 characters and is validly signed, so when a device with that very ID
  // is not found below, its length is the reason and not the list.
  WriteList({"USB\\VID_0A1B&PID_00C2&REV_0100", "USB\\VID_0A1B&PID_00C2&REV_0100&MI_00"});
  const auto list = LoadedList();
  codec_.Unplug();
  codec_.otherAudioDevices = {u"USB\\VID_0A1B&PID_00C2&REV_0100", u"HDAUDIO\\FUNC_01&VEN_10EC&DEV_0892&SUBSYS_1"};
  // A marker value: a search that fails must leave the caller's string as it was.
  std::u16string found = u"untouched";
  EXPECT_FALSE(FindSupportedAudioDevice(*audio_, u"USB\\VID_0000&PID_0000&REV_0000&MI_00", *list, found));
  EXPECT_EQ(found, u"untouched");

  // The two other devices are still present, so the codec has to be found among them.
  codec_.Plug();
  EXPECT_TRUE(FindSupportedAudioDevice(*audio_, u"USB\\VID_0000&PID_0000&REV_0000&MI_00", *list, found));
  EXPECT_EQ(found, sim::kHardwareId);
}

TEST_F(Discovery, FindsOpensAndForgetsTheDevice) {
  // Only the family pattern is listed, so the result below shows that FindDevice returns the
  // device's own ID and not the pattern it matched.
  WriteList({"USB\\VID_0A1B&PID_00CX&REV_XXXX&MI_00"});
  const std::u16string id = FindDevice(*audio_, *cipher_, ProgramFolder());
  EXPECT_EQ(id, sim::kHardwareId);

  ActiveDevice device;
  ASSERT_TRUE(OpenDevice(device, *bus_, driver_, id));
  EXPECT_EQ(device.vendorId, 0x0A1B);
  EXPECT_EQ(device.productId, 0x00C2);
  EXPECT_EQ(device.DeviceActive, 1);
  EXPECT_EQ(device.SyncOn, 1);
  EXPECT_NE(device.presence, nullptr);
  EXPECT_EQ(driver_.devicePath(), u"\\\\.\\Class#AurivoExtension&0A1B&00C2");

  // Another device's removal changes nothing.
  ForgetResult result = ForgetDevice(device, u"\\\\?\\HID#VID_0A1B&PID_00C3&MI_03#1#{guid}");
  EXPECT_FALSE(result.wasDeviceInUse);
  EXPECT_EQ(device.DeviceActive, 1);

  // Another interface with the same IDs (a second codec of the same
  // model) is not the one in use; the notice of its own interface is,
  // whatever the letter case.
  EXPECT_EQ(device.interfacePath, sim::kHidInterfacePath);
  EXPECT_EQ(device.noticePath, sim::kHidInterfacePath);
  result = ForgetDevice(device, u"\\\\?\\HID#VID_0A1B&PID_00C2&MI_03#8&other&0&0000#{guid}");
  EXPECT_FALSE(result.wasDeviceInUse);
  EXPECT_EQ(device.DeviceActive, 1);
  result = ForgetDevice(device,
                        u"\\\\?\\HID#VID_0A1B&PID_00C2&MI_03#7&2B3C4D5E&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}");
  // The two flags answer different questions: whether the notice concerned this device, and
  // whether a handle was still open. The last call of this test gets true for the first and false
  // for the second.
  EXPECT_TRUE(result.wasDeviceInUse);
  EXPECT_TRUE(result.handleWasOpen);
  EXPECT_EQ(device.DeviceActive, 0);
  EXPECT_EQ(device.SyncOn, 0);
  EXPECT_EQ(device.presence, nullptr);
  EXPECT_EQ(device.interfacePath, u"");
  EXPECT_EQ(device.vendorId, 0x0A1B) << "the IDs stay after a removal";

  // With no device held, any interface with the IDs counts.
  result = ForgetDevice(device, u"\\\\?\\USB#VID_0A1B&PID_00C2&MI_05#other#{guid}");
  EXPECT_TRUE(result.wasDeviceInUse);
  EXPECT_FALSE(result.handleWasOpen);
  // One open and one close for the whole test: the removal closed the handle, and the later notice
  // had nothing left to close.
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid close"}));
}

TEST_F(Discovery, WithoutASupportedDeviceNothingOpens) {
  // The list itself is valid and would accept the codec, so the empty result comes from the
  // missing device alone.
  WriteList({"USB\\VID_0A1B&PID_00C2&REV_0100&MI_00"});
  codec_.Unplug();
  const std::u16string id = FindDevice(*audio_, *cipher_, ProgramFolder());
  EXPECT_EQ(id, u"");
  ActiveDevice device;
  EXPECT_FALSE(OpenDevice(device, *bus_, driver_, id));
  EXPECT_EQ(device.vendorId, 0);
  EXPECT_EQ(device.productId, 0);
  EXPECT_EQ(device.DeviceActive, 0);
  EXPECT_EQ(device.SyncOn, 0);
  EXPECT_TRUE(driver_.devicePath().empty());

  // A path that names no IDs matches the empty device.
  EXPECT_TRUE(ForgetDevice(device, u"\\\\?\\ROOT#SYSTEM#0000").wasDeviceInUse);
}

TEST_F(Discovery, AMissingOrUnsignedListFindsNothing) {
  // No configuration has been written yet, so this call meets a folder without the file.
  EXPECT_EQ(FindDevice(*audio_, *cipher_, ProgramFolder()), u"");
  // The pattern equals the ID of the plugged codec, so only its signature can keep the device from
  // being found. That signature is well-formed Base64 of eight bytes, one whole DES block, so its
  // length is not what rules it out.
  dir_.Write("AudioConfig.cfg", "[USB_VID_PID]\r\nD1=USB\\VID_0A1B&PID_00C2&REV_0100&MI_00,QUJDREVGR0g=\r\n");
  EXPECT_EQ(FindDevice(*audio_, *cipher_, ProgramFolder()), u"");
}

TEST_F(Discovery, AnAudioDeviceWhoseHidInterfaceCarriesOtherIdsIsNotOpened) {
  ActiveDevice device;
  // OpenDevice is handed the ID directly and no list is written. The product 00C3 differs from the
  // codec's 00C2 in the last digit only.
  EXPECT_FALSE(OpenDevice(device, *bus_, driver_, u"USB\\VID_0A1B&PID_00C3&REV_0100&MI_00"));
  EXPECT_EQ(device.DeviceActive, 0);
  // The codec's interface was opened to read its IDs, and closed again.
  EXPECT_EQ(codec_.wireLog(), (Log{"hid open", "hid close"}));
}

// Counts the registrations and reports success, so the test can check both the returned result and
// that the host is asked no more than once.
class RecordingNotifications final : public DeviceNotifications {
 public:
  int calls = 0;
  bool RegisterForAllInterfaceClasses() override {
    ++calls;
    return true;
  }
};

TEST(DeviceNotificationsRegistration, AsksTheHostOnce) {
  RecordingNotifications notifications;
  EXPECT_TRUE(RegisterDeviceNotifications(notifications));
  EXPECT_EQ(notifications.calls, 1);
}

}  // namespace
}  // namespace aurivo
