// The program folder's shipped configuration is complete and its
// supported-device list accepts the simulated codec.
#include <gtest/gtest.h>

#include "base/WideText.h"
#include "device/DeviceIdMgr.h"
#include "platform/api/Backends.h"
#include "settings/AppConfig.h"
#include "settings/ProfileValues.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

// AURIVO_DATA_DIR must expand to a string literal, because the compiler joins it to the file name
// before FromUtf8 runs.
const std::u16string kConfig = FromUtf8(AURIVO_DATA_DIR "/AudioConfig.cfg");

TEST(ShippedData, ConfigurationIsUtf16WithEveryKey) {
  const std::string bytes = test::ReadBytes(kConfig);
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

  auto store = MakeProfileStore();
  EXPECT_EQ(ReadConfigText(*store, kConfig, kLanguageFolderNameKey), u"Languages");
  EXPECT_EQ(ReadConfigText(*store, kConfig, kSkinFolderNameKey), u"Skins");
  // Starts at 0 while the file is expected to hold 1, so the value below can only pass if the
  // strict read stored it.
  int regionCut = 0;
  ASSERT_TRUE(ReadConfigIntStrict(*store, kConfig, kRegionCutKey, regionCut));
  EXPECT_EQ(regionCut, 1);
  EXPECT_EQ(ReadConfigInt(*store, kConfig, kOldVersionKey), 0);
  EXPECT_EQ(ReadConfigText(*store, kConfig, kInstallAppTitleKey), u"Aurivo");
  EXPECT_EQ(ReadConfigText(*store, kConfig, kInstallIconFileNameKey), u"Aurivo.ico");
  EXPECT_EQ(ReadConfigText(*store, kConfig, kInstallFolderNameKey), u"Aurivo");
  const std::u16string hint = ReadProfileValue(*store, kConfig, kTrayIconHintKey.section, kTrayIconHintKey.key);
  EXPECT_FALSE(hint.empty());
  // The limit counts UTF-16 units, so a character beyond U+FFFF uses up two of them.
  EXPECT_LE(hint.size(), kTrayIconHintKey.width);
  EXPECT_EQ(ReadLanguageCaption(*store, kConfig, u"German"), u"Deutsch");
  EXPECT_EQ(ReadLanguageCaption(*store, kConfig, u"English"), u"English");
}

TEST(ShippedData, DeviceListAcceptsTheSimulatedCodecAndItsFamily) {
  auto cipher = MakeDesCipher();
  CDeviceIdMgr list(*cipher, BuildDeviceListKey());
  ASSERT_EQ(list.LoadDeviceList(kConfig, kDeviceListSection), kDeviceListLoaded);
  // Only the patterns are compared, not the text stored beside them. The vector comparison also
  // fixes their order and number: the exact ID first, then the family whose X positions are
  // wildcards. A device added to the shipped list has to be added here at the same place.
  std::vector<std::u16string> patterns;
  for (const auto& [pattern, text] : list.entries()) patterns.push_back(pattern);
  EXPECT_EQ(patterns, (std::vector<std::u16string>{u"USB\\VID_0A1B&PID_00C2&REV_0100&MI_00",
                                                   u"USB\\VID_0A1B&PID_00CX&REV_XXXX&MI_00"}));
}

}  // namespace
}  // namespace aurivo
