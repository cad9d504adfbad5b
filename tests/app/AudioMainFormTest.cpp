// The main window as a whole, on the headless host and the simulated
// codec, over a copy of the shipped program folder.
#include "app/AudioMainForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/FilePath.h"
#include "platform/api/Backends.h"
#include "platform/null/NullWindowHost.h"
#include "platform/null/RedirectedFolders.h"
#include "platform/sim/SimulatedDevices.h"
#include "skin/MenuCaptions.h"
#include "sound/VirtualSpeakers.h"
#include "support/TempDir.h"
#include "ui/Form.h"
#include "ui/ValueRanges.h"

namespace aurivo {
namespace {

namespace fs = std::filesystem;

// Runs the main window on a fake desktop with a simulated codec and checks what the user, the
// files and the device would see. The fixture copies the data folder into a temporary directory,
// points the program's folders there and plugs the codec in. Start then takes a new form through
// StartUp, FormCreate and FormActivate, so a test that changes start conditions edits the copied
// files first. Events go straight to the form's handlers, and results are read from its window and
// settings, the host's menus, boxes and timer, the codec's wire log and the disk. The first test
// stands apart and checks a text function.
TEST(StripHotKeyMarks, DropsEachMarkAndKeepsTheCharacterAfterIt) {
  EXPECT_EQ(StripHotKeyMarks(u"Graphite"), u"Graphite");
  EXPECT_EQ(StripHotKeyMarks(u"&Graphite"), u"Graphite");
  // Of a doubled mark the first is dropped and the second is kept as the character after it, which
  // leaves one literal ampersand.
  EXPECT_EQ(StripHotKeyMarks(u"Rock&&Roll"), u"Rock&Roll");
  EXPECT_EQ(StripHotKeyMarks(u"R&o&ck"), u"Rock");
  // A mark at the very end has no character after it to keep, so it simply goes.
  EXPECT_EQ(StripHotKeyMarks(u"Trailing&"), u"Trailing");
  EXPECT_EQ(StripHotKeyMarks(u""), u"");
}

// The program started from a copy of data/ with an empty %APPDATA%.
class MainWindow : public ::testing::Test {
 protected:
  // Lays out the temporary directory before a test body runs: a private copy of the data folder,
  // which tests may edit or delete from, and an empty appdata. The members below are already built
  // by now, so folders_ was given paths that come into being here. The codec is plugged in so that
  // Start finds a device.
  MainWindow() {
    fs::copy(AURIVO_DATA_DIR, dir_.path() / "program", fs::copy_options::recursive);
    fs::create_directories(dir_.path() / "appdata");
    codec_.Plug();
  }

  // Full path of a file in the copied program folder, as the UTF-16 text that the profile store
  // takes.
  std::u16string Program(std::string_view relative) const { return FromFsPath(dir_.path() / "program" / relative); }
  // Takes a new form through the three start steps in the order they need. On a repeated call the
  // new form is constructed before the old one is destroyed, so the tests that start twice call
  // FormDestroy on the old form first.
  void Start(SettingsPlace place = SettingsPlace::kUser) {
    form_ = std::make_unique<TAudioMainForm>(system_, devices_.services(), place);
    const Outcome started = form_->StartUp();
    // A fatal assertion returns from Start alone: FormCreate and FormActivate are skipped, and the
    // calling test carries on with its next line.
    ASSERT_TRUE(started.ok()) << ToUtf8(started.error().message);
    form_->FormCreate();
    form_->FormActivate();
  }
  // Position of a caption in the host's skin menu, which is the index SkinMenuClick takes. The
  // caption must match exactly; -1 means that no item has it.
  int SkinIndex(const std::u16string& caption) const {
    for (std::size_t i = 0; i < host_.skinMenu.size(); ++i) {
      if (host_.skinMenu[i].caption == caption) return static_cast<int>(i);
    }
    return -1;
  }

  // Declared first and therefore destroyed last, after the form and the services that work on its
  // files.
  test::TempDir dir_;
  sim::SimulatedDevices devices_;
  sim::SimCodec& codec_ = devices_.codec;
  std::unique_ptr<ProfileStore> store_ = MakeProfileStore();
  std::unique_ptr<Folders> realFolders_ = MakeFolders();
  // The program folder gets a trailing slash here; the tests below join programFolder() and a file
  // name with nothing between them.
  RedirectedFolders folders_{*realFolders_, FromFsPath(dir_.path() / "program") + u"/",
                             FromFsPath(dir_.path() / "appdata"), FromFsPath(dir_.path())};
  std::unique_ptr<DesCipher> cipher_ = MakeDesCipher();
  std::unique_ptr<Pictures> pictures_ = MakePictures();
  NullSystem desktop_;
  NullWindowHost host_{desktop_};
  // Gathers references to the members above, which is why they have to be declared before it. The
  // host stands in for two of the services and is passed twice.
  SystemServices system_{*store_, folders_, *cipher_, *pictures_, host_, host_};
  // Declared last so that it is destroyed first, while the services it was given still exist.
  std::unique_ptr<TAudioMainForm> form_;
};

TEST_F(MainWindow, ASkinFolderGoneSinceTheMenuWasBuiltLeavesTheSkinInForce) {
  Start();
  const int porcelain = SkinIndex(u"Porcelain");
  ASSERT_GE(porcelain, 0);
  // The folder goes after Start has built the menu, so Porcelain is still on offer and the click
  // leads to a skin without files.
  fs::remove_all(dir_.path() / "program" / "Skins" / "Porcelain");
  // Copied by value, as the click works on the same vector inside the host.
  const std::vector<MenuItem> menuBefore = host_.skinMenu;
  const std::u16string backgroundBefore = form_->window()[MainControl::MainFormImage].pictureFile;

  form_->SkinMenuClick(porcelain);

  EXPECT_EQ(form_->window().currentSkin, u"Graphite");
  EXPECT_EQ(host_.skinMenu, menuBefore);
  EXPECT_EQ(form_->window()[MainControl::MainFormImage].pictureFile, backgroundBefore);
  EXPECT_TRUE(host_.boxes.empty());
  // The refused skin must not be stored as the user's choice either, or a later start would ask
  // for it again.
  EXPECT_FALSE(fs::exists(dir_.path() / "appdata" / "Aurivo" / "AudioConfig.cfg"));
}

// A run on the simulated codec keeps its settings in "Simulated" under the
// per-user folder: it neither reads nor replaces the user's own.
TEST_F(MainWindow, ASimulatedRunKeepsItsSettingsApart) {
  const fs::path user = dir_.path() / "appdata" / "Aurivo";
  fs::create_directories(user);
  // Effect 4 and a dark LED both differ from what a fresh start gives, effect 1 and LED on, so
  // reading this file by mistake would show in the settings.
  const std::string ownProfile = "[Effect]\r\nCurrentEffect=4\r\n[LED]\r\nLEDON=0\r\n";
  const std::string ownChoices = "[Language]\r\nDefaultLanguage=German\r\n";
  // The temporary stream closes at the end of the statement, so the file is complete before Start
  // runs. Binary mode keeps the line ends as written, which the byte comparison below depends on.
  std::ofstream(user / "LastProfile.ini", std::ios::binary) << ownProfile;
  std::ofstream(user / "AudioConfig.cfg", std::ios::binary) << ownChoices;

  Start(SettingsPlace::kSimulated);
  EXPECT_EQ(form_->settings().CurrentEffect, 1) << "the user's profile is not read";
  EXPECT_EQ(form_->settings().LedOn, 1);
  EXPECT_EQ(form_->window().currentLanguage, u"English");
  // The skin change and the shutdown give the run something to save; without them, untouched user
  // files would prove little.
  form_->SkinMenuClick(SkinIndex(u"Porcelain"));
  form_->FormDestroy();

  EXPECT_EQ(test::ReadBytes(FromFsPath(user / "LastProfile.ini")), ownProfile);
  EXPECT_EQ(test::ReadBytes(FromFsPath(user / "AudioConfig.cfg")), ownChoices);
  // The other half of the rule: the run did write its settings, in its own folder.
  EXPECT_NE(test::ReadBytes(FromFsPath(user / "Simulated" / "LastProfile.ini")).find("[EQ]"), std::string::npos);
  EXPECT_NE(test::ReadBytes(FromFsPath(user / "Simulated" / "AudioConfig.cfg")).find("DefaultSkin=Porcelain"),
            std::string::npos);

  // The user's own run still finds its settings (the first run has ended).
  desktop_.RemoveMark(form_->applicationTitle());
  // The default place is the user's own folder, so the files that the simulated run passed over
  // are read this time.
  Start();
  EXPECT_EQ(form_->settings().CurrentEffect, 4);
  EXPECT_EQ(form_->window().currentLanguage, u"German");
}

TEST_F(MainWindow, ASkinWithAWiderFieldPlacesTheSpeakersFartherOut) {
  // Graphite's field has radius 100, Porcelain's 150, both centred at
  // (580, 269).
  store_->WriteString(Program("Skins/Graphite/SkinSetting.ini"), u"Virtual7ch1", u"VirtualCenter", u"580,269,100");
  // With the centre left alone and the radius half as large again, the switch should scale the
  // layout by 150 / 100 = 1.5.
  store_->WriteString(Program("Skins/Porcelain/SkinSetting.ini"), u"Virtual7ch1", u"VirtualCenter", u"580,269,150");
  Start();
  // A copy from before the switch, since settings() gives the live values.
  const SpeakerPolarTable polar = form_->settings().SpeakerPolar;
  // Drops the traffic of the start, so what is logged afterwards belongs to the skin switch.
  codec_.ClearWireLog();

  form_->SkinMenuClick(SkinIndex(u"Porcelain"));

  ASSERT_EQ(form_->window().currentSkin, u"Porcelain");
  for (std::size_t i = 0; i < kSpeakerCount; ++i) {
    const Control& speaker = form_->window()[kSpeakerPictures[i]];
    // Distances are stored for the field of radius 100 and drawn at 1.5 times that. A speaker at
    // Distance 80 and Angle 0 would stand at Left 580 + 120 = 700 and Top 269. Angles are in
    // radians.
    const double expectedLeft = 580 + std::cos(static_cast<double>(polar[i].Angle)) * polar[i].Distance * 1.5;
    // The sine is subtracted because Top grows downwards while the angle turns upwards.
    const double expectedTop = 269 - std::sin(static_cast<double>(polar[i].Angle)) * polar[i].Distance * 1.5;
    // One pixel of tolerance leaves room for rounding to whole coordinates.
    EXPECT_NEAR(speaker.Left, expectedLeft, 1.0) << i;
    EXPECT_NEAR(speaker.Top, expectedTop, 1.0) << i;
    // The stored distances stay those of the old field.
    EXPECT_EQ(form_->settings().SpeakerPolar[i].Distance, polar[i].Distance) << i;
  }
  // Nothing reaches the device.
  EXPECT_TRUE(codec_.wireLog().empty());
}

TEST_F(MainWindow, AConfigurationWithoutRegionCutEndsTheStartWithTheConversionError) {
  store_->WriteString(Program("AudioConfig.cfg"), u"Skin", u"RegionCut", u"");
  // Start is not used here because it asserts success and goes on to FormCreate; the failed
  // Outcome of StartUp is what this test is about.
  form_ = std::make_unique<TAudioMainForm>(system_, devices_.services());
  const Outcome started = form_->StartUp();
  ASSERT_FALSE(started.ok());
  // The conversion error alone would not say where the value came from, so key, section and full
  // path follow it on a second line.
  EXPECT_EQ(started.error().message, u"'' is not a valid integer value\n(key RegionCut of section [Skin] in " +
                                         form_->programFolder() + u"AudioConfig.cfg)");
}

TEST_F(MainWindow, OfTwoLanguagesWithOneCaptionTheFirstIsLoaded) {
  // German shown under the caption English as well.
  store_->WriteString(Program("AudioConfig.cfg"), u"MultiLanguageFolderMap", u"German", u"English");
  Start();
  int german = -1;
  const std::vector<std::u16string>& folders = form_->window()[MainControl::ListBoxLanguageMap].Items;
  // Looks for the folder name, which still tells the two languages apart when their captions are
  // the same.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (folders[i] == u"German") german = static_cast<int>(i);
  }
  ASSERT_GE(german, 0);

  // The click goes to German's row, but its caption now reads English, and the first language with
  // that caption is the one loaded. The check mark nevertheless goes to the clicked row.
  form_->LanguageMenuClick(german);

  EXPECT_TRUE(host_.languageMenu[static_cast<std::size_t>(german)].checked);
  EXPECT_EQ(form_->window().currentLanguage, u"English");
  // The label's text comes from the loaded language file, so it settles which of the two was read.
  EXPECT_EQ(form_->window()[MainControl::Menu1Label].Caption, u"Save");
}

// The tray menu's own captions change with the language: German and
// Chinese carry theirs, English has none and shows the built-in ones.
TEST_F(MainWindow, TheTrayMenuSpeaksTheWindowsLanguage) {
  Start();
  EXPECT_EQ(host_.trayMenuCaptions, (TrayMenuCaptions{u"Language", u"Skin", u"Close"}));
  const std::vector<std::u16string>& folders = form_->window()[MainControl::ListBoxLanguageMap].Items;
  // Clicks the row at which the folder is listed, as the row number is the index the menu handler
  // takes. A failed ASSERT_NE leaves the lambda alone, and it needs the lambda to return nothing.
  const auto pick = [&](const std::u16string& folder) {
    const auto at = std::find(folders.begin(), folders.end(), folder);
    ASSERT_NE(at, folders.end());
    form_->LanguageMenuClick(static_cast<int>(at - folders.begin()));
  };
  pick(u"German");
  EXPECT_EQ(host_.trayMenuCaptions, (TrayMenuCaptions{u"Sprache", u"Design", u"Beenden"}));
  pick(u"Zhongwen");
  EXPECT_EQ(host_.trayMenuCaptions, (TrayMenuCaptions{u"语言", u"皮肤", u"关闭"}));
  // English comes last on purpose: it has no tray captions of its own, so Chinese ones left over
  // from the step before would show here.
  pick(u"English");
  EXPECT_EQ(host_.trayMenuCaptions, (TrayMenuCaptions{u"Language", u"Skin", u"Close"}));
}

TEST_F(MainWindow, AStartInGermanCaptionsTheTrayMenuInGerman) {
  fs::create_directories(dir_.path() / "appdata" / "Aurivo");
  // The choice is written to the user's file and the copied program folder stays as shipped, so
  // German can come from nowhere else.
  store_->WriteString(FromFsPath(dir_.path() / "appdata" / "Aurivo" / "AudioConfig.cfg"), u"Language",
                      u"DefaultLanguage", u"German");
  Start();
  EXPECT_EQ(form_->window().currentLanguage, u"German");
  EXPECT_EQ(host_.trayMenuCaptions, (TrayMenuCaptions{u"Sprache", u"Design", u"Beenden"}));
}

// With appdata empty there is no stored choice to follow, and the head of either list applies.
TEST_F(MainWindow, AFreshUserStartsWithTheFirstListedSkinAndLanguage) {
  Start();
  EXPECT_EQ(form_->window().currentSkin, u"Graphite");
  EXPECT_EQ(form_->window().currentLanguage, u"English");
  ASSERT_FALSE(host_.skinMenu.empty());
  EXPECT_TRUE(host_.skinMenu.front().checked);
  EXPECT_EQ(form_->window()[MainControl::PageEQLabel].Caption, u"EQ");
}

// A left click on a control, as the host reports it.
void Click(TAudioMainForm& form, MainControl id) {
  // Calls the handlers directly, without moving the pointer or sending a pointer message. That is
  // enough for buttons; the knobs in this file are dragged through HandleAppMessage.
  Control& control = form.window()[id];
  form.MouseDown(&control, MouseButton::kLeft);
  form.MouseUp(&control, MouseButton::kLeft);
}

// Only the HID interface's notices move the device: its arrival starts a
// discovery while no device is present, and the removal of the one in use
// forgets it. Every other notice leaves the device and the wire alone.
TEST_F(MainWindow, OnlyTheHidInterfacesNoticesMoveTheDevice) {
  const DeviceNotice codecHid{DeviceKind::kHidInterface, sim::kHidInterfacePath};
  const DeviceNotice codecAudio{DeviceKind::kAudioDevice, sim::kAudioInterfacePath};
  // The right kind with a foreign path: its removal must not be taken for the codec's.
  const DeviceNotice otherHid{DeviceKind::kHidInterface, u"\\\\?\\HID#VID_1234&PID_5678#1&2&0&0000"};
  // The right path with the wrong kind, which shows that a matching path alone is not enough.
  const DeviceNotice audioNamedLikeTheHid{DeviceKind::kAudioDevice, sim::kHidInterfacePath};
  Start();
  ASSERT_EQ(form_->device().DeviceActive, 1);
  struct Case {
    const char* what;
    bool arrival;
    DeviceNotice notice;
  };
  // While the device is present these notices must change nothing, so the cases can share one form
  // and need no reset in between.
  const Case present[] = {
      {"the HID interface arrives again", true, codecHid},
      {"the audio device arrives", true, codecAudio},
      {"another device's HID interface leaves", false, otherHid},
      {"an audio device with the HID interface's path leaves", false, audioNamedLikeTheHid},
      {"the audio device leaves", false, codecAudio},
  };
  for (const Case& c : present) {
    codec_.ClearWireLog();
    c.arrival ? form_->OnDeviceArrived(c.notice) : form_->OnDeviceRemoved(c.notice);
    EXPECT_EQ(form_->device().DeviceActive, 1) << c.what;
    EXPECT_TRUE(form_->device().presence) << c.what;
    // An empty log rules out a second discovery that would end with the same flags and go
    // unnoticed by the two checks above.
    EXPECT_TRUE(codec_.wireLog().empty()) << c.what;
  }

  codec_.Unplug();
  // The test delivers the notice itself after unplugging, and the notice is what makes the form
  // forget the device.
  form_->OnDeviceRemoved(codecHid);
  EXPECT_EQ(form_->device().DeviceActive, 0);
  EXPECT_FALSE(form_->device().presence);
  // The codec is back but no arrival has been reported. A form that searched on the wrong notice
  // would therefore find it and fail the cases below.
  codec_.Plug();
  const Case absent[] = {
      {"the audio device arrives", true, codecAudio},
      {"the HID interface leaves again", false, codecHid},
  };
  for (const Case& c : absent) {
    codec_.ClearWireLog();
    c.arrival ? form_->OnDeviceArrived(c.notice) : form_->OnDeviceRemoved(c.notice);
    EXPECT_EQ(form_->device().DeviceActive, 0) << c.what;
    EXPECT_TRUE(codec_.wireLog().empty()) << c.what;
  }
  codec_.ClearWireLog();
  // The notice names another device on purpose: with none present, the arrival merely triggers a
  // search, and the search finds the codec that was plugged in above.
  form_->OnDeviceArrived(otherHid);
  EXPECT_EQ(form_->device().DeviceActive, 1) << "any HID interface's arrival starts the discovery";
  EXPECT_FALSE(codec_.wireLog().empty()) << "the settings went back on the codec";
}

TEST_F(MainWindow, TheExitRequestIsListenedForFromStartUpAndClosesTheWindow) {
  // Checked before Start to show that the name is set by the form and is not a default of the
  // host.
  EXPECT_FALSE(host_.exitRequestName);
  Start();
  EXPECT_EQ(host_.exitRequestName, std::u16string(u"WM_KestraAPP_EXIT"));
  ASSERT_FALSE(host_.closeRequested);
  // Stands for another process sending the request; the form answers by asking the host to close.
  form_->ExitRequested();
  EXPECT_TRUE(host_.closeRequested);
}

// The host's version class decides the "Vista or later" font rules.
TEST_F(MainWindow, TheHostsVersionClassPicksTheFontRules) {
  const struct {
    std::uint8_t versionClass;
    bool vistaOrLater;
  } cases[] = {{kSystemVersionCurrent, true}, {4, false}, {2, false}, {0, false}};
  for (const auto& c : cases) {
    // Set before Start, as the font rule is expected to be settled once the start is over.
    host_.versionClass = c.versionClass;
    Start();
    EXPECT_EQ(form_->window().vistaOrLater, c.vistaOrLater) << int{c.versionClass};
    // Ends this run and takes its mark off the desktop before the next turn starts the program
    // again.
    form_->FormDestroy();
    desktop_.RemoveMark(form_->applicationTitle());
  }
}

TEST_F(MainWindow, TheTimerIsArmedExactlyWhileARotationRuns) {
  Start();
  EXPECT_FALSE(host_.timerArmed);
  // The counter catches a timer that was armed and stopped again, which timerArmed alone would
  // hide.
  EXPECT_EQ(host_.timerChanges, 0u) << "start-up touched the timer";
  // The rotation buttons belong to this page, so it is opened first.
  Click(*form_, MainControl::PageVirtual7p1Label);
  EXPECT_FALSE(host_.timerArmed);

  Click(*form_, MainControl::VirtualClockwiseImage);
  EXPECT_TRUE(host_.timerArmed) << "CW on";
  Click(*form_, MainControl::VirtualCounterclockwiseImage);
  ASSERT_EQ(form_->settings().RotateCounterclockwise, 1u);
  ASSERT_EQ(form_->settings().RotateClockwise, 0u);
  EXPECT_TRUE(host_.timerArmed) << "CCW on, CW switched off";
  // The one change counted is the arming by the first click; turning the direction round must
  // leave the running timer alone.
  EXPECT_EQ(host_.timerChanges, 1u) << "the switch from CW to CCW rearmed the timer";
  Click(*form_, MainControl::VirtualCounterclockwiseImage);
  EXPECT_FALSE(host_.timerArmed) << "both off";

  // The rotation waits while the device is away, and so does the timer.
  Click(*form_, MainControl::VirtualClockwiseImage);
  ASSERT_TRUE(host_.timerArmed);
  codec_.Unplug();
  form_->OnDeviceRemoved({DeviceKind::kHidInterface, sim::kHidInterfacePath});
  EXPECT_FALSE(host_.timerArmed) << "device gone";
  codec_.Plug();
  form_->OnDeviceArrived({DeviceKind::kHidInterface, sim::kHidInterfacePath});
  EXPECT_TRUE(host_.timerArmed) << "device back";
  // Kept as a value, since the tick changes the table in place. One speaker is enough to tell
  // whether the field turned.
  const float angle = form_->settings().SpeakerPolar[0].Angle;
  form_->TimerTimer();
  EXPECT_NE(form_->settings().SpeakerPolar[0].Angle, angle) << "an armed timer's tick turns the field";
}

TEST_F(MainWindow, TheFormCountsAChangeOnlyWhenAnEventMayHaveChangedWhatItShows) {
  Start();
  Click(*form_, MainControl::PageVirtual7p1Label);
  const Form& form = form_->form();
  std::uint64_t count = form.changeCount;
  // Tells whether the count moved since the last call and takes the new count as the next base.
  // Each check thus covers just the events before it, and no exact number of steps is laid down.
  const auto changed = [&] {
    const bool moved = form.changeCount != count;
    count = form.changeCount;
    return moved;
  };

  form_->HandleAppMessage(PointerMessage::kMove);
  EXPECT_FALSE(changed()) << "a pointer move without a drag";
  form_->TimerTimer();
  EXPECT_FALSE(changed()) << "a tick while nothing rotates";

  const std::u16string before = form_->window()[MainControl::VirtualClockwiseImage].pictureFile;
  Click(*form_, MainControl::VirtualClockwiseImage);
  // First makes sure that the click changed something visible, so that the check of the count
  // below has a meaning.
  ASSERT_NE(form_->window()[MainControl::VirtualClockwiseImage].pictureFile, before);
  EXPECT_TRUE(changed()) << "a click that swapped a picture";
  form_->TimerTimer();
  EXPECT_TRUE(changed()) << "a rotation step";
}

// One value at the edge of what a skin or language file can hold: the
// program starts, shows every page and drags its sliders without undefined
// behaviour (the sanitizers stop the test on any), and the value is held to
// its range.
TEST_F(MainWindow, ExtremeSkinAndLanguageValuesAreHeldToTheirRanges) {
  struct Case {
    const char* file;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  };
  // The numbers sit at or near the ends of a 32-bit int. Added to a height or a length as they
  // stand, they would overflow: 2147483600 + 100 is already past 2147483647.
  const Case cases[] = {
      {"Skins/Graphite/SkinSetting.ini", u"EQ", u"EQSlider", u"2147483600,2147483647"},
      {"Skins/Graphite/SkinSetting.ini", u"EQ", u"EQSlider", u"-2147483648,-2147483648"},
      {"Skins/Graphite/SkinSetting.ini", u"Mic", u"MicSlider", u"186,2147483647"},
      {"Skins/Graphite/SkinSetting.ini", u"EQ", u"EQ60HzSliderImage", u"knob.png,2147483647,2147483647,36,20"},
      {"Languages/English/Language.ini", u"GlobalFont", u"FontSize", u"1610612736"},
      {"Languages/English/Language.ini", u"GlobalFont", u"FontSize", u"2147483647"},
      {"Languages/English/Language.ini", u"Main", u"LabelPageEQ", u"EQ,,,,,2147483600,10"},
      {"Languages/English/Language.ini", u"Main", u"LabelPageEffect", u"Effect,,,,-2147483648,10,10,2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.key) + "=" + ToUtf8(c.value));
    // A fresh copy for each case, so one extreme value is tried at a time.
    fs::remove_all(dir_.path() / "program");
    fs::copy(AURIVO_DATA_DIR, dir_.path() / "program", fs::copy_options::recursive);
    ASSERT_TRUE(store_->WriteString(Program(c.file), c.section, c.key, c.value));
    Start();
    form_->FormActivate();
    // The EQ page comes last and stays open for the drags that follow.
    for (const char16_t* tab : {u"PageEffectLabel", u"PageMicLabel", u"PageVirtual7p1Label", u"PageEQLabel"}) {
      Control* label = FindControlByName(form_->form(), tab);
      ASSERT_NE(label, nullptr);
      // The press alone turns the page, so no release is sent.
      form_->MouseDown(label, MouseButton::kLeft);
    }
    // Drag the first band's knob and the mic knob far down and up.
    for (MainControl knob : {MainControl::EQ60HzSliderImage, MainControl::MicSliderImage}) {
      const Control& control = form_->window()[knob];
      host_.MovePointerTo(control.Left + control.Width / 2, control.Top + control.Height / 2);
      form_->HandleAppMessage(PointerMessage::kLeftPress);
      for (int y : {1000000, -1000000, 0}) {
        // The control is a live reference, so Left is where the knob stands after the step before.
        host_.MovePointerTo(control.Left, y);
        form_->HandleAppMessage(PointerMessage::kMove);
      }
      form_->HandleAppMessage(PointerMessage::kLeftRelease);
    }
    const SkinnedWindow& window = form_->window();
    // Goes through the whole form and not just the edited control, because one extreme value can
    // push others out of place.
    for (const Control& control : window.form.controls) {
      EXPECT_TRUE(control.Left >= kMinCoordinate && control.Left <= kMaxCoordinate) << ToUtf8(control.name);
      EXPECT_TRUE(control.Top >= kMinCoordinate && control.Top <= kMaxCoordinate) << ToUtf8(control.name);
    }
    const SkinGeometry& g = window.skin.geometry;
    for (int value : {g.EqTrackTop, g.EqTrackLength, g.MicTrackTop, g.MicTrackLength}) {
      EXPECT_TRUE(value >= kMinCoordinate && value <= kMaxCoordinate);
    }
    EXPECT_LE(window.MultiLanguage.global().fontSize, kMaxFontPoints);
    form_->FormDestroy();
    // The form has to be gone before the next turn deletes the folder it was started from.
    form_.reset();
  }
}

// A skin switch or a profile load redraws buttons in their state; a
// button of a page that is not shown stays hidden.
TEST_F(MainWindow, ARedrawShowsNoControlOfAPageThatIsNotShown) {
  struct Shown {
    const char16_t* tab;
    int page;
  };
  // Buttons with the number of the page they belong to, at least one for each of the four pages.
  const std::pair<MainControl, int> buttons[] = {
      {MainControl::EQEQENImage, 1},    {MainControl::EQ3DENImage, 1},  {MainControl::EQS1Image, 1},
      {MainControl::EffectPicImage, 2}, {MainControl::MicMuteImage, 3}, {MainControl::VirtualEnableImage, 4},
      {MainControl::VirtualCImage, 4},
  };
  Start();
  const std::u16string profile = FromFsPath(dir_.path() / "saved.ini");
  // Queued before the click, because the host answers the file dialog from this list.
  host_.dialogAnswers.push_back(profile);
  Control* save = FindControlByName(form_->form(), u"Menu1Image");
  form_->MouseDown(save, MouseButton::kLeft);
  form_->MouseUp(save, MouseButton::kLeft);
  ASSERT_TRUE(fs::exists(dir_.path() / "saved.ini"));
  for (const Shown& shown : {Shown{u"PageEffectLabel", 2}, Shown{u"PageMicLabel", 3}, Shown{u"PageVirtual7p1Label", 4},
                             Shown{u"PageEQLabel", 1}}) {
    SCOPED_TRACE(ToUtf8(shown.tab));
    form_->MouseDown(FindControlByName(form_->form(), shown.tab), MouseButton::kLeft);
    ASSERT_EQ(form_->currentPage(), shown.page);
    // Requires visibility to equal membership of the page shown, so it fails for a stray button as
    // well as for one that vanished.
    auto expectPageRule = [&](const char* after) {
      for (const auto& [control, page] : buttons) {
        EXPECT_EQ(form_->window()[control].Visible, page == shown.page)
            << after << ": " << ToUtf8(form_->window()[control].name);
      }
    };
    // Makes each turn a real switch: the pages come as 2, 3, 4, 1 and so ask for Porcelain,
    // Graphite, Porcelain, Graphite, after a start in Graphite.
    form_->SkinMenuClick(SkinIndex(shown.page % 2 == 0 ? u"Porcelain" : u"Graphite"));
    expectPageRule("skin switch");
    // Loading asks for a file on each turn, so each turn queues its own answer.
    host_.dialogAnswers.push_back(profile);
    Control* load = FindControlByName(form_->form(), u"Menu2Image");
    form_->MouseDown(load, MouseButton::kLeft);
    form_->MouseUp(load, MouseButton::kLeft);
    expectPageRule("profile load");
  }
  EXPECT_TRUE(host_.boxes.empty());
}

// A configuration file that is not one ends the start with a message about
// the file, not about the icon it failed to name.
TEST_F(MainWindow, AGarbageConfigurationIsNamedAsSuch) {
  std::string garbage;
  // The same bytes on each run, with values from 0 to 250: the first is 0 and the second 7919 %
  // 251 = 138. The largest product is about 32 million and fits an int.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) % 251));
  std::ofstream(dir_.path() / "program" / "AudioConfig.cfg", std::ios::binary) << garbage;
  form_ = std::make_unique<TAudioMainForm>(system_, devices_.services());
  const Outcome started = form_->StartUp();
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().kind, ErrorKind::kBadConfiguration);
  EXPECT_EQ(started.error().message, u"The program configuration file " + form_->programFolder() + u"AudioConfig.cfg" +
                                         u" gives no LanguageFolderName in section [Language]: it is damaged or not "
                                         u"a configuration file.");
  // The second case, no file at all, must be told apart from a damaged one.
  fs::remove(dir_.path() / "program" / "AudioConfig.cfg");
  // A second form makes the attempt; the first is kept for its programFolder().
  EXPECT_EQ(std::make_unique<TAudioMainForm>(system_, devices_.services())->StartUp().error().message,
            u"The program configuration file " + form_->programFolder() + u"AudioConfig.cfg" + u" is missing.");
}

// A per-user folder name that leads out of %APPDATA% is refused before
// anything is read from or written there.
TEST_F(MainWindow, AnInstallFolderNameThatLeavesAppDataIsRefused) {
  // Covers the parent folder, both separators, a drive prefix and dots inside a name. Aurivo\Sub
  // and x..y would stay inside the folder but are refused too, as the rule asks for a plain name.
  for (const char16_t* name : {u"..", u"..\\Elsewhere", u"a/b", u"Aurivo\\Sub", u"C:Aurivo", u"x..y"}) {
    SCOPED_TRACE(ToUtf8(name));
    // Overwrites the name from the turn before, so one copy of the program folder serves the whole
    // list.
    ASSERT_TRUE(store_->WriteString(Program("AudioConfig.cfg"), u"Install", u"InstallFolderName", name));
    form_ = std::make_unique<TAudioMainForm>(system_, devices_.services());
    const Outcome started = form_->StartUp();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().kind, ErrorKind::kBadConfiguration);
    EXPECT_EQ(started.error().message, u"InstallFolderName in section [Install] of " + form_->programFolder() +
                                           u"AudioConfig.cfg" + u" is \"" + name +
                                           u"\": it must be a plain folder name, without \\, /, : or \"..\".");
    form_.reset();
  }
  // Looked at once after the loop, as a folder made by one of the names would still be there.
  EXPECT_TRUE(fs::is_empty(dir_.path() / "appdata"));
  // The parent folder is checked as well, because a name such as ..\Elsewhere would have landed
  // here, beside appdata.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), {}), 2) << "program and appdata only";
}

}  // namespace
}  // namespace aurivo
