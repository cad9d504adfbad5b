// The window without a mouse, on the headless host and the simulated
// codec: the focus walk, each key's effect and wire beside the click or
// drag it stands for, and the mouse wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/AudioMainForm.h"
#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/sim/SimulatedDevices.h"
#include "support/ProgramSession.h"
#include "sound/MicPage.h"
#include "ui/FocusModel.h"
#include "ui/MainFormLayout.h"

namespace aurivo {
namespace {

namespace fs = std::filesystem;

using Session = test::ProgramSession;

constexpr KeyModifiers kCtrl{false, true};
constexpr KeyModifiers kShift{true, false};
constexpr KeyModifiers kCtrlShift{true, true};

// The shipped layout's tab walk on each page: the tabs, then the frame's
// buttons, then the page, then the LED.
TEST(Keyboard, TabWalksThePagesControlsInReadingOrder) {
  const std::vector<std::u16string> tabsAndFrame = {u"PageEQLabel",         u"PageEffectLabel", u"PageMicLabel",
                                                    u"PageVirtual7p1Label", u"Menu1Image",      u"Menu2Image",
                                                    u"Menu3Image",          u"MinimizeImage",   u"CloseImage"};
  struct Case {
    Key pageKey;
    std::vector<std::u16string> page;
  };
  const std::vector<Case> cases = {
      {Key::kDigit1,
       {u"EQEQENImage", u"EQ3DENImage", u"EQResetImage", u"EQS1Image", u"EQS2Image", u"EQS3Image", u"EQS4Image",
        u"EQ60HzSliderImage", u"EQ300HzSliderImage", u"EQ1200HzSliderImage", u"EQ3600HzSliderImage",
        u"EQ12000HzSliderImage"}},
      {Key::kDigit2,
       {u"EffectButtonNonImage", u"EffectButtonTheaterImage", u"EffectButtonStoneGalleryImage",
        u"EffectButtonLivingroomImage", u"EffectButtonBathroomImage"}},
      {Key::kDigit3, {u"MicBoostImage", u"MicMuteImage", u"MicSliderImage"}},
      {Key::kDigit4,
       {u"VirtualEnableImage", u"VirtualClockwiseImage", u"VirtualCounterclockwiseImage", u"VirtualResetImage",
        u"VirtualLImage", u"VirtualRImage", u"VirtualCImage", u"VirtualSUBImage", u"VirtualLSImage", u"VirtualRSImage",
        u"VirtualLBImage", u"VirtualRBImage"}},
  };
  Session session(true);
  ASSERT_TRUE(session.started);
  for (const Case& c : cases) {
    session.Press(c.pageKey, kCtrl);
    std::vector<std::u16string> expected = tabsAndFrame;
    expected.insert(expected.end(), c.page.begin(), c.page.end());
    expected.push_back(u"LEDImage");
    EXPECT_EQ(session.Order(), expected) << ToUtf8(c.page.front());

    // Tab walks it from the tab just pressed and wraps at the end; Shift+Tab
    // walks back.
    Form& form = session.model();
    const Control* start = FocusedControl(form);
    ASSERT_NE(start, nullptr);
    std::vector<std::u16string> walked = {start->name};
    for (std::size_t i = 1; i < expected.size(); ++i) {
      session.Press(Key::kTab);
      walked.push_back(FocusedControl(form)->name);
    }
    std::rotate(expected.begin(), std::find(expected.begin(), expected.end(), start->name), expected.end());
    EXPECT_EQ(walked, expected);
    session.Press(Key::kTab);
    EXPECT_EQ(FocusedControl(form), start);
    session.Press(Key::kTab, kShift);
    EXPECT_EQ(FocusedControl(form)->name, expected.back());
  }
}

// Dragging a knob or a speaker does not reorder the walk.
TEST(Keyboard, MovingAKnobOrASpeakerKeepsItsPlaceInTheWalk) {
  Session session(true);
  const std::vector<std::u16string> eqBefore = session.Order();
  session.Drag(session[MainControl::EQ300HzSliderImage], 0, -60);
  session.Drag(session[MainControl::EQ60HzSliderImage], 0, 60);
  EXPECT_EQ(session.Order(), eqBefore);
  session.Press(Key::kDigit4, kCtrl);
  const std::vector<std::u16string> virtualBefore = session.Order();
  session.Drag(session[MainControl::VirtualLImage], 0, -40);
  session.Drag(session[MainControl::VirtualRBImage], -60, -100);
  EXPECT_EQ(session.Order(), virtualBefore);
}

// Until a key is pressed nothing is focused and no ring is drawn; mouse
// input leaves it so. The first key shows the ring.
TEST(Keyboard, NoRingBeforeTheFirstKey) {
  Session session(true);
  Form& form = session.model();
  EXPECT_EQ(FocusRingControl(form), nullptr);
  session.Click(session[MainControl::EQEQENImage]);
  session.Drag(session[MainControl::EQ300HzSliderImage], 0, 5);
  session.form->WheelTurned(&session[MainControl::EQ60HzSliderImage], 1);
  EXPECT_EQ(FocusRingControl(form), nullptr);
  EXPECT_FALSE(form.focus.ringShown);

  // Keys without a focus act on nothing, but show that the keyboard is in
  // use.
  session.codec.ClearWireLog();
  const std::uint64_t changes = form.changeCount;
  for (Key key : {Key::kSpace, Key::kEnter, Key::kUp, Key::kPageDown, Key::kEnd, Key::kLeft}) session.Press(key);
  EXPECT_TRUE(session.wire().empty());
  EXPECT_EQ(FocusRingControl(form), nullptr);
  EXPECT_TRUE(form.focus.ringShown);

  session.Press(Key::kTab);
  EXPECT_EQ(FocusRingControl(form), &session[MainControl::PageEQLabel]);
  EXPECT_GT(form.changeCount, changes) << "the host repaints to draw the ring";
  EXPECT_TRUE(session.host.boxes.empty());

  // A focused control that leaves with its page draws no ring.
  session.Tabs(9);
  EXPECT_EQ(FocusRingControl(form), &session[MainControl::EQEQENImage]);
  session.Click(session[MainControl::PageMicLabel]);
  EXPECT_EQ(FocusRingControl(form), nullptr);
  session.Press(Key::kTab);
  EXPECT_EQ(FocusRingControl(form), &session[MainControl::PageEQLabel]);
}

// Space and Enter on a button do what a left click does: the same wire,
// the same pictures, the same settings.
TEST(Keyboard, SpaceAndEnterClickTheFocusedButton) {
  struct Case {
    Key page;
    MainControl control;
    Key key;
  };
  const std::vector<Case> cases = {
      {Key::kDigit1, MainControl::EQEQENImage, Key::kSpace},
      {Key::kDigit1, MainControl::EQ3DENImage, Key::kEnter},
      {Key::kDigit1, MainControl::EQS3Image, Key::kSpace},
      {Key::kDigit1, MainControl::EQResetImage, Key::kEnter},
      {Key::kDigit2, MainControl::EffectButtonTheaterImage, Key::kSpace},
      {Key::kDigit3, MainControl::MicMuteImage, Key::kEnter},
      {Key::kDigit3, MainControl::MicBoostImage, Key::kSpace},
      {Key::kDigit4, MainControl::VirtualEnableImage, Key::kSpace},
      {Key::kDigit4, MainControl::VirtualClockwiseImage, Key::kEnter},
      {Key::kDigit4, MainControl::VirtualResetImage, Key::kSpace},
      {Key::kDigit1, MainControl::LEDImage, Key::kEnter},
      {Key::kDigit1, MainControl::PageVirtual7p1Label, Key::kSpace},
  };
  for (const Case& c : cases) {
    Session keys(true);
    Session mouse(true);
    ASSERT_TRUE(keys.started && mouse.started);
    keys.Press(c.page, kCtrl);
    const MainControl tabs[] = {MainControl::PageEQLabel, MainControl::PageEffectLabel, MainControl::PageMicLabel,
                                MainControl::PageVirtual7p1Label};
    mouse.Click(mouse[tabs[static_cast<int>(c.page) - static_cast<int>(Key::kDigit1)]]);
    // A slider's value label carries a Tag too; compare a fresh wire.
    keys.codec.ClearWireLog();
    mouse.codec.ClearWireLog();
    const std::string name = ToUtf8(keys[c.control].name);
    ASSERT_TRUE(keys.FocusOn(keys[c.control])) << name;

    keys.Press(c.key);
    mouse.Click(mouse[c.control]);

    EXPECT_FALSE(mouse.wire().empty() && c.control != MainControl::VirtualClockwiseImage &&
                 c.control != MainControl::PageVirtual7p1Label)
        << name << ": the click writes";
    EXPECT_EQ(keys.wire(), mouse.wire()) << name;
    EXPECT_EQ(keys[c.control].pictureFile, mouse[c.control].pictureFile) << name;
    EXPECT_EQ(keys.form->currentPage(), mouse.form->currentPage()) << name;
    EXPECT_EQ(keys.form->settings().CurrentPreset, mouse.form->settings().CurrentPreset) << name;
    EXPECT_EQ(keys.form->settings().RotateClockwise, mouse.form->settings().RotateClockwise) << name;
    EXPECT_EQ(keys.form->settings().MicMuteOn, mouse.form->settings().MicMuteOn) << name;
    EXPECT_EQ(keys.host.boxes.size(), mouse.host.boxes.size()) << name;
    EXPECT_EQ(FocusedControl(keys.model()), &keys[c.control]) << name << " keeps the focus";
  }
}

// Without a device a key brings the one warning a click brings, and the
// codec hears nothing; Escape hides the window as the close button does.
TEST(Keyboard, WithoutADeviceKeysWarnAsClicksDo) {
  struct Case {
    MainControl control;
    Key key;
    KeyModifiers modifiers;
  };
  const std::vector<Case> cases = {
      {MainControl::EQEQENImage, Key::kSpace, {}},     {MainControl::PageMicLabel, Key::kEnter, {}},
      {MainControl::Menu3Image, Key::kSpace, {}},      {MainControl::MinimizeImage, Key::kEnter, {}},
      {MainControl::EQ300HzSliderImage, Key::kUp, {}}, {MainControl::EQ60HzSliderImage, Key::kPageDown, {}},
  };
  for (const Case& c : cases) {
    Session keys(false);
    Session mouse(false);
    const std::string name = ToUtf8(keys[c.control].name);
    ASSERT_TRUE(keys.FocusOn(keys[c.control])) << name;
    keys.Press(c.key, c.modifiers);
    if (RoleOf(mouse[c.control]) == ControlRole::kSlider) {
      mouse.Drag(mouse[c.control], 0, -1);
    } else {
      mouse.Click(mouse[c.control]);
    }
    ASSERT_EQ(keys.host.boxes.size(), 1u) << name;
    EXPECT_EQ(keys.host.boxes[0].text, mouse.host.boxes.at(0).text) << name;
    EXPECT_EQ(mouse.host.boxes.size(), 1u) << name;
    EXPECT_EQ(keys.host.state, mouse.host.state) << name;
    EXPECT_TRUE(keys.wire().empty()) << name;
    EXPECT_EQ(keys[c.control].Top, mouse[c.control].Top) << name;
  }

  Session session(false);
  session.host.state = WindowState::kShown;
  session.Press(Key::kEscape);
  EXPECT_EQ(session.host.state, WindowState::kTray);
  EXPECT_TRUE(session.host.boxes.empty()) << "Escape only hides the window";
  EXPECT_FALSE(session.host.closeRequested);
}

// A slider key is one drag step of the knob by its pixels; the wheel is
// one step per notch. Both land where the drag lands, with its wire.
TEST(Keyboard, SliderKeysAndTheWheelStepAsADragDoes) {
  struct Case {
    MainControl knob;
    Key key;
    int dy;
  };
  const int far = 1000;
  const std::vector<Case> cases = {
      {MainControl::EQ300HzSliderImage, Key::kUp, -1},       {MainControl::EQ300HzSliderImage, Key::kDown, 1},
      {MainControl::EQ1200HzSliderImage, Key::kPageUp, -10}, {MainControl::EQ60HzSliderImage, Key::kPageDown, 10},
      {MainControl::EQ12000HzSliderImage, Key::kHome, -far}, {MainControl::EQ3600HzSliderImage, Key::kEnd, far},
      {MainControl::MicSliderImage, Key::kPageDown, 10},     {MainControl::MicSliderImage, Key::kEnd, far},
  };
  for (const Case& c : cases) {
    Session keys(true);
    Session mouse(true);
    const bool mic = c.knob == MainControl::MicSliderImage;
    if (mic) {
      keys.Press(Key::kDigit3, kCtrl);
      mouse.Click(mouse[MainControl::PageMicLabel]);
    }
    // Start from the middle of the track, so both ways move.
    keys.Drag(keys[c.knob], 0, 25);
    mouse.Drag(mouse[c.knob], 0, 25);
    keys.codec.ClearWireLog();
    mouse.codec.ClearWireLog();
    const std::string name = ToUtf8(keys[c.knob].name) + " " + std::to_string(c.dy);
    ASSERT_TRUE(keys.FocusOn(keys[c.knob])) << name;
    const int before = keys[c.knob].Top;

    keys.Press(c.key);
    mouse.Drag(mouse[c.knob], 0, c.dy);
    EXPECT_NE(keys[c.knob].Top, before) << name;
    EXPECT_EQ(keys[c.knob].Top, mouse[c.knob].Top) << name;
    EXPECT_EQ(keys.wire(), mouse.wire()) << name;
    EXPECT_EQ(keys.form->settings().MicVolumePercent, mouse.form->settings().MicVolumePercent) << name;
    if (!mic) {
      EXPECT_FALSE(keys.wire().empty()) << name;
    }
  }
}

// The system keeps fewer volume steps than the slider has pixels and the
// knob shows the step the system took, so a one-pixel drag may change
// nothing. Up and Down drag on until the level changes: every press moves
// the knob and the level, and lands where a drag to that place lands.
TEST(Keyboard, UpAndDownAlwaysChangeTheMicrophoneLevel) {
  Session keys(true);
  Session mouse(true);
  keys.Press(Key::kDigit3, kCtrl);
  mouse.Click(mouse[MainControl::PageMicLabel]);
  Control& knob = keys[MainControl::MicSliderImage];
  Control& mouseKnob = mouse[MainControl::MicSliderImage];
  ASSERT_TRUE(keys.FocusOn(knob));
  keys.Drag(knob, 0, 40);
  mouse.Drag(mouseKnob, 0, 40);

  for (const Key key : {Key::kUp, Key::kUp, Key::kDown, Key::kUp, Key::kDown, Key::kDown, Key::kDown}) {
    const std::uint32_t before = keys.form->settings().MicVolumePercent;
    const int top = knob.Top;
    keys.codec.ClearWireLog();
    keys.Press(key);
    const std::uint32_t after = keys.form->settings().MicVolumePercent;
    if (key == Key::kUp) {
      EXPECT_GT(after, before);
      EXPECT_LT(knob.Top, top);
    } else {
      EXPECT_LT(after, before);
      EXPECT_GT(knob.Top, top);
    }
    // A drag to the place of the last level asked for lands the same.
    const std::string& last = keys.wire().back();
    ASSERT_EQ(last.rfind("mic volume ", 0), 0u) << last;
    const auto asked = static_cast<std::uint32_t>(std::stoul(last.substr(11)));
    const SkinGeometry& geometry = keys.form->window().skin.geometry;
    int dy = 0;
    while (MicSliderToPercent(top + dy, geometry.MicTrackTop, geometry.MicTrackLength) != asked) {
      dy += key == Key::kUp ? -1 : 1;
      ASSERT_LE(std::abs(dy), geometry.MicTrackLength);
    }
    mouse.Drag(mouseKnob, 0, dy);
    EXPECT_EQ(mouseKnob.Top, knob.Top);
    EXPECT_EQ(mouse.form->settings().MicVolumePercent, after);
  }
}

TEST(Keyboard, TheWheelOverABandOrTheMicSliderStepsItPerNotch) {
  struct Case {
    MainControl over;  // where the pointer is
    MainControl knob;  // what moves
    int notches;
  };
  const std::vector<Case> cases = {
      {MainControl::EQ300HzSliderImage, MainControl::EQ300HzSliderImage, 1},
      {MainControl::EQ300HzBarImage, MainControl::EQ300HzSliderImage, -3},
      {MainControl::EQ12000HzBarImage, MainControl::EQ12000HzSliderImage, 2},
      {MainControl::MicBarImage, MainControl::MicSliderImage, -2},
      {MainControl::MicSliderImage, MainControl::MicSliderImage, 4},
  };
  for (const Case& c : cases) {
    Session wheel(true);
    Session keys(true);
    if (c.knob == MainControl::MicSliderImage) {
      wheel.Click(wheel[MainControl::PageMicLabel]);
      keys.Click(keys[MainControl::PageMicLabel]);
    }
    wheel.Drag(wheel[c.knob], 0, 25);
    keys.Drag(keys[c.knob], 0, 25);
    wheel.codec.ClearWireLog();
    keys.codec.ClearWireLog();
    const int before = wheel[c.knob].Top;

    wheel.form->WheelTurned(&wheel[c.over], c.notches);
    // Away from the user is Up, a notch a key.
    ASSERT_TRUE(keys.FocusOn(keys[c.knob]));
    for (int i = 0; i < std::abs(c.notches); ++i) keys.Press(c.notches > 0 ? Key::kUp : Key::kDown);

    const std::string name = ToUtf8(wheel[c.over].name) + " " + std::to_string(c.notches);
    EXPECT_EQ(c.notches > 0, wheel[c.knob].Top < before) << name;
    EXPECT_EQ(wheel[c.knob].Top, keys[c.knob].Top) << name;
    EXPECT_EQ(wheel.wire(), keys.wire()) << name;
    EXPECT_EQ(wheel.form->settings().MicVolumePercent, keys.form->settings().MicVolumePercent) << name;
    EXPECT_FALSE(wheel.model().focus.ringShown) << name;
  }

  // Any number of notches at once ends at the end of the track, as End
  // does.
  for (int notches : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    Session wheel(true);
    Session keys(true);
    Control& knob = wheel[MainControl::EQ1200HzSliderImage];
    wheel.form->WheelTurned(&knob, notches);
    ASSERT_TRUE(keys.FocusOn(keys[MainControl::EQ1200HzSliderImage]));
    keys.Press(notches > 0 ? Key::kHome : Key::kEnd);
    EXPECT_EQ(knob.Top, keys[MainControl::EQ1200HzSliderImage].Top) << notches;
    EXPECT_EQ(wheel.wire().back(), keys.wire().back()) << notches;
  }

  // Elsewhere the wheel does nothing.
  Session session(true);
  const std::uint64_t changes = session.model().changeCount;
  for (MainControl over : {MainControl::EQEQENImage, MainControl::PageEQLabel, MainControl::MainFormImage}) {
    session.form->WheelTurned(&session[over], 3);
  }
  session.form->WheelTurned(nullptr, 3);
  EXPECT_TRUE(session.wire().empty());
  EXPECT_EQ(session.model().changeCount, changes);
}

// The arrow keys move a focused speaker as a drag by one pixel does, ten
// with Shift; the driver hears the same layout.
TEST(Keyboard, ArrowKeysMoveASpeakerAsADragDoes) {
  struct Case {
    MainControl speaker;
    Key key;
    KeyModifiers modifiers;
    int dx;
    int dy;
  };
  const std::vector<Case> cases = {
      {MainControl::VirtualLImage, Key::kRight, {}, 1, 0},
      {MainControl::VirtualLImage, Key::kUp, kShift, 0, -10},
      {MainControl::VirtualRBImage, Key::kLeft, kShift, -10, 0},
      {MainControl::VirtualCImage, Key::kDown, {}, 0, 1},
  };
  for (const Case& c : cases) {
    Session keys(true);
    Session mouse(true);
    keys.Press(Key::kDigit4, kCtrl);
    mouse.Click(mouse[MainControl::PageVirtual7p1Label]);
    keys.codec.ClearWireLog();
    mouse.codec.ClearWireLog();
    const std::string name = ToUtf8(keys[c.speaker].name);
    ASSERT_TRUE(keys.FocusOn(keys[c.speaker])) << name;
    const int left = keys[c.speaker].Left;
    const int top = keys[c.speaker].Top;

    keys.Press(c.key, c.modifiers);
    mouse.Drag(mouse[c.speaker], c.dx, c.dy);

    EXPECT_EQ(keys[c.speaker].Left, left + c.dx) << name;
    EXPECT_EQ(keys[c.speaker].Top, top + c.dy) << name;
    EXPECT_EQ(keys[c.speaker].Left, mouse[c.speaker].Left) << name;
    EXPECT_EQ(keys[c.speaker].Top, mouse[c.speaker].Top) << name;
    EXPECT_FALSE(keys.wire().empty()) << name;
    EXPECT_EQ(keys.wire(), mouse.wire()) << name;
  }
}

// Ctrl+1 to Ctrl+4 press the tabs as they stand; Ctrl+Tab and
// Ctrl+Shift+Tab the next and the previous, wrapping.
TEST(Keyboard, CtrlKeysSwitchPagesAsTheTabsDo) {
  struct Case {
    Key key;
    KeyModifiers modifiers;
    int page;
    MainControl tab;
  };
  // Pages: 1 EQ, 2 Effect, 3 Mic, 4 Virtual 7.1.
  const std::vector<Case> steps = {
      {Key::kDigit3, kCtrl, 3, MainControl::PageMicLabel},
      {Key::kTab, kCtrl, 4, MainControl::PageVirtual7p1Label},
      {Key::kTab, kCtrl, 1, MainControl::PageEQLabel},
      {Key::kTab, kCtrlShift, 4, MainControl::PageVirtual7p1Label},
      {Key::kDigit2, kCtrl, 2, MainControl::PageEffectLabel},
      {Key::kTab, kCtrlShift, 1, MainControl::PageEQLabel},
      {Key::kDigit4, kCtrl, 4, MainControl::PageVirtual7p1Label},
      {Key::kDigit1, kCtrl, 1, MainControl::PageEQLabel},
  };
  Session keys(true);
  Session mouse(true);
  for (const Case& step : steps) {
    keys.Press(step.key, step.modifiers);
    mouse.Click(mouse[step.tab]);
    EXPECT_EQ(keys.form->currentPage(), step.page);
    EXPECT_EQ(FocusRingControl(keys.model()), &keys[step.tab]);
    EXPECT_EQ(keys[step.tab].Font.color, mouse[step.tab].Font.color);
  }
  EXPECT_EQ(keys.wire(), mouse.wire());
  EXPECT_TRUE(keys.host.boxes.empty());

  // Digits without Ctrl, and Ctrl with other keys, do nothing.
  keys.codec.ClearWireLog();
  keys.Press(Key::kDigit3);
  keys.Press(Key::kSpace, kCtrl);
  EXPECT_EQ(keys.form->currentPage(), 1);
  EXPECT_TRUE(keys.wire().empty());
}

// The ring's pixels stand out from whatever they cover by at least 4.5:1.
TEST(FocusRing, EveryPixelKeepsItsContrast) {
  auto luminance = [](std::uint32_t rgb) {
    auto channel = [](std::uint32_t value) {
      const double c = static_cast<double>(value & 0xFFu) / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
  };
  for (std::uint32_t r = 0; r < 256; r += 15) {
    for (std::uint32_t g = 0; g < 256; g += 15) {
      for (std::uint32_t b = 0; b < 256; b += 15) {
        const std::uint32_t under = (r << 16) | (g << 8) | b;
        const std::uint32_t ring = FocusRingPixel(under);
        ASSERT_TRUE(ring == 0x000000u || ring == 0xFFFFFFu);
        const double a = luminance(under) + 0.05;
        const double o = luminance(ring) + 0.05;
        EXPECT_GE(std::max(a, o) / std::min(a, o), 4.5) << std::hex << under;
      }
    }
  }
  EXPECT_EQ(FocusRingPixel(0xFFFFFF), 0x000000u);
  EXPECT_EQ(FocusRingPixel(0x000000), 0xFFFFFFu);
}

TEST(FocusRing, IsTwoPixelsAroundTheControl) {
  Control control;
  control.Left = 10;
  control.Top = 20;
  control.Width = 2;
  control.Height = 1;
  // From one pixel outside the ring's box; x marks the ring.
  const std::vector<std::string> expected = {
      "........", ".xxxxxx.", ".xxxxxx.", ".xx..xx.", ".xxxxxx.", ".xxxxxx.", "........",
  };
  std::vector<std::string> drawn;
  for (int y = 17; y <= 23; ++y) {
    std::string row;
    for (int x = 7; x <= 14; ++x) row += OnFocusRing(control, x, y) ? 'x' : '.';
    drawn.push_back(row);
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(FocusRingBox(control), (ClientBox{8, 18, 14, 23}));
}

}  // namespace
}  // namespace aurivo
