// Every shipped skin and language loads completely: each picture key names
// a picture that loads, each caption record has a text in whole words, the
// About notice names the program's license.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/WideText.h"
#include "skin/Captions.h"
#include "settings/ProfileValues.h"
#include "skin/SkinApplication.h"
#include "support/TempDir.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

bool IsCouplingModeKey(SkinKey key) {
  return key == SkinKey::D3AlphaDepImage || key == SkinKey::D3AlphaInvImage || key == SkinKey::D3BetaDepImage ||
         key == SkinKey::D3BetaInvImage || key == SkinKey::D3AlphaIndepImage || key == SkinKey::D3BetaIndepImage;
}

// Loads the picture at path and its double-density sibling
// ("name@2x.ext"), which every shipped picture has: a valid picture of
// exactly twice the size.
void ExpectPictureAndDoubleDensity(Pictures& pictures, const std::u16string& path) {
  SCOPED_TRACE(ToUtf8(path));
  Picture single;
  Picture twice;
  ASSERT_EQ(pictures.Load(path, single), kPictureOk);
  const std::size_t dot = path.rfind(u'.');
  ASSERT_NE(dot, std::u16string::npos);
  ASSERT_EQ(pictures.Load(path.substr(0, dot) + u"@2x" + path.substr(dot), twice), kPictureOk);
  EXPECT_EQ((std::array{twice.width, twice.height}), (std::array{2 * single.width, 2 * single.height}));
}

class ShippedLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.programFolder = FromUtf8(AURIVO_DATA_DIR) + u"\\";
    window_.SkinFolderName = u"Skins";
    window_.LanguageFolderName = u"Languages";
  }

  test::FakeHost host_;
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
  std::unique_ptr<Folders> folders_ = MakeFolders();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
  SkinnedWindow window_{*store_, *folders_, *pictures_, host_};
};

TEST_F(ShippedLooks, EverySkinIsCompleteAndApplies) {
  ASSERT_TRUE(BuildSkinMenu(*folders_, host_, SkinRootFolder(window_.programFolder, window_.SkinFolderName), u"",
                            window_.skinMenu, window_.SkinCount)
                  .ok());
  ASSERT_GE(window_.SkinCount, 2);
  std::set<int> radii;
  for (const MenuItem& item : window_.skinMenu) {
    SCOPED_TRACE(ToUtf8(item.caption));
    window_.currentSkin = item.caption;
    const std::u16string folder = window_.CurrentSkinFolder();
    ASSERT_TRUE(LoadSkinDescription(*store_, folder + u"SkinSetting.ini", 0, window_.skin).ok());
    for (std::size_t i = 0; i < kSkinKeyCount; ++i) {
      const auto key = static_cast<SkinKey>(i);
      const SkinPictureEntry& entry = window_.skin[key];
      SCOPED_TRACE(ToUtf8(InfoOf(key).key));
      ASSERT_FALSE(entry.fileName.empty());
      // The coupling-mode pictures are stepped from the "3D" sub-folder;
      // the Indep ones are also put on the window from the skin folder.
      if (IsCouplingModeKey(key)) ExpectPictureAndDoubleDensity(*pictures_, folder + u"3D\\" + entry.fileName);
      if (!IsCouplingModeKey(key) || key == SkinKey::D3AlphaIndepImage || key == SkinKey::D3BetaIndepImage) {
        ExpectPictureAndDoubleDensity(*pictures_, folder + entry.fileName);
        // Placed and sized, so no picture depends on the layout's defaults.
        EXPECT_TRUE(entry.hasLeft && entry.hasTop && entry.hasWidth && entry.hasHeight);
      }
    }
    const SkinGeometry& g = window_.skin.geometry;
    EXPECT_GT(g.EqTrackLength, 0);
    EXPECT_GT(g.MicTrackLength, 0);
    EXPECT_GT(g.MicProgressLength, 0);
    radii.insert(g.VirtualRadius);

    const auto region = ParseRegionData(test::ReadBytes(folder + u"MainForm_Frame.rgn"));
    ASSERT_TRUE(region.has_value());
    host_.regionCalls = 0;
    ASSERT_TRUE(ApplySkin(window_, ShownSettings{}).ok());
    EXPECT_EQ(host_.regionCalls, 1);  // the shipped configuration cuts the window
    EXPECT_EQ(host_.region, *region);
    EXPECT_EQ((std::array{host_.clientWidth, host_.clientHeight}), (std::array{800, 500}));
  }
  EXPECT_EQ(radii.size(), window_.skinMenu.size());  // each skin has its own circle
}

TEST_F(ShippedLooks, EveryLanguageHasEveryCaption) {
  const std::u16string root = LanguageRootFolder(window_.programFolder, window_.LanguageFolderName);
  Control& listBox = window_[MainControl::ListBoxLanguageMap];
  const int count = BuildLanguageMenu(*store_, *folders_, host_, window_.ProgramConfig(), root, u"English",
                                      window_.languageMenu, listBox);
  ASSERT_GE(count, 3);
  for (const char16_t* required : {u"English", u"German", u"Zhongwen"}) {
    EXPECT_NE(std::find(listBox.Items.begin(), listBox.Items.end(), required), listBox.Items.end());
  }
  for (std::size_t i = 0; i < listBox.Items.size(); ++i) {
    const std::u16string& folder = listBox.Items[i];
    SCOPED_TRACE(ToUtf8(folder));
    EXPECT_FALSE(window_.languageMenu[i].caption.empty());
    LoadLanguageFile(*store_, root, folder, 0, window_.MultiLanguage);
    for (std::size_t k = 0; k < kLabelKeyCount; ++k) {
      const auto key = static_cast<LabelKey>(k);
      const LABEL_TEXT_DEFINE& record = window_.MultiLanguage[key];
      // The Synchronization button does nothing, so its caption is left
      // out and the label stays hidden; every other label has its text.
      EXPECT_EQ(record.text.empty(), key == LabelKey::LabelSync) << ToUtf8(InfoOf(key).key);
      EXPECT_NE(record.text, u"(null)");
      // Whole, not cut at the record's width.
      const std::u16string value =
          ReadProfileValue(*store_, root + folder + u"\\Language.ini", InfoOf(key).section, InfoOf(key).key);
      EXPECT_EQ(value.substr(0, value.find(u',')), record.text) << ToUtf8(InfoOf(key).key);
      // A caption is whole words: none cut short with a period (the
      // sentences of the About notice and the warning end with one).
      if (key != LabelKey::LabelAbout && key != LabelKey::LabelWarning) {
        for (std::size_t end = record.text.find(u'.'); end != std::u16string::npos;
             end = record.text.find(u'.', end + 1)) {
          const bool wordEnds = end + 1 == record.text.size() || record.text[end + 1] == u' ';
          EXPECT_FALSE(wordEnds && end > 0 && record.text[end - 1] != u' ')
              << ToUtf8(InfoOf(key).key) << " \"" << ToUtf8(record.text) << "\" is abbreviated";
        }
      }
    }
    // The About notice names the program and its license.
    const std::u16string& notice = window_.MultiLanguage[LabelKey::LabelAbout].text;
    EXPECT_NE(notice.find(u"Aurivo"), std::u16string::npos) << ToUtf8(notice);
    EXPECT_NE(notice.find(u"GPL-3.0-or-later"), std::u16string::npos) << ToUtf8(notice);
    // Every language but English captions the tray menu in its own words.
    EXPECT_EQ(window_.MultiLanguage.trayMenu() == TrayMenuCaptions{}, folder == u"English")
        << ToUtf8(window_.MultiLanguage.trayMenu().language);
    const GlobalLabelStyle& global = window_.MultiLanguage.global();
    EXPECT_NE(global.colorUp, -1);
    EXPECT_NE(global.colorDown, -1);
    EXPECT_FALSE(global.fontName.empty());

    // A file with text beyond ASCII is UTF-16LE with a byte-order mark.
    const std::string bytes = test::ReadBytes(root + folder + u"\\Language.ini");
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) {
      EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    }

    // On the EQ page every EQ and every-page caption shows.
    ApplyCaptions(window_, ShownSettings{});
    ShowPage(window_, ShownSettings{}, 1);
    for (MainControl label : {MainControl::Menu1Label, MainControl::PageEQLabel, MainControl::PageMicLabel,
                              MainControl::EQ60HzLabel, MainControl::EQS4Label, MainControl::SXLabel}) {
      EXPECT_TRUE(window_[label].Visible) << ToUtf8(window_[label].name);
    }
    EXPECT_FALSE(window_[MainControl::Page3DLabel].Visible);
    EXPECT_FALSE(window_[MainControl::MicBoostLabel].Visible);
  }
}

}  // namespace
}  // namespace aurivo
