// Two-state buttons and the radio groups.
#include <gtest/gtest.h>

#include "skin/PictureButtons.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

// The test bitmaps have a single colour, so the first pixel is enough to tell them apart. An image
// without a picture gives 0xFF000000, which no pixel can, since a pixel leaves the top byte 0.
std::uint32_t ColorOf(const Control& image) {
  if (!image.picture) return 0xFF000000;
  const auto& p = image.picture->rgba;
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

class PictureButtons : public ::testing::Test {
 protected:
  // Picture pN.bmp gets the colour 0x000N00, so the value read back by ColorOf tells which file is
  // shown.
  void SetUp() override {
    for (int i = 1; i <= 9; ++i) {
      fixture_.WriteFile("Skins/Test/p" + std::to_string(i) + ".bmp", test::SolidBitmap(10, 10, 0x000100u * i));
    }
    LABEL_TEXT_DEFINE& eqEnable = window()->MultiLanguage[LabelKey::LabelEQEnable];
    eqEnable.colorUp = 0x111111;
    eqEnable.colorDown = 0x222222;
  }
  SkinnedWindow* window() { return &fixture_.window; }
  Control& operator[](MainControl id) { return fixture_.window[id]; }
  void SetEntry(SkinKey key, const char16_t* file) { fixture_.window.skin[key].fileName = file; }

  test::UiFixture fixture_;
};

TEST_F(PictureButtons, ToggleFlipsPictureColourAndSetting) {
  SetEntry(SkinKey::EQEQENImageUp, u"p1.bmp");
  SetEntry(SkinKey::EQEQENImageDown, u"p2.bmp");
  // From 0 the first toggle leads to the Down picture and colorDown; the second has to bring back
  // the Up picture and colorUp.
  int eqEnabled = 0;
  ASSERT_TRUE(ToggleImageButton(*window(), 7, eqEnabled).ok());
  EXPECT_EQ(eqEnabled, 1);
  EXPECT_EQ(ColorOf((*this)[MainControl::EQEQENImage]), 0x000200u);
  EXPECT_EQ((*this)[MainControl::EQEQENLabel].Font.color, 0x222222);
  ASSERT_TRUE(ToggleImageButton(*window(), 7, eqEnabled).ok());
  EXPECT_EQ(eqEnabled, 0);
  EXPECT_EQ(ColorOf((*this)[MainControl::EQEQENImage]), 0x000100u);
  EXPECT_EQ((*this)[MainControl::EQEQENLabel].Font.color, 0x111111);
}

TEST_F(PictureButtons, ADownEntryWithoutFileLeavesThePicture) {
  SetEntry(SkinKey::D3FBMImageUp, u"p3.bmp");
  // Starts at 1 so that the first toggle puts the Up picture in place. Only then can the second
  // one show that the setting changes while the picture stays.
  int fbm = 1;
  ASSERT_TRUE(ToggleImageButton(*window(), 13, fbm).ok());
  ASSERT_EQ(ColorOf((*this)[MainControl::D3FBMImage]), 0x000300u);
  ASSERT_TRUE(ToggleImageButton(*window(), 13, fbm).ok());
  EXPECT_EQ(fbm, 1);
  EXPECT_EQ(ColorOf((*this)[MainControl::D3FBMImage]), 0x000300u);
  // The FBM label takes the EQ-EN label's colours.
  EXPECT_EQ((*this)[MainControl::D3FBMLabel].Font.color, 0x222222);
}

TEST_F(PictureButtons, LedHasNoLabelAndUnknownTagsChangeNothing) {
  SetEntry(SkinKey::LedImageDown, u"p4.bmp");
  // The whole form is copied before the toggle, so a colour changed on any label would show up in
  // the loop below.
  const Form before = fixture_.window.form;
  int led = 0;
  ASSERT_TRUE(ToggleImageButton(*window(), 51, led).ok());
  EXPECT_EQ(led, 1);
  EXPECT_EQ(ColorOf((*this)[MainControl::LEDImage]), 0x000400u);
  for (std::size_t i = 0; i < before.controls.size(); ++i) {
    if (before.controls[i].kind == ControlKind::kLabel) {
      EXPECT_EQ(before.controls[i].Font.color, fixture_.window.form.controls[i].Font.color) << i;
    }
  }
  int other = 1;
  // A Tag that is no toggle button still returns success and leaves the setting alone, so the
  // caller cannot tell from the result.
  ASSERT_TRUE(ToggleImageButton(*window(), 14, other).ok());
  EXPECT_EQ(other, 1);
}

// Unlike an entry without a file name, a named file that is missing is an error. The setting then
// keeps its value and does not claim a state that could not be shown.
TEST_F(PictureButtons, ToggleStopsAtAPictureThatCannotBeLoaded) {
  SetEntry(SkinKey::MicMuteImageDown, u"missing.bmp");
  int mute = 0;
  EXPECT_FALSE(ToggleImageButton(*window(), 22, mute).ok());
  EXPECT_EQ(mute, 0);
}

TEST_F(PictureButtons, PresetGroup) {
  SetEntry(SkinKey::EQS1ImageUp, u"p1.bmp");
  SetEntry(SkinKey::EQS3ImageDown, u"p3.bmp");
  SetEntry(SkinKey::EQS4ImageUp, u"p4.bmp");
  // EQS2ImageUp has no file name: the S2 button disappears.
  LABEL_TEXT_DEFINE& s1 = window()->MultiLanguage[LabelKey::LabelEQS1];
  s1.colorUp = 0x0000AA;
  s1.colorDown = 0x0000BB;
  // Set before the call, because ShowPresetButtons copies the chosen button's caption to SXLabel.
  SetLabelCaption((*this)[MainControl::EQS3Label], u"Rock", fixture_.host);

  ASSERT_TRUE(ShowPresetButtons(*window(), 3).ok());
  EXPECT_TRUE((*this)[MainControl::EQS1Image].Visible);
  EXPECT_FALSE((*this)[MainControl::EQS2Image].Visible);
  EXPECT_EQ(ColorOf((*this)[MainControl::EQS3Image]), 0x000300u);
  EXPECT_EQ(ColorOf((*this)[MainControl::EQS4Image]), 0x000400u);
  // The colours of the S1 record serve the other presets too, and the S2 label is coloured
  // although its picture is hidden.
  EXPECT_EQ((*this)[MainControl::EQS2Label].Font.color, 0x0000AA);
  EXPECT_EQ((*this)[MainControl::EQS3Label].Font.color, 0x0000BB);
  EXPECT_EQ((*this)[MainControl::SXLabel].Caption, u"Rock");
}

TEST_F(PictureButtons, EffectGroupGoesByTag) {
  SetEntry(SkinKey::EffectButtonLivingroomImageDown, u"p5.bmp");
  SetEntry(SkinKey::EffectButtonStoneGalleryImageUp, u"p6.bmp");
  SetEntry(SkinKey::EffectPicLivingroomImage, u"p7.bmp");
  LABEL_TEXT_DEFINE& nothing = window()->MultiLanguage[LabelKey::LabelEffectNothing];
  nothing.colorUp = 0x0A0A0A;
  nothing.colorDown = 0x0B0B0B;

  ASSERT_TRUE(ShowEffectButtons(*window(), 4).ok());
  EXPECT_EQ(ColorOf((*this)[MainControl::EffectButtonLivingroomImage]), 0x000500u);
  // StoneGallery is Tag 20, the picture named after the Bathroom.
  EXPECT_EQ(ColorOf((*this)[MainControl::EffectButtonBathroomImage]), 0x000600u);
  // Its Up entry has no file name, so the button is hidden, as in the preset group.
  EXPECT_FALSE((*this)[MainControl::EffectButtonNonImage].Visible);
  EXPECT_EQ(ColorOf((*this)[MainControl::EffectPicImage]), 0x000700u);
  // Both labels take their colours from the LabelEffectNothing record: the chosen one colorDown,
  // the other colorUp.
  EXPECT_EQ((*this)[MainControl::EffectLivingroomLabel].Font.color, 0x0B0B0B);
  EXPECT_EQ((*this)[MainControl::EffectStoneGalleryLabel].Font.color, 0x0A0A0A);

  // An effect outside 1..5 selects no button and leaves the illustration.
  ASSERT_TRUE(ShowEffectButtons(*window(), 0).ok());
  EXPECT_EQ(ColorOf((*this)[MainControl::EffectPicImage]), 0x000700u);
  // The earlier choice is undone even though no new one is made, so the label returns to colorUp.
  EXPECT_EQ((*this)[MainControl::EffectLivingroomLabel].Font.color, 0x0A0A0A);
}

}  // namespace
}  // namespace aurivo
