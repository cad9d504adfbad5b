/*
 * Builds the two windows of the form model from constants: BuildMainForm turns each row of
 * kMainRows into a control through MakeControl, and BuildAboutForm fills in its two controls by
 * hand. No picture is loaded and no text measured, so the forms come back with layout sizes, and
 * AdjustAutoSizedLabels has to run later with a host before auto-sized labels fit their captions.
 * The order of the rows becomes the order of form.controls, which decides what is drawn on top and
 * what a press hits. PageOfTabTag stands apart from the building and maps a tab label's Tag to a
 * page number.
 */
#include "ui/MainFormLayout.h"

#include <array>

namespace aurivo {

namespace {

using K = ControlKind;
using H = Handler;

// Layout flags of one row.
enum : unsigned {
  // Each flag is a bit of its own, so a row combines them with | and MakeControl tests them one by
  // one. They name departures from the default: a row with 0 is visible, enabled, unstretched,
  // opaque and left-aligned, and if it is a label it sizes itself to its text. SyncImage has
  // kHidden | kStretch | kTransparent, which is 1 + 4 + 8 = 13.
  kHidden = 1u << 0,
  // Independent of kHidden. TakesFocus wants a control both visible and enabled, while
  // ControlAtPos skips only hidden ones, so a control that is merely disabled drops out of the Tab
  // order but is still found by a hit-test. Page3DLabel has both flags, so setting Visible alone
  // does not make it a Tab stop.
  kDisabled = 1u << 1,
  kStretch = 1u << 2,
  kTransparent = 1u << 3,
  // Counts for every kind but labels. Stretching fits the picture to the box, while this flag fits
  // the box to the picture, so Menu1Image, which has both, takes the size of a picture SetPicture
  // gives it, and Menu2Image beside it stays 64 x 32.
  kAutoSize = 1u << 4,
  // Read for labels only. Button captions such as Menu1Label combine it with kCentred: the label
  // keeps the full 64 pixels of its button, so the text stays in the middle whatever its length.
  kFixedSize = 1u << 5,  // a label that does not size itself to its text
  // Wins over kRightAligned if a row sets both. On an auto-sized label it does not hold the centre
  // in place: AdjustLabelBounds moves Left for right-aligned labels only, so PageEQLabel grows or
  // shrinks from its left edge at 400.
  kCentred = 1u << 6,
  kRightAligned = 1u << 7,
  kWordWrap = 1u << 8,
  kLeftToRight = 1u << 9,
};

// One row is one control. Rows are filled in by position, so the order of these fields is a
// contract with every line of kMainRows: swapping two ints, say left and top, still compiles and
// misplaces the controls. The strings are pointers to literals, which MakeControl copies into the
// control, and must not be null; a control without a caption has u"".
struct LayoutRow {
  // FindControlByName stops at the first match, so a second row with the same name could not be
  // reached that way. The accessible names are keyed by it too, so renaming a picture that takes
  // the focus means changing its entry there.
  const char16_t* name;
  ControlKind kind;
  // Ties together the controls of one function. A picture and its caption label share a Tag, which
  // works because FindImageByTag and FindLabelByTag each look at one kind. The names need not
  // agree: EffectButtonStoneGalleryImage has kEffectBathroomTag, like EffectBathroomLabel. An
  // equalizer band has its knob and value label under the band's Tag and its track under that Tag
  // plus kTrackTagOffset; the focus order looks for that sum to place the knob, so the rows have
  // to change together.
  int tag;
  // In pixels of the window's client area, not relative to a page's background picture. Negative
  // places are allowed: EQEQENLabel starts at -5 and is 121 wide, so it covers x = -5 to 115, of
  // which 0 to 115 lie in the window. For an auto-sized label, width and height last only until it
  // is measured.
  int left, top, width, height;
  const char16_t* caption;
  int font;  // 1..16 into kFonts; 0: the window's font
  unsigned flags;
  // Symbolic names, not functions. RoleOf reads the first two as well, so a binding decides more
  // than what a press does: a label with kOnLabelPageMouseDown is a page tab, and a picture with
  // kCloseImageClick is a button whatever its Tag. The knobs and speakers have kNone in all three,
  // because RoleOf knows them by Tag alone.
  Handler onClick, onMouseDown, onMouseUp;
};

// The font of the form itself and, as entry 0 of kFonts, of rows with font 0. It stands above
// kFonts because kFonts copies it, and objects in one file are initialised in order of definition.
// Heights here are constants, so a form is built the same at any screen density; the -13 used
// below is 10 points at 96 pixels per inch: (960 + 36) / 72 = 13.
const FontSpec kFormFont{u"MS Sans Serif", -11, false, kDefaultCharset, kColorWindowText};

// The fonts of the layout, 1 to 16.
const std::array<FontSpec, 17> kFonts = {{
    kFormFont,
    {u"MS Sans Serif", -11, false, kArabicCharset, kColorInactiveCaption},
    {u"MS Sans Serif", -13, false, kArabicCharset, kColorWindow},
    {u"MS Sans Serif", -13, true, kArabicCharset, kColorMenu},
    {u"MS Sans Serif", -11, false, kArabicCharset, kColorWindow},
    {u"Consolas", -24, true, kDefaultCharset, kColorWhite},
    {u"Consolas", -33, false, kDefaultCharset, kColorWhite},
    {u"MS Sans Serif", -11, false, kDefaultCharset, kColorAqua},
    {u"Sakkal Majalla", -13, true, kDefaultCharset, kColorWindowText},
    {u"MS Sans Serif", -13, true, kArabicCharset, 0xF4F9A8},
    {u"MS Sans Serif", -13, true, kArabicCharset, kColorHighlight},
    {u"MS Sans Serif", -11, false, kArabicCharset, kColorWhite},
    {u"MS Sans Serif", -11, true, kDefaultCharset, kColorWindowText},
    {u"MS Sans Serif", -12, true, kArabicCharset, kColorWhite},
    {u"MS Sans Serif", -12, false, kArabicCharset, kColorWhite},
    {u"MS Sans Serif", -11, true, kArabicCharset, 0xF4F9A8},
    {u"Sans Serif", -11, true, kArabicCharset, 0xF4F9A8},
}};

// Every control of the main window in component order.
// One row a control, kept on one line each so the table reads as a table.
// clang-format off
const LayoutRow kMainRows[] = {
    {u"MainFormImage", K::kImage, 0, 0, 0, 800, 500, u"", 0, 0, H::kNone, H::kFormMouseDown, H::kNone},
    {u"CloseImage", K::kImage, kCloseTag, 745, 58, 27, 27, u"", 0, kStretch | kTransparent, H::kCloseImageClick, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"Menu1Image", K::kImage, kSaveProfileTag, 392, 56, 64, 32, u"", 0, kStretch | kTransparent | kAutoSize, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"Menu2Image", K::kImage, kLoadProfileTag, 456, 56, 64, 32, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"Menu3Image", K::kImage, kAboutTag, 520, 56, 64, 32, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"DeviceActiveImage", K::kImage, 0, 616, 64, 97, 21, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"SyncImage", K::kImage, kSyncTag, 496, 446, 22, 21, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"SyncLabel", K::kLabel, kSyncTag, 412, 453, 78, 14, u"Synchronization", 1, kHidden | kTransparent | kFixedSize | kRightAligned, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"PageEQLabel", K::kLabel, kPageEqTag, 400, 416, 19, 16, u"EQ", 2, kTransparent | kCentred, H::kNone, H::kOnLabelPageMouseDown, H::kNone},
    {u"Page3DLabel", K::kLabel, kPage3DTag, 445, 416, 16, 16, u"3D", 2, kHidden | kDisabled | kTransparent | kCentred, H::kNone, H::kOnLabelPageMouseDown, H::kNone},
    {u"PageEffectLabel", K::kLabel, kPageEffectTag, 485, 416, 33, 16, u"Effect", 2, kTransparent | kCentred, H::kNone, H::kOnLabelPageMouseDown, H::kNone},
    {u"PageVirtual7p1Label", K::kLabel, kPageVirtualTag, 585, 416, 55, 16, u"Virtual7.1", 2, kTransparent | kCentred, H::kNone, H::kOnLabelPageMouseDown, H::kNone},
    {u"Bevel1", K::kBevel, 0, 425, 416, 8, 17, u"", 0, kHidden, H::kNone, H::kNone, H::kNone},
    {u"Bevel2", K::kBevel, 0, 465, 415, 8, 17, u"", 0, 0, H::kNone, H::kNone, H::kNone},
    {u"Bevel3", K::kBevel, 0, 525, 416, 8, 17, u"", 0, 0, H::kNone, H::kNone, H::kNone},
    {u"Bevel4", K::kBevel, 0, 570, 416, 8, 17, u"", 0, 0, H::kNone, H::kNone, H::kNone},
    {u"Menu1Label", K::kLabel, kSaveProfileTag, 392, 64, 64, 16, u"Save", 3, kTransparent | kFixedSize | kCentred | kLeftToRight, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"Menu2Label", K::kLabel, kLoadProfileTag, 456, 64, 64, 16, u"Load", 3, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"Menu3Label", K::kLabel, kAboutTag, 520, 64, 64, 16, u"About", 3, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"SettingLabel", K::kLabel, 0, 570, 453, 150, 14, u"Current Sound Settings : ", 4, kTransparent | kFixedSize | kRightAligned, H::kNone, H::kNone, H::kNone},
    {u"SXLabel", K::kLabel, 0, 722, 453, 50, 14, u"S1", 4, kTransparent | kFixedSize, H::kNone, H::kNone, H::kNone},
    {u"LogoImage", K::kImage, 0, 56, 128, 49, 49, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"CompanyNameLabel", K::kLabel, 0, 111, 137, 234, 28, u"Quorvane", 5, 0, H::kNone, H::kNone, H::kNone},
    {u"FeaturesLabel", K::kLabel, 0, 56, 293, 144, 38, u"FEATURES", 6, 0, H::kNone, H::kNone, H::kNone},
    {u"DeviceActiveLabel", K::kLabel, 0, 625, 68, 80, 13, u"Device Unactive", 7, kFixedSize | kCentred, H::kNone, H::kNone, H::kNone},
    {u"PageMicLabel", K::kLabel, kPageMicTag, 545, 416, 21, 16, u"Mic", 2, kTransparent | kCentred, H::kNone, H::kOnLabelPageMouseDown, H::kNone},
    {u"MinimizeImage", K::kImage, kMinimizeTag, 719, 58, 27, 27, u"", 0, kStretch | kTransparent, H::kMinimizeImageClick, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"LEDImage", K::kImage, kLedTag, 692, 405, 66, 26, u"", 0, kAutoSize, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"Back_EQImage", K::kImage, 0, 0, 3, 365, 292, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"EQ12000HzBarImage", K::kImage, kBand12000HzTag + kTrackTagOffset, 311, 84, 31, 191, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ12000HzLabel", K::kLabel, 0, 308, 270, 38, 17, u"12000HZ", 8, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ12000HzSliderImage", K::kImage, kBand12000HzTag, 306, 96, 40, 45, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ12000HzValueImage", K::kImage, 0, 311, 66, 30, 23, u"", 0, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ12000HzValueLabel", K::kLabel, kBand12000HzTag, 322, 70, 7, 16, u"0", 2, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ1200HzBarImage", K::kImage, kBand1200HzTag + kTrackTagOffset, 189, 84, 31, 191, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ1200HzLabel", K::kLabel, 0, 188, 270, 33, 17, u"1200HZ", 8, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ1200HzSliderImage", K::kImage, kBand1200HzTag, 184, 152, 40, 45, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ1200HzValueImage", K::kImage, 0, 189, 66, 30, 23, u"", 0, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ1200HzValueLabel", K::kLabel, kBand1200HzTag, 200, 70, 7, 16, u"0", 2, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ300HzBarImage", K::kImage, kBand300HzTag + kTrackTagOffset, 128, 84, 31, 191, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ300HzLabel", K::kLabel, 0, 130, 270, 28, 17, u"300HZ", 8, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ300HzSliderImage", K::kImage, kBand300HzTag, 123, 168, 40, 45, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ300HzValueImage", K::kImage, 0, 128, 66, 30, 23, u"", 0, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ300HzValueLabel", K::kLabel, kBand300HzTag, 139, 70, 7, 16, u"0", 2, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ3600HzBarImage", K::kImage, kBand3600HzTag + kTrackTagOffset, 250, 84, 31, 191, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ3600HzLabel", K::kLabel, 0, 249, 270, 33, 17, u"3600HZ", 8, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ3600HzSliderImage", K::kImage, kBand3600HzTag, 245, 168, 40, 45, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ3600HzValueImage", K::kImage, 0, 250, 66, 30, 23, u"", 0, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ3600HzValueLabel", K::kLabel, kBand3600HzTag, 261, 70, 7, 16, u"0", 2, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ3DENImage", K::kImage, kEq3DEnableTag, 129, 8, 123, 28, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EQ3DENLabel", K::kLabel, kEq3DEnableTag, 122, 5, 121, 16, u"3D-EN", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EQ60HzBarImage", K::kImage, kBand60HzTag + kTrackTagOffset, 67, 84, 31, 191, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ60HzLabel", K::kLabel, 0, 72, 270, 23, 17, u"60HZ", 8, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ60HzSliderImage", K::kImage, kBand60HzTag, 62, 216, 40, 45, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ60HzValueImage", K::kImage, 0, 67, 66, 30, 23, u"", 0, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQ60HzValueLabel", K::kLabel, kBand60HzTag, 78, 70, 7, 16, u"0", 2, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQButtonLineImage1", K::kImage, 0, 121, 2, 3, 22, u"", 0, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQButtonLineImage2", K::kImage, 0, 243, 2, 3, 22, u"", 0, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQButtonLineImage3", K::kImage, 0, 91, 31, 3, 22, u"", 0, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQButtonLineImage4", K::kImage, 0, 182, 31, 3, 22, u"", 0, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQButtonLineImage5", K::kImage, 0, 272, 31, 3, 22, u"", 0, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQEQENImage", K::kImage, kEqEnableTag, 8, 8, 123, 28, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EQEQENLabel", K::kLabel, kEqEnableTag, -5, 5, 121, 16, u"EQ-EN", 9, kTransparent | kFixedSize | kCentred | kLeftToRight, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EQGraduationImage", K::kImage, 0, 25, 102, 36, 153, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EQResetImage", K::kImage, kEqResetTag, 250, 8, 123, 28, u"", 0, kStretch, H::kEQResetImageClick, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EQResetLabel", K::kLabel, kEqResetTag, 243, 5, 121, 16, u"RESET", 9, kTransparent | kFixedSize | kCentred, H::kEQResetLabelClick, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EQS1Image", K::kImage, kPresetS1Tag, 0, 27, 93, 28, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EQS1Label", K::kLabel, kPresetS1Tag, 1, 32, 93, 16, u"S1", 10, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EQS2Image", K::kImage, kPresetS2Tag, 91, 27, 93, 28, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EQS2Label", K::kLabel, kPresetS2Tag, 91, 32, 93, 16, u"S2", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EQS3Image", K::kImage, kPresetS3Tag, 182, 27, 93, 28, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EQS3Label", K::kLabel, kPresetS3Tag, 182, 32, 93, 16, u"S3", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EQS4Image", K::kImage, kPresetS4Tag, 272, 27, 93, 28, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EQS4Label", K::kLabel, kPresetS4Tag, 272, 32, 93, 16, u"S4", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"Back_3DImage", K::kImage, 0, 8, 10, 365, 292, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"D33DENImage", K::kImage, 0, 16, 16, 123, 28, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"D33DENLabel", K::kLabel, 0, 0, 5, 123, 16, u"3D-EN", 9, kHidden | kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"D3AlphaImage", K::kImage, kAlphaModeTag, 153, 152, 58, 52, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"D3BetaImage", K::kImage, kBetaModeTag, 153, 216, 58, 52, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"D3ButtonLineImage1", K::kImage, 0, 121, 6, 3, 19, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3ButtonLineImage2", K::kImage, 0, 242, 6, 3, 19, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3ConnectionImage", K::kImage, 0, 133, 105, 87, 38, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3ConnectLabel", K::kLabel, 0, 143, 117, 65, 13, u"CONNECTION", 11, kHidden | kFixedSize | kCentred, H::kNone, H::kNone, H::kNone},
    {u"D3FBMImage", K::kImage, kFbmTag, 121, 0, 123, 28, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"D3FBMLabel", K::kLabel, kFbmTag, 121, 5, 123, 16, u"FBM", 9, kHidden | kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"D3LAlphaBarImage", K::kImage, 0, 93, 91, 31, 191, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LAlphaGraduationImage", K::kImage, 0, 69, 111, 20, 153, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LAlphaLabel", K::kLabel, 0, 104, 279, 9, 13, u"\u03B1", 12, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LAlphaSliderImage", K::kImage, kLeftAlphaTag, 87, 143, 40, 45, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LAlphaValueImage", K::kImage, 0, 93, 75, 30, 23, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LAlphaValueLabel", K::kLabel, kLeftAlphaTag, 105, 80, 6, 14, u"0", 4, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LBetaBarImage", K::kImage, 0, 33, 91, 31, 191, u"", 0, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LBetaGraduationImage", K::kImage, 0, 8, 111, 20, 153, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LBetaLabel", K::kLabel, 0, 48, 279, 8, 13, u"\u03B2", 12, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LBetaSliderImage", K::kImage, kLeftBetaTag, 27, 201, 40, 45, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LBetaValueImage", K::kImage, 0, 33, 75, 30, 23, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LBetaValueLabel", K::kLabel, kLeftBetaTag, 45, 80, 6, 14, u"0", 4, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LChannelImage", K::kImage, 0, 18, 31, 116, 47, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3LChannelLabel", K::kLabel, 0, 55, 47, 64, 15, u"L CHANNEL", 13, kHidden | kCentred, H::kNone, H::kNone, H::kNone},
    {u"D3RAlphaBarImage", K::kImage, 0, 248, 91, 31, 191, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RAlphaGraduationImage", K::kImage, 0, 224, 111, 20, 153, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RAlphaLabel", K::kLabel, 0, 256, 279, 9, 13, u"\u03B1", 12, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RAlphaSliderImage", K::kImage, kRightAlphaTag, 243, 143, 40, 45, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RAlphaValueImage", K::kImage, 0, 248, 75, 30, 23, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RAlphaValueLabel", K::kLabel, kRightAlphaTag, 260, 80, 6, 14, u"0", 4, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RBetaBarImage", K::kImage, 0, 308, 91, 31, 191, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RBetaGraduationImage", K::kImage, 0, 285, 111, 20, 153, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RBetaLabel", K::kLabel, 0, 320, 279, 8, 13, u"\u03B2", 12, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RBetaSliderImage", K::kImage, kRightBetaTag, 303, 201, 40, 45, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RBetaValueImage", K::kImage, 0, 308, 75, 30, 23, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RBetaValueLabel", K::kLabel, kRightBetaTag, 320, 80, 6, 14, u"0", 4, kHidden | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RChannelImage", K::kImage, 0, 232, 31, 116, 47, u"", 0, kHidden | kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"D3RChannelLabel", K::kLabel, 0, 245, 47, 65, 15, u"R CHANNEL", 13, kHidden | kCentred, H::kNone, H::kNone, H::kNone},
    {u"D3ResetImage", K::kImage, kD3ResetTag, 242, 0, 123, 28, u"", 0, kHidden | kStretch | kTransparent, H::kD3ResetImageClick, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"D3ResetLabel", K::kLabel, kD3ResetTag, 242, 5, 123, 16, u"RESET", 9, kHidden | kTransparent | kFixedSize | kCentred, H::kD3ResetLabelClick, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"Back_EffectImage", K::kImage, 0, 24, 24, 365, 292, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"EffectButtonLineImage1", K::kImage, 0, 428, 102, 3, 22, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"EffectButtonLineImage2", K::kImage, 0, 501, 102, 3, 22, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"EffectButtonLineImage3", K::kImage, 0, 574, 102, 3, 22, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"EffectButtonLineImage4", K::kImage, 0, 647, 102, 3, 22, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"Back_MicImage", K::kImage, 0, 16, 18, 365, 292, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"MicBarImage", K::kImage, kMicSliderTag + kTrackTagOffset, 294, 89, 31, 191, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"MicBoostImage", K::kImage, kMicBoostTag, 48, 48, 184, 27, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"MicBoostLabel", K::kLabel, kMicBoostTag, 0, 6, 184, 16, u"Mic Boost", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"MicButtonLineImage", K::kImage, 0, 183, 2, 3, 22, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"MicGainImage", K::kImage, 0, 252, 37, 107, 36, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"MicGainLabel", K::kLabel, 0, 271, 48, 70, 14, u"Mic Gain", 14, kFixedSize | kCentred, H::kNone, H::kNone, H::kNone},
    {u"MicGraduationImage", K::kImage, 0, 269, 93, 30, 182, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"MicMuteImage", K::kImage, kMicMuteTag, 183, 0, 184, 27, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"MicMuteLabel", K::kLabel, kMicMuteTag, 183, 6, 184, 16, u"Mic Mute", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"MicPicImage", K::kImage, 0, 0, 23, 245, 274, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"MicProgressImage", K::kImage, 0, 22, 243, 203, 17, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"MicSliderImage", K::kImage, kMicSliderTag, 289, 224, 40, 45, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"MicValueImage", K::kImage, 0, 294, 72, 30, 23, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"MicValueLabel", K::kLabel, kMicSliderTag, 302, 77, 15, 14, u"0", 4, kTransparent | kFixedSize | kCentred, H::kNone, H::kNone, H::kNone},
    {u"Back_Virtual7p1Image", K::kImage, 0, 0, 2, 365, 292, u"", 0, kStretch, H::kNone, H::kNone, H::kNone},
    {u"VirtualClockwiseImage", K::kImage, kClockwiseTag, 107, 94, 93, 28, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnLabelMouseUp},
    {u"VirtualClockwiseLabel", K::kLabel, kClockwiseTag, 108, 99, 92, 25, u"CW", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"VirtualCounterclockwiseImage", K::kImage, kCounterclockwiseTag, 198, 94, 93, 28, u"", 0, kStretch, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"VirtualCounterclockwiseLabel", K::kLabel, kCounterclockwiseTag, 196, 99, 92, 25, u"CCW", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"VirtualEnableImage", K::kImage, kVirtualEnableTag, 72, 150, 93, 28, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"VirtualENLabel", K::kLabel, kVirtualEnableTag, 17, 99, 92, 25, u"7ch1-EN", 9, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"VirtualPicImage", K::kImage, 0, 16, 119, 371, 271, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"VirtualRBImage", K::kImage, kSpeakerRBTag, 238, 310, 25, 25, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"VirtualResetImage", K::kImage, kVirtualResetTag, 289, 94, 93, 28, u"", 0, kStretch | kTransparent, H::kVirtualResetImageClick, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"VirtualResetLabel", K::kLabel, kVirtualResetTag, 289, 99, 92, 25, u"RESET", 9, kTransparent | kFixedSize | kCentred, H::kVirtualResetLabelClick, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"VirtualRImage", K::kImage, kSpeakerRTag, 270, 239, 25, 26, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"VirtualRSImage", K::kImage, kSpeakerRSTag, 242, 177, 25, 26, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"VirtualSUBImage", K::kImage, kSpeakerSUBTag, 184, 182, 24, 25, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"VirtualLSImage", K::kImage, kSpeakerLSTag, 121, 179, 24, 26, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"VirtualLImage", K::kImage, kSpeakerLTag, 96, 239, 26, 25, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"VirtualLBImage", K::kImage, kSpeakerLBTag, 135, 311, 26, 27, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"VirtualCImage", K::kImage, kSpeakerCTag, 184, 150, 25, 26, u"", 0, kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EffectPicImage", K::kImage, 0, 395, 130, 366, 293, u"", 0, kStretch | kTransparent, H::kNone, H::kNone, H::kNone},
    {u"EffectButtonNonImage", K::kImage, kEffectNothingTag, 387, 131, 75, 28, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EffectNonLabel", K::kLabel, kEffectNothingTag, 371, 111, 75, 14, u"Nothing", 15, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EffectButtonTheaterImage", K::kImage, kEffectTheaterTag, 428, 119, 75, 28, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EffectTheaterLabel", K::kLabel, kEffectTheaterTag, 428, 111, 75, 14, u"Theater", 15, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EffectButtonStoneGalleryImage", K::kImage, kEffectBathroomTag, 502, 116, 75, 28, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EffectButtonLivingroomImage", K::kImage, kEffectLivingRoomTag, 574, 113, 75, 28, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EffectLivingroomLabel", K::kLabel, kEffectLivingRoomTag, 574, 107, 75, 14, u"Living room", 16, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EffectButtonBathroomImage", K::kImage, kEffectStoneGalleryTag, 655, 115, 75, 28, u"", 0, kStretch | kTransparent, H::kNone, H::kOnImageMouseDown, H::kOnImageMouseUp},
    {u"EffectStoneGalleryLabel", K::kLabel, kEffectStoneGalleryTag, 647, 107, 75, 14, u"StoneGallery", 15, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"EffectBathroomLabel", K::kLabel, kEffectBathroomTag, 501, 110, 75, 14, u"Bathroom", 15, kTransparent | kFixedSize | kCentred, H::kNone, H::kOnLabelMouseDown, H::kOnLabelMouseUp},
    {u"DirectoryListBox", K::kDirectoryList, 0, 22, 434, 145, 33, u"", 0, kHidden, H::kNone, H::kNone, H::kNone},
    {u"ListBoxLanguageMap", K::kListBox, 0, 192, 8, 121, 49, u"", 0, kHidden, H::kNone, H::kNone, H::kNone},
    {u"ListenToDeviceCheckBox", K::kCheckBox, 0, 393, 452, 97, 17, u"ListenToDevice", 0, kHidden | kDisabled, H::kListenToDeviceCheckBoxClick, H::kNone, H::kNone},
};
// clang-format on

static_assert(sizeof(kMainRows) / sizeof(kMainRows[0]) == kMainControlCount, "one layout row per main window control");

// Copies one row into a fresh Control without needing a host. Members are set directly rather than
// through SetLabelCaption or SetLabelFont, which would measure the text. What a row cannot express
// keeps its default: no picture, no list items, no tick and no accessible name.
Control MakeControl(const LayoutRow& row) {
  Control control;
  control.name = row.name;
  control.kind = row.kind;
  control.Tag = row.tag;
  control.Left = row.left;
  control.Top = row.top;
  control.Width = row.width;
  control.Height = row.height;
  control.Visible = (row.flags & kHidden) == 0;
  control.Enabled = (row.flags & kDisabled) == 0;
  control.Stretch = (row.flags & kStretch) != 0;
  control.Transparent = (row.flags & kTransparent) != 0;
  // Labels size themselves to their text unless fixed; pictures only when
  // asked to.
  control.AutoSize = row.kind == ControlKind::kLabel ? (row.flags & kFixedSize) == 0 : (row.flags & kAutoSize) != 0;
  control.Alignment = (row.flags & kCentred) != 0        ? TextAlignment::kCenter
                      : (row.flags & kRightAligned) != 0 ? TextAlignment::kRight
                                                         : TextAlignment::kLeft;
  control.WordWrap = (row.flags & kWordWrap) != 0;
  control.LeftToRight = (row.flags & kLeftToRight) != 0;
  // Stored without measuring: EQ60HzLabel keeps the row's 23 x 17 until AdjustAutoSizedLabels
  // measures its text.
  control.Caption = row.caption;
  // The index is not checked, so a row must stay within 0 to 16, the 17 entries of kFonts. The
  // control gets its own copy, so changing one control's Font leaves the others alone. Fonts 9 and
  // 10 differ only in colour: EQS1Label has 10 while EQS2Label to EQS4Label have 9, so S1 starts
  // out in another colour.
  control.Font = kFonts[static_cast<std::size_t>(row.font)];
  // Other kinds keep a built-in size of 0. For pictures it is the size to return to once Width and
  // Height have changed: Menu1Image given an 80 x 40 picture becomes 80 x 40, and goes back to 64
  // x 32 when SetPicture takes the picture away. Pictures without kAutoSize get it too, so
  // SetImageAutoSize can turn sizing on later.
  if (row.kind == ControlKind::kImage) {
    control.builtInWidth = row.width;
    control.builtInHeight = row.height;
  }
  control.OnClick = row.onClick;
  control.OnMouseDown = row.onMouseDown;
  control.OnMouseUp = row.onMouseUp;
  return control;
}

}  // namespace

// Returns the window before any page has been chosen: Back_EQImage and Back_MicImage both start
// visible, so Visible still has to be set for the page wanted. Controls should not be added or
// removed afterwards, because form.focus.index is a position in this list, and the focus order
// groups the speakers at VirtualPicImage only while the list holds kMainControlCount controls.
Form BuildMainForm() {
  Form form;
  form.Caption = u"AurivoApp";
  // MainFormImage, the first row, has the same 800 x 500 at (0, 0), so it fills the window beneath
  // everything else; the two sizes belong together. The focus order uses the client size as well:
  // a control whose Left is 800 or more lies outside the window and is passed over.
  form.ClientWidth = 800;
  form.ClientHeight = 500;
  form.BackgroundColor = kColorButtonFace;
  form.Font = kFormFont;
  form.controls.reserve(kMainControlCount);
  // Table order becomes stacking order. ControlAtPos walks from the end, so Menu1Label, which
  // comes after Menu1Image, gets a press at (400, 70), where both lie, and the picture gets one at
  // (400, 60), above the label's top of 64. Moving a caption row before its picture would hand the
  // shared presses to the picture.
  for (const LayoutRow& row : kMainRows) form.controls.push_back(MakeControl(row));
  return form;
}

// Puts the label at index 0 and the logo at index 1, both with Tag 0 and no handlers. With a
// caption and no page handler the label is static text to RoleOf, so Tab does not stop on it.
Form BuildAboutForm() {
  const FontSpec tahoma11{u"Tahoma", -11, false, kDefaultCharset, kColorWindowText};
  const FontSpec tahoma15{u"Tahoma", -15, false, kDefaultCharset, kColorWindowText};
  Form form;
  form.Caption = u"About";
  // Leaves a margin round the label, which ends at 88 + 373 = 461 and 20 + 61 = 81, inside 479 x
  // 89. A longer caption can make the label taller once it is measured, and the form does not grow
  // with it.
  form.ClientWidth = 479;
  form.ClientHeight = 89;
  form.BackgroundColor = kColorButtonFace;
  form.Font = tahoma11;

  Control label;
  label.name = u"AboutLabel";
  label.kind = ControlKind::kLabel;
  label.Left = 88;
  label.Top = 20;
  // The wrap width of the first measurement, since WordWrap is set. AdjustLabelBounds then
  // replaces it with the measured width, so a second measurement wraps at that: if the text comes
  // back 350 wide, the next one wraps at 350, not 373.
  label.Width = 373;
  label.Height = 61;
  label.AutoSize = true;
  label.WordWrap = true;
  label.Font = tahoma15;
  label.Caption = u"Aurivo USB audio control panel. Copyright Quorvane.";
  form.controls.push_back(label);

  Control logo;
  logo.name = u"AboutLogoImage";
  logo.kind = ControlKind::kImage;
  logo.Left = 16;
  logo.Top = 20;
  // The assignments run right to left, so the box and the built-in picture get the same size, as
  // MakeControl does for its rows. AutoSize stays off and Stretch is on, so a picture of another
  // size is fitted into 57 x 49 and the box does not change.
  logo.Width = logo.builtInWidth = 57;
  logo.Height = logo.builtInHeight = 49;
  logo.Stretch = true;
  logo.Font = tahoma11;
  form.controls.push_back(logo);
  return form;
}

// Gives a page number from 1 to 5. The numbers do not follow the tabs' places: from left to right
// the labels are EQ, 3D, Effect, Mic and Virtual7.1, which give 1, 5, 2, 3 and 4. A page must
// therefore not be worked out from a tab's position, and a new tab needs a case of its own here.
int PageOfTabTag(int tag) {
  switch (tag) {
    case kPageEqTag: return 1;
    case kPage3DTag: return 5;
    case kPageEffectTag: return 2;
    case kPageMicTag: return 3;
    case kPageVirtualTag: return 4;
    // 0 is no page: a Tag that is not a tab's ends here, so callers have to check for it before
    // using the result as a page.
    default: return 0;
  }
}

}  // namespace aurivo
