// What a screen reader is told about the window, on the headless host and
// the simulated codec: every control's name in two languages, the on state
// and a slider's value as clicks and keys change them, and the default
// action acting as a click does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/WideText.h"
#include "support/ProgramSession.h"
#include "ui/AccessibleNames.h"

namespace aurivo {
namespace {

using Session = test::ProgramSession;

// Held with a digit key to turn pages; Ctrl+3 leads to the microphone page, which currentPage()
// reports as 3.
constexpr KeyModifiers kCtrl{false, true};

// The language menu lists the folders sorted: English, German, Zhongwen.
constexpr int kGermanMenuIndex = 1;

// Expected names of one control; equal strings, as for "60Hz", mean that German keeps the English
// wording.
struct NamedControl {
  MainControl control;
  std::u16string english;
  std::u16string german;
};

// One session serves both languages, so the German pass also proves that a language change
// rewrites names already set. No page key is pressed: the names on threeDPage must be right
// without turning to that page first.
TEST(Accessibility, ControlsAreNamedFromCaptionsAndTheNameTableInEachLanguage) {
  Session session(true);
  ASSERT_TRUE(session.started);
  const std::vector<NamedControl> eqPage = {
      {MainControl::PageEQLabel, u"EQ", u"Equalizer"},          {MainControl::CloseImage, u"Close", u"Schließen"},
      {MainControl::MinimizeImage, u"Minimize", u"Minimieren"}, {MainControl::Menu1Image, u"Save", u"Sichern"},
      {MainControl::EQEQENImage, u"EQ on", u"EQ an"},           {MainControl::EQS2Image, u"S2", u"S2"},
      {MainControl::EQ60HzSliderImage, u"60Hz", u"60Hz"},       {MainControl::LEDImage, u"LED", u"LED"},
  };
  const std::vector<NamedControl> threeDPage = {
      {MainControl::D3FBMImage, u"FBM", u"FBM"},
      {MainControl::D3LAlphaSliderImage, u"Left alpha", u"Alpha links"},
      {MainControl::D3AlphaImage, u"Alpha coupling", u"Alpha-Kopplung"},
  };
  for (const bool german : {false, true}) {
    // The first pass selects no language and so relies on the session starting in English.
    if (german) session.form->LanguageMenuClick(kGermanMenuIndex);
    for (const std::vector<NamedControl>* page : {&eqPage, &threeDPage}) {
      for (const NamedControl& named : *page) {
        SCOPED_TRACE(std::string(german ? "German " : "English ") + std::to_string(static_cast<int>(named.control)));
        EXPECT_EQ(session[named.control].accessible.name, german ? named.german : named.english);
      }
    }
  }
}

// Every control a key can reach, on every page and in every shipped
// language, has a name to read out.
TEST(Accessibility, EveryFocusableControlHasANameInEveryLanguage) {
  Session session(true);
  ASSERT_TRUE(session.started);
  for (int language = 0; language < 3; ++language) {
    session.form->LanguageMenuClick(language);
    for (Key page : {Key::kDigit1, Key::kDigit2, Key::kDigit3, Key::kDigit4}) {
      // The page is turned before FocusOrder is asked, because the controls a key can reach depend
      // on the page shown.
      session.Press(page, kCtrl);
      for (std::size_t index : FocusOrder(session.model())) {
        const Control& control = session.model().controls[index];
        EXPECT_FALSE(control.accessible.name.empty())
            << "language " << language << " " << std::string(control.name.begin(), control.name.end());
      }
    }
  }
}

TEST(Accessibility, OnStatesFollowTogglesGroupsAndPages) {
  Session session(true);
  ASSERT_TRUE(session.started);
  Control& eqEnable = session[MainControl::EQEQENImage];
  // The starting state is remembered rather than assumed, so the test holds whether the equalizer
  // starts on or off.
  const bool before = eqEnable.accessible.on;
  session.Click(eqEnable);
  EXPECT_NE(eqEnable.accessible.on, before);
  // A flip alone could still be the wrong way round, so the state is also compared with the
  // setting the click changed.
  EXPECT_EQ(eqEnable.accessible.on, session.form->settings().EqEnabled != 0);

  // Choosing one button of the group must show it as on and leave its neighbour off.
  session.Click(session[MainControl::EQS3Image]);
  EXPECT_TRUE(session[MainControl::EQS3Image].accessible.on);
  EXPECT_FALSE(session[MainControl::EQS1Image].accessible.on);

  EXPECT_TRUE(session[MainControl::PageEQLabel].accessible.on);
  session.Press(Key::kDigit3, kCtrl);
  EXPECT_FALSE(session[MainControl::PageEQLabel].accessible.on);
  EXPECT_TRUE(session[MainControl::PageMicLabel].accessible.on);
}

// Keys go to the focused control, so each slider is focused before its keys are pressed, and a
// failed focus ends the test.
TEST(Accessibility, SliderValuesFollowKeys) {
  Session session(true);
  ASSERT_TRUE(session.started);
  Control& band = session[MainControl::EQ60HzSliderImage];
  ASSERT_TRUE(session.FocusOn(band));
  const int start = band.accessible.value;
  EXPECT_LT(band.accessible.minimum, band.accessible.maximum);
  session.Press(Key::kUp);
  session.Press(Key::kUp);
  session.Press(Key::kUp);
  // Each Up adds one, so a start of 0 would give 3. The start must lie at least three below the
  // maximum, or the end of the range would cut the steps short.
  EXPECT_EQ(band.accessible.value, start + 3);
  session.Press(Key::kHome);
  EXPECT_EQ(band.accessible.value, band.accessible.maximum);
  // The spoken text carries an explicit plus sign: a maximum of 12 would be read as "+12".
  EXPECT_EQ(band.accessible.valueText, u"+" + WidenAscii(std::to_string(band.accessible.maximum)));
  session.Press(Key::kEnd);
  EXPECT_EQ(band.accessible.value, band.accessible.minimum);

  // The microphone slider can take the focus only once its page is shown.
  session.Press(Key::kDigit3, kCtrl);
  Control& mic = session[MainControl::MicSliderImage];
  ASSERT_TRUE(session.FocusOn(mic));
  session.Press(Key::kHome);
  EXPECT_EQ(mic.accessible.value, 100);
  EXPECT_EQ(mic.accessible.valueText, u"100 %");
  EXPECT_EQ(mic.accessible.maximum, 100);
}

// The default action sends what a click sends and changes the same state;
// a control of a page not shown is out of reach.
TEST(Accessibility, DefaultActionActsAsAClick) {
  // Two sessions with the same start take one step each, a click and a default action, so their
  // wire logs and settings can be compared directly.
  Session clicked(true);
  Session acted(true);
  ASSERT_TRUE(clicked.started && acted.started);
  clicked.Click(clicked[MainControl::EQEQENImage]);
  acted.form->AccessibleAction(&acted[MainControl::EQEQENImage]);
  // Without this check two empty logs would compare equal and the test would pass with nothing
  // sent.
  EXPECT_FALSE(acted.wire().empty());
  EXPECT_EQ(acted.wire(), clicked.wire());
  EXPECT_EQ(acted.form->settings().EqEnabled, clicked.form->settings().EqEnabled);

  // Emptied so that the check below sees just what the next two calls send: one on a control of
  // the hidden microphone page, one on null. Both must do nothing.
  acted.codec.ClearWireLog();
  acted.form->AccessibleAction(&acted[MainControl::MicMuteImage]);
  acted.form->AccessibleAction(nullptr);
  EXPECT_TRUE(acted.wire().empty());
  EXPECT_EQ(acted.form->settings().MicMuteOn, 0u);

  // The page label can be reached from the equalizer page, so here the action does turn the page.
  acted.form->AccessibleAction(&acted[MainControl::PageMicLabel]);
  EXPECT_EQ(acted.form->currentPage(), 3);
}

TEST(Accessibility, SpokenCaptionsDropHotKeyMarksAndFoldBlanks) {
  struct Case {
    std::u16string caption;
    std::u16string spoken;
  };
  // A single "&" marks a hot key and is dropped, while "&&" stands for one real "&". Blanks at the
  // ends go, and the run of carriage return, line feed and space inside "Living room" becomes one
  // space. A lone mark leaves an empty string.
  for (const Case& c : std::vector<Case>{{u"&Save", u"Save"},
                                         {u"Salt && Pepper", u"Salt & Pepper"},
                                         {u"  Living\r\n room ", u"Living room"},
                                         {u"&", u""},
                                         {u"", u""}}) {
    EXPECT_EQ(SpokenCaption(c.caption), c.spoken);
  }
}

}  // namespace
}  // namespace aurivo
