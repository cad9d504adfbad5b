// The main window's stored layout, the lookups by Tag and the hit-test.
#include <gtest/gtest.h>

#include "ui/MainFormLayout.h"

namespace aurivo {
namespace {

TEST(FormModel, MainWindowProperties) {
  const Form form = BuildMainForm();
  EXPECT_EQ(form.Caption, u"AurivoApp");
  EXPECT_EQ(form.ClientWidth, 800);
  EXPECT_EQ(form.ClientHeight, 500);
  // An ASSERT, because front() and back() below may not be called on an empty list; a wrong count
  // ends the test here.
  ASSERT_EQ(form.controls.size(), 167u);
  // The background picture has to come first: ControlAtPos prefers later controls, so in a later
  // place it would win over the ones before it.
  EXPECT_EQ(form.controls.front().name, u"MainFormImage");
  EXPECT_EQ(form.controls.back().name, u"ListenToDeviceCheckBox");
  // The enumerators name the controls at their places.
  EXPECT_EQ(At(form, MainControl::PageMicLabel).name, u"PageMicLabel");
  EXPECT_EQ(At(form, MainControl::EffectBathroomLabel).name, u"EffectBathroomLabel");
}

// One expected row. The cases fill it by position, so members of one type that trade places here
// still compile, but the rows then check the wrong property.
struct RowCase {
  MainControl id;
  ControlKind kind;
  int tag;
  int left, top, width, height;
  const char16_t* caption;
  bool visible, enabled, stretch, transparent, autoSize;
  TextAlignment alignment;
};

TEST(FormModel, RowsCarryPlaceFlagsAndCaption) {
  using C = MainControl;
  using K = ControlKind;
  using A = TextAlignment;
  // The rows cover shown and hidden controls, hidden ones that are enabled or disabled, a negative
  // left edge and three alignments. The effect pictures' Tags do not follow their names: the stone
  // gallery picture has Tag 18, which among the labels belongs to EffectBathroomLabel.
  const RowCase cases[] = {
      {C::CloseImage, K::kImage, 0, 745, 58, 27, 27, u"", true, true, true, true, false, A::kLeft},
      {C::Menu1Image, K::kImage, 2, 392, 56, 64, 32, u"", true, true, true, true, true, A::kLeft},
      {C::SyncLabel, K::kLabel, 28, 412, 453, 78, 14, u"Synchronization", false, true, false, true, false, A::kRight},
      {C::Page3DLabel, K::kLabel, 24, 445, 416, 16, 16, u"3D", false, false, false, true, true, A::kCenter},
      {C::LEDImage, K::kImage, 51, 692, 405, 66, 26, u"", true, true, false, false, true, A::kLeft},
      {C::EQEQENLabel, K::kLabel, 7, -5, 5, 121, 16, u"EQ-EN", true, true, false, true, false, A::kCenter},
      {C::D3LAlphaLabel, K::kLabel, 0, 104, 279, 9, 13, u"\u03B1", false, true, false, true, true, A::kLeft},
      {C::EffectButtonStoneGalleryImage, K::kImage, 18, 502, 116, 75, 28, u"", true, true, true, true, false, A::kLeft},
      {C::EffectButtonBathroomImage, K::kImage, 20, 655, 115, 75, 28, u"", true, true, true, true, false, A::kLeft},
      {C::Bevel1, K::kBevel, 0, 425, 416, 8, 17, u"", false, true, false, false, false, A::kLeft},
      {C::ListenToDeviceCheckBox, K::kCheckBox, 0, 393, 452, 97, 17, u"ListenToDevice", false, false, false, false,
       false, A::kLeft},
  };
  const Form form = BuildMainForm();
  for (const RowCase& c : cases) {
    const Control& control = At(form, c.id);
    // The name is narrowed one UTF-16 unit at a time, which is enough for ASCII names. The trace
    // tells which row a failed comparison belongs to.
    SCOPED_TRACE(std::string(control.name.begin(), control.name.end()));
    EXPECT_EQ(control.kind, c.kind);
    EXPECT_EQ(control.Tag, c.tag);
    EXPECT_EQ(control.Left, c.left);
    EXPECT_EQ(control.Top, c.top);
    EXPECT_EQ(control.Width, c.width);
    EXPECT_EQ(control.Height, c.height);
    EXPECT_EQ(control.Caption, c.caption);
    EXPECT_EQ(control.Visible, c.visible);
    EXPECT_EQ(control.Enabled, c.enabled);
    EXPECT_EQ(control.Stretch, c.stretch);
    EXPECT_EQ(control.Transparent, c.transparent);
    EXPECT_EQ(control.AutoSize, c.autoSize);
    EXPECT_EQ(control.Alignment, c.alignment);
  }
}

TEST(FormModel, FontsAndEvents) {
  const Form form = BuildMainForm();
  const Control& s1 = At(form, MainControl::EQS1Label);  // F10
  // FontSpec is compared as a whole, so one wrong member fails the check. The outer parentheses
  // keep the commas between the braces from splitting the macro's arguments.
  EXPECT_EQ(s1.Font, (FontSpec{u"MS Sans Serif", -13, true, kArabicCharset, kColorHighlight}));
  const Control& effect = At(form, MainControl::EffectLivingroomLabel);  // F16
  EXPECT_EQ(effect.Font, (FontSpec{u"Sans Serif", -11, true, kArabicCharset, 0xF4F9A8}));
  EXPECT_EQ(At(form, MainControl::CompanyNameLabel).Font,
            (FontSpec{u"Consolas", -24, true, kDefaultCharset, kColorWhite}));

  const Control& close = At(form, MainControl::CloseImage);
  EXPECT_EQ(close.OnClick, Handler::kCloseImageClick);
  EXPECT_EQ(close.OnMouseDown, Handler::kOnImageMouseDown);
  EXPECT_EQ(close.OnMouseUp, Handler::kOnImageMouseUp);
  // The CW picture's release is bound to the label handler.
  EXPECT_EQ(At(form, MainControl::VirtualClockwiseImage).OnMouseUp, Handler::kOnLabelMouseUp);
  // The background picture lies under the free area of the window and takes the presses there, so
  // the form's press handler has to be bound to it.
  EXPECT_EQ(At(form, MainControl::MainFormImage).OnMouseDown, Handler::kFormMouseDown);
  EXPECT_EQ(At(form, MainControl::PageMicLabel).OnMouseDown, Handler::kOnLabelPageMouseDown);
  EXPECT_EQ(At(form, MainControl::EQResetLabel).OnClick, Handler::kEQResetLabelClick);
  EXPECT_EQ(At(form, MainControl::LogoImage).OnMouseDown, Handler::kNone);
}

TEST(FormModel, AboutWindow) {
  Form about = BuildAboutForm();
  EXPECT_EQ(about.Caption, u"About");
  EXPECT_EQ(about.ClientWidth, 479);
  EXPECT_EQ(about.ClientHeight, 89);
  const Control& label = At(about, AboutControl::AboutLabel);
  EXPECT_EQ(label.kind, ControlKind::kLabel);
  EXPECT_TRUE(label.WordWrap);
  EXPECT_EQ(label.Font.height, -15);
  const Control& logo = At(about, AboutControl::AboutLogoImage);
  EXPECT_EQ(logo.kind, ControlKind::kImage);
  EXPECT_EQ((std::array{logo.Left, logo.Top, logo.Width, logo.Height}), (std::array{16, 20, 57, 49}));
}

TEST(FormModel, LookupsByTagWalkFromTheEnd) {
  Form form = BuildMainForm();
  // Tag 0 is not unique, since CloseImage has it too; looking it up gives the last such picture
  // and cannot single out a control.
  EXPECT_EQ(FindImageByTag(form, 0), &At(form, MainControl::EffectPicImage));
  EXPECT_EQ(FindImageByTag(form, 18), &At(form, MainControl::EffectButtonStoneGalleryImage));
  EXPECT_EQ(FindLabelByTag(form, 18), &At(form, MainControl::EffectBathroomLabel));
  EXPECT_EQ(FindImageByTag(form, 133), &At(form, MainControl::EQ12000HzBarImage));
  // Tag 33 is shared by a picture and a label: each lookup keeps to its kind.
  EXPECT_EQ(FindImageByTag(form, 33), &At(form, MainControl::EQ12000HzSliderImage));
  EXPECT_EQ(FindLabelByTag(form, 33), &At(form, MainControl::EQ12000HzValueLabel));
  // Tag 51 belongs to the LED picture, which has no label, so the label lookup gives null and a
  // caller has to test for that.
  EXPECT_EQ(FindLabelByTag(form, 51), nullptr);
  EXPECT_EQ(FindImageByTag(form, 999), nullptr);
  // Of two pictures with one Tag, the later one is found.
  At(form, MainControl::CloseImage).Tag = 77;
  At(form, MainControl::VirtualCImage).Tag = 77;
  EXPECT_EQ(FindImageByTag(form, 77), &At(form, MainControl::VirtualCImage));
}

TEST(FormModel, HitTestFindsTheLastVisibleControlUnderThePoint) {
  Form form = BuildMainForm();
  // The close button (745..771 x 58..84) overlaps the minimise button
  // (719..745), which comes later in the list and so wins the shared column.
  EXPECT_EQ(ControlAtPos(form, 745, 58), &At(form, MainControl::MinimizeImage));
  EXPECT_EQ(ControlAtPos(form, 746, 58), &At(form, MainControl::CloseImage));
  // The close button's last pixel: 745 + 27 - 1 = 771 across and 58 + 27 - 1 = 84 down.
  EXPECT_EQ(ControlAtPos(form, 771, 84), &At(form, MainControl::CloseImage));
  // Right and bottom edges are outside.
  EXPECT_EQ(ControlAtPos(form, 772, 60), &At(form, MainControl::MainFormImage));
  EXPECT_EQ(ControlAtPos(form, 760, 85), &At(form, MainControl::MainFormImage));
  // The client width is 800, so its columns are 0..799 and x = 800 is past the background picture
  // too.
  EXPECT_EQ(ControlAtPos(form, 800, 300), nullptr);
  // The EQ-EN label starts left of the window: (-1, 10) is on it.
  EXPECT_EQ(ControlAtPos(form, -1, 10), &At(form, MainControl::EQEQENLabel));
  // Points are tested against the controls' own rectangles, not the client area; at y = 300 no
  // visible control reaches left of 0.
  EXPECT_EQ(ControlAtPos(form, -1, 300), nullptr);

  // Hidden controls are passed over; a disabled one is found once shown.
  EXPECT_EQ(ControlAtPos(form, 450, 425), &At(form, MainControl::MainFormImage));
  // The label covers 445..460 x 416..431 and is built hidden and disabled. Only Visible is
  // changed, so the next check shows that Enabled plays no part.
  At(form, MainControl::Page3DLabel).Visible = true;
  EXPECT_EQ(ControlAtPos(form, 450, 425), &At(form, MainControl::Page3DLabel));

  // Controls with a window of their own are never found, even when shown.
  At(form, MainControl::ListenToDeviceCheckBox).Visible = true;
  // Enabled is set as well, so that neither flag can explain the miss. The point lies within the
  // box (393..489 x 452..468), yet the picture beneath it is returned.
  At(form, MainControl::ListenToDeviceCheckBox).Enabled = true;
  EXPECT_EQ(ControlAtPos(form, 400, 460), &At(form, MainControl::MainFormImage));
}

}  // namespace
}  // namespace aurivo
