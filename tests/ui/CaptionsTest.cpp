// Caption records on labels: colours, fonts scaled to the screen, places,
// the page tab chain, and page visibility.
#include <gtest/gtest.h>

#include "base/WideText.h"
#include "skin/Captions.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

TEST(FontScaling, FactorPerDensityRoundedHalfToEven) {
  struct Case {
    int pixelsPerInch;
    bool vista;
    int size;
    int scaled;
  };
  // The rows for 96 without vista fit a factor of 0.9: size 5 gives 4.5 and goes to the even 4, 15
  // gives 13.5 and goes to 14, and 25 gives 22.5 and goes to 22. Rounding halves up would turn the
  // first and last into 5 and 23. The rows for 72 and 192 leave the size as it is.
  const Case cases[] = {
      {96, true, 10, 10},  {96, false, 11, 10}, {96, false, 5, 4},   {96, false, 15, 14},
      {96, false, 25, 22}, {120, true, 10, 8},  {120, false, 10, 7}, {120, true, 9, 7},
      {144, true, 12, 8},  {144, false, 9, 6},  {72, true, 9, 9},    {192, false, 11, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixelsPerInch << " " << c.vista << " " << c.size);
    EXPECT_EQ(RoundHalfEven(c.size * FontScaleFactor(c.pixelsPerInch, c.vista)), c.scaled);
  }
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

class Captions : public ::testing::Test {
 protected:
  Control& operator[](MainControl id) { return fixture_.window[id]; }
  LABEL_TEXT_DEFINE& Record(LabelKey key) { return fixture_.window.MultiLanguage[key]; }
  GlobalLabelStyle& Global() { return fixture_.window.MultiLanguage.global(); }
  // Passing true for normal selects the colorUp side and false the colorDown side. Record and
  // Global reach into the same window, so whatever a test sets through them is what this call
  // uses.
  void Apply(LabelKey key, Control& label, bool normal) {
    ApplyLabelText(Record(key), label, normal, Global(), fixture_.host, fixture_.window.vistaOrLater);
  }

  test::UiFixture fixture_;
};

// Walks through the order of precedence on one label: a colour the record flags as its own wins,
// then the global one, and with neither the label keeps its design colour.
TEST_F(Captions, ColourComesFromTheRecordTheGlobalStyleOrStays) {
  Control& label = (*this)[MainControl::EQEQENLabel];
  const Color design = label.Font.color;
  LABEL_TEXT_DEFINE& record = Record(LabelKey::LabelEQEnable);
  record.text = u"EQ";

  Apply(LabelKey::LabelEQEnable, label, false);
  EXPECT_EQ(label.Font.color, design);  // neither gives a selected colour

  Global().colorDown = 0x00AA00;
  Apply(LabelKey::LabelEQEnable, label, false);
  EXPECT_EQ(label.Font.color, 0x00AA00);
  EXPECT_EQ(record.colorDown, 0x00AA00);  // copied into the record ...
  // The flag, not the stored value, says whether the record has a colour of its own. Code that
  // tests colorDown instead would take this copied global colour for the record's.
  EXPECT_EQ(record.hasColorDown, 0);      // ... which still gives none of its own

  record.colorDown = 0x0000CC;
  record.hasColorDown = 1;
  Apply(LabelKey::LabelEQEnable, label, false);
  EXPECT_EQ(label.Font.color, 0x0000CC);
  // The record's own selected colour is still set, but the normal state looks at the other pair,
  // so the global colorUp applies.
  Global().colorUp = 0x123456;
  Apply(LabelKey::LabelEQEnable, label, true);
  EXPECT_EQ(label.Font.color, 0x123456);
}

TEST_F(Captions, TextFontSizeAndPlace) {
  Control& label = (*this)[MainControl::MicGainLabel];  // fixed size
  LABEL_TEXT_DEFINE& record = Record(LabelKey::LabelMicGain);
  // The values are positional: after the font name come size 10, left 7, top 8, width 90 and
  // height 20. Reordering the fields of the struct would silently shift them.
  record = {u"Gain", 0, 0, u"Tahoma", 10, 7, 8, 90, 20, 3, 0, 0, 1, 1, 1, 1, 1, 1};
  fixture_.host.pixelsPerInch = 120;
  Apply(LabelKey::LabelMicGain, label, true);
  EXPECT_TRUE(label.Visible);
  EXPECT_EQ(label.Caption, u"Gain");
  EXPECT_EQ(label.Font.name, u"Tahoma");
  // The height is negative, the Windows way of giving the character height, and comes from 8 x 120
  // / 72 = 13.3, rounded to 13.
  EXPECT_EQ(label.Font.height, -13);  // 10 pt x 0.8 = 8 pt at 120 pixels per inch
  EXPECT_EQ((std::array{label.Left, label.Top, label.Width, label.Height}), (std::array{7, 8, 90, 20}));

  // The global font and size stand in for a record without them.
  record.hasFontName = 0;
  record.hasFontSize = 0;
  Global().fontName = u"Verdana";
  Global().fontSize = 9;
  fixture_.host.pixelsPerInch = 96;
  Apply(LabelKey::LabelMicGain, label, true);
  EXPECT_EQ(label.Font.name, u"Verdana");
  // At 96 pixels per inch this window scales by 1, so 9 points stay 9 and 9 x 96 / 72 = 12.
  EXPECT_EQ(label.Font.height, -12);

  // "(null)" and "" hide the label; the rest is still set.
  for (const char16_t* hidden : {u"(null)", u""}) {
    record.text = hidden;
    // A new place makes the check below meaningful: Left must follow the record to 70 although the
    // label is hidden, while Caption keeps the earlier "Gain".
    record.left = 70;
    Apply(LabelKey::LabelMicGain, label, true);
    EXPECT_FALSE(label.Visible);
    EXPECT_EQ(label.Caption, u"Gain");
    EXPECT_EQ(label.Left, 70);
  }
}

// A font the language names is matched by its name: the label takes the
// default character set instead of its design font's Arabic one. Without a
// font from the language the design font stays whole.
TEST_F(Captions, AFontNamedByTheLanguageTakesTheDefaultCharacterSet) {
  struct Case {
    const char16_t* recordFont;
    const char16_t* globalFont;
    const char16_t* name;
    int charset;
  };
  // In order: a font from the record only, from the global style only, from both, where the record
  // wins, and from neither.
  const Case cases[] = {
      {u"Microsoft YaHei", u"", u"Microsoft YaHei", kDefaultCharset},
      {u"", u"Microsoft YaHei", u"Microsoft YaHei", kDefaultCharset},
      {u"SimSun", u"Tahoma", u"SimSun", kDefaultCharset},
      {u"", u"", u"MS Sans Serif", kArabicCharset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ToUtf8(c.recordFont) << " / " << ToUtf8(c.globalFont));
    // ApplyLabelText changes the label in place, so each case needs a new window; otherwise the
    // last one would find the font left by the case before it.
    test::UiFixture fixture;
    Control& label = fixture.window[MainControl::EQEQENLabel];
    const FontSpec design = label.Font;
    // Guards the test itself: with any other design character set the last row could not show that
    // the design font was kept.
    ASSERT_EQ(design.charset, kArabicCharset);
    LABEL_TEXT_DEFINE& record = fixture.window.MultiLanguage[LabelKey::LabelEQEnable];
    record.text = u"\u5747\u8861\u5f00";
    record.fontName = c.recordFont;
    // The flag has to follow the name, because an empty name marked as given would not stand for a
    // record without a font.
    record.hasFontName = c.recordFont[0] != u'\0' ? 1 : 0;
    fixture.window.MultiLanguage.global().fontName = c.globalFont;
    ApplyLabelText(record, label, true, fixture.window.MultiLanguage.global(), fixture.host,
                   fixture.window.vistaOrLater);
    EXPECT_EQ(label.Font.name, c.name);
    EXPECT_EQ(label.Font.charset, c.charset);
    EXPECT_EQ(label.Font.height, design.height);
    EXPECT_EQ(label.Font.bold, design.bold);
  }
}

TEST_F(Captions, AnAutoSizedLabelTakesTheWidthOfItsText) {
  Control& tab = (*this)[MainControl::PageEQLabel];  // auto size, 13-pixel font
  Record(LabelKey::LabelPageEQ).text = u"Equalizer";
  Apply(LabelKey::LabelPageEQ, tab, true);
  // Left stays at 400 and only the size follows the text.
  EXPECT_EQ((std::array{tab.Left, tab.Width, tab.Height}), (std::array{400, 58, 16}));
  // A right-aligned auto-sized label keeps its right edge.
  Control& sync = (*this)[MainControl::SyncLabel];
  sync.AutoSize = true;
  Record(LabelKey::LabelSync).text = u"Sync";
  Apply(LabelKey::LabelSync, sync, true);
  // The right edge is 412 + 78 = 490, so with a text 22 pixels wide the label has to start at 468.
  EXPECT_EQ((std::array{sync.Left, sync.Width}), (std::array{412 + 78 - 22, 22}));
}

TEST_F(Captions, TabsChainFromTheEqTabAndMoveLeftAfterAShorterCaption) {
  Record(LabelKey::LabelPageEffect).text = u"Effect";
  Record(LabelKey::LabelPageMic).text = u"Mic";
  Record(LabelKey::LabelPageVirtual7ch1).text = u"7.1";
  struct Case {
    const char16_t* eq;
    std::array<int, 6> lefts;  // Bevel2, Effect tab, Bevel3, Mic tab, Bevel4, Virtual tab
  };
  // The EQ tab starts at 400. "Equalizer" is 58 wide, which puts Bevel2 at 458 and the Effect tab
  // 13 further on at 471, and each later bevel starts where the tab before it ends. "EQ" is 13
  // wide, so all six places move left by 45. Both cases run on the same window, which proves that
  // the chain is worked out anew and does not only grow to the right.
  for (const Case& c :
       {Case{u"Equalizer", {458, 471, 510, 523, 542, 555}}, Case{u"EQ", {413, 426, 465, 478, 497, 510}}}) {
    Record(LabelKey::LabelPageEQ).text = c.eq;
    ApplyCaptions(fixture_.window, ShownSettings{});
    EXPECT_EQ((std::array{(*this)[MainControl::Bevel2].Left, (*this)[MainControl::PageEffectLabel].Left,
                          (*this)[MainControl::Bevel3].Left, (*this)[MainControl::PageMicLabel].Left,
                          (*this)[MainControl::Bevel4].Left, (*this)[MainControl::PageVirtual7p1Label].Left}),
              c.lefts);
    EXPECT_EQ((*this)[MainControl::Bevel3].Top, 416);
    EXPECT_EQ((*this)[MainControl::Bevel4].Top, 416);
  }
}

TEST_F(Captions, ApplyCaptionsSelectsByStateAndFillsDerivedCaptions) {
  // A record without text hides its label, so the labels checked below get a placeholder first.
  for (LabelKey key : {LabelKey::LabelPageEQ, LabelKey::LabelPageEffect, LabelKey::LabelEQS2, LabelKey::LabelEQS3,
                       LabelKey::LabelActive, LabelKey::LabelUnactive, LabelKey::LabelSX, LabelKey::LabelMicValue}) {
    Record(key).text = u"x";
  }
  Record(LabelKey::LabelEQS3).text = u"Vocal";
  Record(LabelKey::LabelActive).text = u"Connected";
  Record(LabelKey::LabelUnactive).text = u"No device";
  Global().colorUp = 0x000001;
  Global().colorDown = 0x000002;
  ShownSettings settings;
  settings.CurrentPreset = 3;
  settings.MicVolumePercent = 42;
  settings.DeviceActive = 1;
  // Page 2 gives the Effect tab the selected colour and preset 3 does the same for the EQS3 label,
  // while their neighbours keep the normal one.
  fixture_.window.currentPage = 2;
  ApplyCaptions(fixture_.window, settings);
  EXPECT_EQ((*this)[MainControl::PageEQLabel].Font.color, 0x000001);
  EXPECT_EQ((*this)[MainControl::PageEffectLabel].Font.color, 0x000002);
  EXPECT_EQ((*this)[MainControl::EQS2Label].Font.color, 0x000001);
  EXPECT_EQ((*this)[MainControl::EQS3Label].Font.color, 0x000002);
  // The "x" in this label's own record does not show: the caption is the text of the current
  // preset's record. MicValueLabel shows the percentage in the same way.
  EXPECT_EQ((*this)[MainControl::SXLabel].Caption, u"Vocal");
  EXPECT_EQ((*this)[MainControl::MicValueLabel].Caption, u"42");
  EXPECT_EQ((*this)[MainControl::DeviceActiveLabel].Caption, u"Connected");
  // Labels whose records give no text are hidden.
  EXPECT_FALSE((*this)[MainControl::Menu1Label].Visible);
  settings.DeviceActive = 0;
  ApplyCaptions(fixture_.window, settings);
  EXPECT_EQ((*this)[MainControl::DeviceActiveLabel].Caption, u"No device");
}

TEST_F(Captions, ShowPageShowsThePageAndEveryPageControls) {
  // The last value of each record and skin entry is its page: 0 appears on every page, and another
  // number only on that page. LabelEQEnable has page 0 but the text "(null)", so it stays hidden
  // everywhere.
  Record(LabelKey::LabelMenu1) = {u"Save", 0, 0, u"", 0, 0, 0, 0, 0, 0};
  Record(LabelKey::LabelMicBoost) = {u"Boost", 0, 0, u"", 0, 0, 0, 0, 0, 3};
  Record(LabelKey::LabelPageMic) = {u"Mic", 0, 0, u"", 0, 0, 0, 0, 0, 3};  // a tab shown on its page only
  Record(LabelKey::LabelEQEnable) = {u"(null)", 0, 0, u"", 0, 0, 0, 0, 0, 0};
  SkinDescription& skin = fixture_.window.skin;
  skin[SkinKey::CloseImageUp] = {u"close.png", 0, 0, 0, 0, 0};
  skin[SkinKey::MicBoostImageUp] = {u"boost.png", 0, 0, 0, 0, 3};
  skin[SkinKey::LogoImage] = {u"logo.png", 0, 0, 0, 0, 2};
  // Page 5 matches none of the pages shown below, so an ordinary picture with this entry would be
  // hidden.
  skin[SkinKey::Back_3DImage] = {u"back3d.png", 0, 0, 0, 0, 5};
  (*this)[MainControl::Back_3DImage].Visible = true;

  struct Case {
    int page;
    bool micShown, logoShown;
  };
  // The pages are shown in turn on one window, so page 3 also checks that the logo shown on page 2
  // is hidden again.
  for (const Case& c : {Case{1, false, false}, Case{2, false, true}, Case{3, true, false}}) {
    SCOPED_TRACE(c.page);
    ShowPage(fixture_.window, ShownSettings{}, c.page);
    EXPECT_TRUE((*this)[MainControl::Menu1Label].Visible);
    EXPECT_TRUE((*this)[MainControl::CloseImage].Visible);
    EXPECT_FALSE((*this)[MainControl::EQEQENLabel].Visible);
    // The skin has no entry for this picture, so no page shows it.
    EXPECT_FALSE((*this)[MainControl::MinimizeImage].Visible);
    EXPECT_EQ((*this)[MainControl::MicBoostLabel].Visible, c.micShown);
    EXPECT_EQ((*this)[MainControl::PageMicLabel].Visible, c.micShown);
    EXPECT_EQ((*this)[MainControl::MicBoostImage].Visible, c.micShown);
    EXPECT_EQ((*this)[MainControl::LogoImage].Visible, c.logoShown);
    // The 3D page's pictures keep what the skin gave them.
    EXPECT_TRUE((*this)[MainControl::Back_3DImage].Visible);
  }
}

}  // namespace
}  // namespace aurivo
