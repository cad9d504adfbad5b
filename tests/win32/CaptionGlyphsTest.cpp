// Every caption of every shipped language can be drawn: on each page a
// user can open, and on the About window, the font the Windows window host
// draws a visible caption with has a glyph for each of its characters.
//
// The fonts are made by the renderer's own font cache from the labels'
// font descriptions, so a wrong name or character set shows here as it
// would on the screen. Under Wine the test prefix needs a CJK font
// answering to the name the Chinese language file gives (scripts/
// wine-cjk-font installs one as "Microsoft YaHei").
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "base/WideText.h"
#include "platform/win32/Win32FormRenderer.h"
#include "platform/win32/Win32Handles.h"
#include "skin/Captions.h"
#include "skin/SkinApplication.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

// What GDI draws a caption with, and how many of its characters that
// font lacks.
struct GlyphCheck {
  std::u16string face;
  int missing = 0;
};

GlyphCheck CheckGlyphs(FontCache& fonts, HDC dc, const std::u16string& text, const FontSpec& font) {
  const HGDIOBJ previous = SelectObject(dc, fonts.Get(font));
  GlyphCheck result;
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  result.face = reinterpret_cast<const char16_t*>(face);
  std::vector<WORD> glyphs(text.size());
  const DWORD converted = GetGlyphIndicesW(dc, reinterpret_cast<const wchar_t*>(text.data()),
                                           static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  if (converted == GDI_ERROR) {
    result.missing = static_cast<int>(text.size());
  } else {
    for (WORD glyph : glyphs) result.missing += glyph == 0xFFFF ? 1 : 0;
  }
  SelectObject(dc, previous);
  return result;
}

class CaptionGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.programFolder = FromUtf8(AURIVO_DATA_DIR) + u"\\";
    window_.SkinFolderName = u"Skins";
    window_.LanguageFolderName = u"Languages";
    window_.currentSkin = u"Graphite";
    ASSERT_TRUE(LoadSkinDescription(*store_, window_.CurrentSkinFolder() + u"SkinSetting.ini", 0, window_.skin).ok());
    BuildLanguageMenu(*store_, *folders_, host_, window_.ProgramConfig(), LanguageRoot(), u"English",
                      window_.languageMenu, window_[MainControl::ListBoxLanguageMap]);
    languages_ = window_[MainControl::ListBoxLanguageMap].Items;
    ASSERT_GE(languages_.size(), 3u);
  }

  std::u16string LanguageRoot() const { return LanguageRootFolder(window_.programFolder, window_.LanguageFolderName); }

  // Checks every visible caption of form; each caption whose font lacks a
  // glyph is described in failures.
  void CheckForm(const Form& form, const std::string& where, std::ostringstream& failures, int& checked) {
    for (const Control& control : form.controls) {
      if (control.kind != ControlKind::kLabel || !control.Visible || control.Caption.empty()) continue;
      ++checked;
      const GlyphCheck check = CheckGlyphs(fonts_, dc_.get(), control.Caption, control.Font);
      if (check.missing == 0) continue;
      failures << "\n  " << where << ", " << ToUtf8(control.name) << " \"" << ToUtf8(control.Caption) << "\": font \""
               << ToUtf8(control.Font.name) << "\" (character set " << control.Font.charset << ") drawn with \""
               << ToUtf8(check.face) << "\", " << check.missing << " of " << control.Caption.size()
               << " characters missing";
    }
  }

  test::FakeHost host_;
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
  std::unique_ptr<Folders> folders_ = MakeFolders();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
  SkinnedWindow window_{*store_, *folders_, *pictures_, host_};
  std::vector<std::u16string> languages_;
  FontCache fonts_;
  win32::MemoryDc dc_{CreateCompatibleDC(nullptr)};
};

TEST_F(CaptionGlyphs, EveryCaptionIsDrawnWithAFontThatHasAllItsCharacters) {
  std::ostringstream failures;
  int checked = 0;
  constexpr std::array<int, 4> kPages = {1, 2, 3, 4};
  for (const std::u16string& language : languages_) {
    window_.currentLanguage = language;
    LoadLanguageFile(*store_, LanguageRoot(), language, 0, window_.MultiLanguage);
    // The device label's two captions: connected and not.
    for (int deviceActive : {0, 1}) {
      ShownSettings settings;
      settings.DeviceActive = deviceActive;
      ASSERT_TRUE(ApplySkin(window_, settings).ok());
      ApplyCaptions(window_, settings);
      for (int page : kPages) {
        ShowPage(window_, settings, page);
        CheckForm(window_.form, ToUtf8(language) + ", page " + std::to_string(page), failures, checked);
      }
    }
    Form& about = window_.aboutForm;
    ApplyLabelText(window_.MultiLanguage[LabelKey::LabelAbout], At(about, AboutControl::AboutLabel), true,
                   window_.MultiLanguage.global(), host_, window_.vistaOrLater);
    CheckForm(about, ToUtf8(language) + ", About window", failures, checked);
  }
  // Each language shows some thirty captions on its four pages.
  EXPECT_GT(checked, 100);
  EXPECT_TRUE(failures.str().empty()) << "captions with missing glyphs:" << failures.str();
}

// The check itself: a Latin font lacks the Chinese characters, a Chinese
// font has them.
TEST_F(CaptionGlyphs, TheCheckFindsMissingGlyphs) {
  const std::u16string chinese = u"\u5747\u8861\u5668";
  const FontSpec latin{u"Tahoma", -12, false, kArabicCharset, 0};
  const FontSpec cjk{u"Microsoft YaHei", -12, false, kDefaultCharset, 0};
  EXPECT_EQ(CheckGlyphs(fonts_, dc_.get(), chinese, latin).missing, 3);
  EXPECT_EQ(CheckGlyphs(fonts_, dc_.get(), u"Equalizer", latin).missing, 0);
  EXPECT_EQ(CheckGlyphs(fonts_, dc_.get(), chinese, cjk).missing, 0)
      << "no CJK font answers to \"Microsoft YaHei\" in this Wine prefix (scripts/wine-cjk-font)";
}

}  // namespace
}  // namespace aurivo
