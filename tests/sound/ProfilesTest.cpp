/*
 * Tests saving a sound profile to an INI file and loading it back, directly, through the file
 * dialogs and as the last profile. The usual round changes settings_ or the speaker pictures,
 * saves, puts the state back to its start, loads, and then checks the settings, the pictures and
 * the simulated codec's registers. A second window brings its own folders and pictures but shares
 * the fixture's settings and device. A load either stops at a value that does not convert, keeping
 * what it has applied, or skips that key and goes on.
 */
#include "sound/Profiles.h"

#include <gtest/gtest.h>

#include "sound/SoundFixture.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/FilePath.h"
#include "base/WideText.h"
#include "platform/sim/SimCodec.h"
#include "device/HidChannel.h"
#include "settings/AppConfig.h"
#include "settings/ProfileValues.h"
#include "sound/VirtualSpeakers.h"
#include "support/FakeFolders.h"
#include "ui/Form.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

using test::ReadBytes;

// GoogleTest builds a new fixture object for each test, so changes to settings_, the pictures or
// the codec do not carry over into the next test.
class Profiles : public test::SoundFixture {
 protected:
  // The geometry has to be set before ResetSpeakerLayout, which works out the picture places from
  // it: centre (500, 250) and radius 100 give a ring of 100 / 2 * 1.6 = 80, so C lands at (500,
  // 170) and L, on the diagonal, at (443, 193). The log is cleared last so that a test sees only
  // its own traffic.
  Profiles() {
    SkinGeometry& geometry = fixture_.window.skin.geometry;
    geometry.EqTrackTop = 100;
    geometry.EqTrackLength = 120;
    geometry.VirtualCenterX = 500;
    geometry.VirtualCenterY = 250;
    geometry.VirtualRadius = 100;
    fixture_.window.programFolder = fixture_.ProgramFolder();
    EXPECT_TRUE(InitEqPresets(context_).ok());
    Init3D(context_);
    EXPECT_TRUE(InitEffects(context_).ok());
    ResetSpeakerLayout(context_);
    codec_.ClearWireLog();
  }

  std::u16string File(const char* name) const { return fixture_.dir.File(name); }
  // The index counts L, R, C, SUB, LS, RS, LB, RB from 0, and the tags follow in that order. The
  // lookup's result is dereferenced directly, so the index must be 0 to 7.
  Control& Speaker(int index) { return *FindImageByTag(fixture_.window.form, kFirstSpeakerTag + index); }
  // The profile files of a window's services, in the per-user folder "Aurivo".
  static ProfileFiles FilesOf(SkinnedWindow& window) {
    return ProfileFiles{window.store,           window.folders, window.host, UserConfigPath(window.folders, u"Aurivo"),
                        window.ProgramConfig(), u"Aurivo",      u"Aurivo"};
  }

  // A window like the fixture's whose %APPDATA% and %USERPROFILE% are
  // folders of the test's own.
  struct UserWindow {
    // Members are built in declaration order, so folders exists before window receives it, and
    // window before context does; keep that order. The environment is filled afterwards, in the
    // same folders object that window looks into.
    explicit UserWindow(Profiles& test)
        : window(*test.fixture_.store, folders, *test.fixture_.pictures, test.fixture_.host),
          context{*test.bus_, test.driver_, test.device_, test.settings_, window} {
      window.skin.geometry = test.fixture_.window.skin.geometry;
      window.programFolder = test.fixture_.ProgramFolder();
      folders.environment[u"APPDATA"] = FromFsPath(test.fixture_.dir.path()) + u"\\appdata";
      folders.environment[u"USERPROFILE"] = FromFsPath(test.fixture_.dir.path()) + u"\\home";
    }
    test::FakeFolders folders;
    SkinnedWindow window;
    SoundContext context;
  };
};

TEST_F(Profiles, SaveWritesEveryKeyInOrder) {
  settings_.CurrentEffect = 3;
  SaveProfile(context_, fixture_.window.store, File("p.ini"));
  std::string speakers;
  // The pictures are saved in the order C, L, LS, LB, RB, RS, SUB, R, not in index order. The
  // first turn takes index 2 and yields C=500,170.
  for (int speaker : {2, 0, 4, 6, 7, 5, 3, 1}) {
    static const char* const kKeys[] = {"L", "R", "C", "SUB", "LS", "RS", "LB", "RB"};
    speakers += std::string(kKeys[speaker]) + "=" + std::to_string(Speaker(speaker).Left) + "," +
                std::to_string(Speaker(speaker).Top) + "\r\n";
  }
  // The whole file is compared, so key order, line ends and number format all count: bands in
  // hexadecimal, 1024 as 0x400, the rest in decimal. The sixth item of each S-key is EqEnabled,
  // the same for all four.
  EXPECT_EQ(ReadBytes(File("p.ini")),
            "[EQ]\r\n"
            "S1=0x400,0x400,0x400,0x400,0x400,0\r\n"
            "S2=0x400,0x400,0x400,0x400,0x400,0\r\n"
            "S3=0x400,0x400,0x400,0x400,0x400,0\r\n"
            "S4=0x400,0x400,0x400,0x400,0x400,0\r\n"
            "[3D]\r\nLeftAlpha=10\r\nLeftBeta=3\r\nRightAlpha=10\r\nRightBeta=3\r\nFBM=1\r\n3DEN=0\r\n"
            "[Effect]\r\nCurrentEffect=3\r\n"
            "[Virtual7ch1]\r\n" +
                speakers +
                "7ch1EN=0\r\n"
                "[LED]\r\nLEDON=1\r\n");
  EXPECT_EQ(settings_.ProfileSaving, 0u);
  // Saving writes no register: only the preset recalls' idle reports.
  for (const std::string& line : codec_.wireLog()) {
    EXPECT_TRUE(line == "hid open" || line == "hid close" || line == "hid out 00 00 00 00 00") << line;
  }
}

TEST_F(Profiles, ALoadRestoresWhatASaveWrote) {
  settings_.EqRecord.Bands = {0x10, 0x200, 0x300, 0xFFF, 0x7};
  // S3 belongs to slot 2, counted from 0, while CurrentPreset counts from 1; the value 3 set below
  // therefore selects these bands.
  StorePresetSlot(context_, 2);
  settings_.EqEnabled = 1;
  settings_.CurrentEffect = 4;
  settings_.VirtualEnabled = 1;
  settings_.LedOn = 0;
  settings_.CurrentPreset = 3;
  settings_.D3Params.LeftAlpha = 2;
  settings_.D3Params.RightBeta = 15;
  settings_.D3Enabled = 1;
  settings_.FbmOn = 0;
  Speaker(0).Left = 470;
  Speaker(0).Top = 200;
  SaveProfile(context_, fixture_.window.store, File("p.ini"));

  // Back to the start values, or the checks after the load would pass on what was set above.
  // CurrentPreset is set again by hand because the profile has no key for it.
  SoundSettings fresh;
  settings_ = fresh;
  settings_.CurrentPreset = 3;
  ASSERT_TRUE(InitEqPresets(context_).ok());
  Init3D(context_);
  ResetSpeakerLayout(context_);
  codec_.ClearWireLog();

  ASSERT_TRUE(LoadProfile(context_, fixture_.window.store, File("p.ini")).ok());
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 2).Bands,
            (std::array<std::uint16_t, 5>{0x10, 0x200, 0x300, 0xFFF, 0x7}));
  EXPECT_EQ(settings_.EqEnabled, 1u);
  EXPECT_EQ(settings_.CurrentEffect, 4);
  EXPECT_EQ(settings_.VirtualEnabled, 1u);
  EXPECT_EQ(settings_.LedOn, 0);
  EXPECT_EQ(settings_.D3Enabled, 1u);
  EXPECT_EQ(settings_.FbmOn, 0u);
  EXPECT_EQ(settings_.D3Params.Fbm, 0u);
  EXPECT_EQ(settings_.D3Params.LeftAlpha, 2);
  EXPECT_EQ(settings_.D3Params.RightBeta, 15);
  // Bit 0x40 is 3D on and bit 0x01 is FBM, so the mask leaves 0x40 here.
  EXPECT_EQ(codec_.Register(kD3Control) & 0x41, 0x40) << "3D on, FBM off";
  // Alpha sits in the high nibble and beta in the low one: 2 and 3 give 0x23, 10 and 15 give 0xAF.
  EXPECT_EQ(codec_.Register(kD3Left), 0x23);
  EXPECT_EQ(codec_.Register(kD3Right), 0xAF);
  EXPECT_EQ(codec_.Register(kEqControl) & 0x10, 0x10) << "the EQ register's 3D flag";
  EXPECT_EQ(Speaker(0).Left, 470);
  EXPECT_EQ(Speaker(0).Top, 200);
  // The current preset is on the codec after the load.
  EXPECT_EQ(settings_.EqRecord.Bands[3], 0xFFF);
  // The band code takes two registers, low byte first: 0xFFF gives 0xFF and 0x0F.
  EXPECT_EQ(codec_.Register(0x126), 0xFF);
  EXPECT_EQ(codec_.Register(0x127), 0x0F);
  EXPECT_EQ(codec_.roomEffect(), 3u);
  EXPECT_EQ(codec_.virtualEnable(), 1u);
  EXPECT_EQ(codec_.controlBits(), ControlBits{}) << "the LED was switched off";
}

// One "3D" key changed in a saved profile, loaded with either policy:
// what the settings hold afterwards. Start: alpha 10, FBM on, 3D off.
TEST_F(Profiles, The3DKeysApplyValidValuesAndKeepTheRest) {
  struct Case {
    const char16_t* key;
    const char16_t* value;
    int leftAlpha;
    std::uint32_t fbm;
    std::uint32_t enabled;
    // True only for text that does not convert; a number out of range or an empty value is no
    // error here, it is just not applied.
    bool notAnInteger;
  };
  // 15 is the highest alpha, in decimal or hexadecimal, so 0xF is applied while 16 and -1 leave
  // 10. FBM=2 and 3DEN=-1 keep the old state, unlike EqEnabled, where any non-zero value means on.
  const Case cases[] = {
      {u"LeftAlpha", u"4", 4, 1, 0, false},   {u"LeftAlpha", u"0xF", 15, 1, 0, false},
      {u"LeftAlpha", u"16", 10, 1, 0, false}, {u"LeftAlpha", u"-1", 10, 1, 0, false},
      {u"LeftAlpha", u"", 10, 1, 0, false},   {u"LeftAlpha", u"x", 10, 1, 0, true},
      {u"FBM", u"0", 10, 0, 0, false},        {u"FBM", u"2", 10, 1, 0, false},
      {u"3DEN", u"1", 10, 1, 1, false},       {u"3DEN", u"-1", 10, 1, 0, false},
      {u"3DEN", u"on", 10, 1, 0, true},
  };
  for (const Case& c : cases) {
    for (BadValues policy : {BadValues::kStop, BadValues::kSkipKey}) {
      SCOPED_TRACE(ToUtf8(std::u16string(c.key) + u"=" + c.value) +
                   (policy == BadValues::kStop ? " (stop)" : " (skip)"));
      // Restores alpha 10, FBM on and 3D off, so that a value applied in the previous turn does
      // not reach the file saved next.
      Init3D(context_);
      settings_.CurrentEffect = 1;
      SaveProfile(context_, fixture_.window.store, File("p.ini"));
      ASSERT_TRUE(fixture_.window.store.WriteString(File("p.ini"), u"3D", c.key, c.value));
      // The file holds effect 1 and memory now holds 3. The Effect section is loaded after 3D, so
      // the value left at the end tells whether the load got past the changed key.
      settings_.CurrentEffect = 3;
      const Outcome outcome = LoadProfile(context_, fixture_.window.store, File("p.ini"), policy);
      const bool stopped = c.notAnInteger && policy == BadValues::kStop;
      ASSERT_EQ(outcome.ok(), !stopped);
      if (stopped) {
        EXPECT_EQ(outcome.error().message, u"'" + std::u16string(c.value) + u"' is not a valid integer value\n(key " +
                                               c.key + u" of section [3D] in " + File("p.ini") + u")");
      }
      EXPECT_EQ(settings_.D3Params.LeftAlpha, c.leftAlpha);
      EXPECT_EQ(settings_.FbmOn, c.fbm);
      EXPECT_EQ(settings_.D3Enabled, c.enabled);
      EXPECT_EQ(settings_.CurrentEffect, stopped ? 3 : 1) << "the keys after a stop are not applied";
    }
  }
}

// A profile from before 3D was restored has no "3D" section: 3D stays as
// it is, and stays audible though the equaliser is off.
TEST_F(Profiles, AProfileWithout3DKeepsThe3DSettings) {
  // Every S-key ends in 0, so the equaliser is off after the load and only 3D can keep processing
  // on. The speaker places and LEDON are missing as well; under kSkipKey an absent key is passed
  // over.
  fixture_.WriteFile("old.ini",
                     "[EQ]\r\nS1=1,2,3,4,5,0\r\nS2=1,2,3,4,5,0\r\nS3=1,2,3,4,5,0\r\nS4=1,2,3,4,5,0\r\n"
                     "[Effect]\r\nCurrentEffect=1\r\n[Virtual7ch1]\r\n7ch1EN=0\r\n");
  settings_.D3Enabled = 1;
  settings_.FbmOn = 0;
  settings_.D3Params.Fbm = 0;
  settings_.D3Params.RightAlpha = 7;
  ASSERT_TRUE(LoadProfile(context_, fixture_.window.store, File("old.ini"), BadValues::kSkipKey).ok());
  EXPECT_EQ(settings_.D3Enabled, 1u);
  EXPECT_EQ(settings_.FbmOn, 0u);
  EXPECT_EQ(settings_.D3Params.RightAlpha, 7);
  EXPECT_EQ(settings_.D3Params.LeftAlpha, 10);
  EXPECT_EQ(codec_.Register(kDspControl) & 0x04, 0x04) << "processing stays on for 3D";
  EXPECT_EQ(codec_.Register(kD3Control) & 0x41, 0x40);
  EXPECT_EQ(codec_.Register(kEqControl) & 0x10, 0x10);
}

TEST_F(Profiles, LoadWithoutTheDeviceWritesNothing) {
  // S1 to S3 end in 1 and S4 in 0. Each key overwrites EqEnabled in turn, so it ends up 0.
  fixture_.WriteFile("p.ini",
                     "[EQ]\r\nS1=0x12345,0,0,0,0,1\r\nS2=1,2,3,4,5,1\r\nS3=1,2,3,4,5,1\r\nS4=1,2,3,4,5,0\r\n"
                     "[Effect]\r\nCurrentEffect=2\r\n[Virtual7ch1]\r\nL=1,2\r\nR=1,2\r\nC=1,2\r\nSUB=1,2\r\n"
                     "LS=1,2\r\nRS=1,2\r\nLB=1,2\r\nRB=3,4\r\n7ch1EN=0\r\n");
  // With the device forgotten and the codec unplugged, the load must still change the settings and
  // the pictures; only the hardware half drops out.
  ForgetDevice(device_, sim::kHidInterfacePath);
  codec_.Unplug();
  codec_.ClearWireLog();
  ASSERT_TRUE(LoadProfile(context_, fixture_.window.store, fixture_.ProgramFolder() + u"p.ini").ok());
  EXPECT_EQ(device_.SyncOn, 0);
  // No report reaches the device; the driver requests fail to open.
  for (const std::string& line : codec_.wireLog()) EXPECT_EQ(line, "drv open-failed");
  // A code above 0xFFF is kept whole in the record; the slot keeps 12 bits.
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 0).Bands[0], 0x345);
  EXPECT_EQ(settings_.EqEnabled, 0u) << "the last S-key's item wins";
  EXPECT_EQ(settings_.CurrentEffect, 2);
  EXPECT_EQ(Speaker(7).Left, 3);
  EXPECT_EQ(Speaker(7).Top, 4);
  EXPECT_EQ(settings_.LedOn, 1) << "a missing LEDON changes nothing";
}

// Any non-zero EqEnabled is on, like the other switches: the equaliser
// plays (processing on, bypass clear) and a save writes 1.
TEST_F(Profiles, ANonZeroEqEnabledIsOn) {
  for (const char* stored : {"2", "-1", "0x10"}) {
    SCOPED_TRACE(stored);
    std::string keys = "[EQ]\r\n";
    for (const char* key : {"S1", "S2", "S3", "S4"}) keys += std::string(key) + "=1,2,3,4,5," + stored + "\r\n";
    fixture_.WriteFile("p.ini", keys);
    // Cleared each turn, so the 1 found later comes from this load and not from the one before.
    settings_.EqEnabled = 0;
    // Only the S-keys are given: the missing ones are skipped, as at start.
    ASSERT_TRUE(
        LoadProfile(context_, fixture_.window.store, fixture_.ProgramFolder() + u"p.ini", BadValues::kSkipKey).ok());
    EXPECT_EQ(settings_.EqEnabled, 1u);
    EXPECT_EQ(codec_.Register(kDspControl) & 0x04, 0x04) << "processing on";
    EXPECT_EQ(codec_.Register(kEqControl) & 0x80, 0x00) << "bypass clear";
    SaveProfile(context_, fixture_.window.store, File("saved.ini"));
    EXPECT_EQ(ReadProfileValue(fixture_.window.store, File("saved.ini"), u"EQ", u"S1"), u"0x1,0x2,0x3,0x4,0x5,1");
  }
}

// With no policy given, LoadProfile stops at the first item that does not convert and reports its
// key, section and file. Nothing is rolled back: items are applied one at a time, so slot 1
// already holds 1 and 2 when zz is met.
TEST_F(Profiles, ANonIntegerStopsTheLoadWithTheConversionError) {
  fixture_.WriteFile("p.ini", "[EQ]\r\nS1=1,2,3,4,5,1\r\nS2=1,2,zz,4,5,1\r\n");
  const Outcome outcome = LoadProfile(context_, fixture_.window.store, fixture_.ProgramFolder() + u"p.ini");
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().kind, ErrorKind::kIntegerConversion);
  EXPECT_EQ(outcome.error().message,
            u"'zz' is not a valid integer value\n(key S2 of section [EQ] in " + fixture_.ProgramFolder() + u"p.ini)");
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 0).Bands[4], 5) << "S1 stays applied";
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 1).Bands[1], 2) << "S2's first bands too";

  // A short key changes only what its items give.
  fixture_.WriteFile("short.ini", "[EQ]\r\nS1=7,8,9\r\n");
  // S2 to S4 are absent too, yet cause no error; the load gets as far as CurrentEffect, where a
  // missing key does fail.
  const Outcome shortLoad = LoadProfile(context_, fixture_.window.store, fixture_.ProgramFolder() + u"short.ini");
  ASSERT_FALSE(shortLoad.ok()) << "the missing CurrentEffect is empty, which is not an integer";
  EXPECT_EQ(shortLoad.error().message, u"'' is not a valid integer value\n(key CurrentEffect of section [Effect] in " +
                                           fixture_.ProgramFolder() + u"short.ini)");
  // S1=7,8,9 replaces the first three bands; 4 and 5 are left from the load above.
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 0).Bands, (std::array<std::uint16_t, 5>{7, 8, 9, 4, 5}));
}

TEST_F(Profiles, ADamagedLastProfileIsAppliedAsFarAsItsKeysConvert) {
  test::FakeFolders folders;
  folders.environment[u"APPDATA"] = FromFsPath(fixture_.dir.path());
  // S2, CurrentEffect and L do not convert, but keys after each of them do, so the checks show
  // that the load carries on.
  fixture_.WriteFile("Aurivo/LastProfile.ini",
                     "[EQ]\r\nS1=1,2,3,4,5,0\r\nS2=1,2,oops,4,5,1\r\nS3=6,6,6,6,6,0\r\n"
                     "[Effect]\r\nCurrentEffect=\r\n[Virtual7ch1]\r\n7ch1EN=1\r\nL=bad,1\r\nR=410,260\r\n"
                     "[LED]\r\nLEDON=0\r\n");
  test::UiFixture& f = fixture_;
  SkinnedWindow window(*f.store, folders, *f.pictures, f.host);
  window.skin.geometry = f.window.skin.geometry;
  SoundContext context{*bus_, driver_, device_, settings_, window};
  settings_.CurrentEffect = 2;
  const Control before = *FindImageByTag(window.form, 39);
  ASSERT_TRUE(LoadLastProfile(context, FilesOf(window)).ok());
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 0).Bands[4], 5);
  // A stopping load would keep S2's first items. Here the whole key has to convert before any of
  // it is applied: slot 1 stays at 1024 though S2 begins with 1.
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 1).Bands[0], 1024) << "the damaged key is skipped whole";
  EXPECT_EQ(UnpackPresetSlot(settings_.ConfigImage, 2).Bands[0], 6);
  EXPECT_EQ(settings_.CurrentEffect, 2);
  EXPECT_EQ(settings_.VirtualEnabled, 1u);
  EXPECT_EQ(FindImageByTag(window.form, 39)->Left, before.Left);
  EXPECT_EQ(FindImageByTag(window.form, 40)->Left, 410);
  EXPECT_EQ(settings_.LedOn, 0);
}

// Comparing bytes after a second save catches a key that is written in one form and read in
// another, or read into the wrong place. The settings changed here differ from their start values,
// so a key the load ignored would show as well.
TEST_F(Profiles, SavedLoadedAndSavedAgainGivesTheSameFile) {
  settings_.EqRecord.Bands = {1, 0x800, 0xFFF, 3, 0x400};
  StorePresetSlot(context_, 3);
  settings_.EqEnabled = 1;
  settings_.CurrentEffect = 2;
  Speaker(5).Left += 7;
  SaveProfile(context_, fixture_.window.store, File("first.ini"));
  settings_ = SoundSettings{};
  ASSERT_TRUE(InitEqPresets(context_).ok());
  Init3D(context_);
  ResetSpeakerLayout(context_);
  ASSERT_TRUE(LoadProfile(context_, fixture_.window.store, File("first.ini")).ok());
  SaveProfile(context_, fixture_.window.store, File("second.ini"));
  EXPECT_EQ(ReadBytes(File("second.ini")), ReadBytes(File("first.ini")));
}

TEST_F(Profiles, DialogsNeedTheDeviceAndFollowTheExtensionRule) {
  UserWindow user(*this);
  const std::u16string home = FromFsPath(fixture_.dir.path());
  fixture_.WriteFile("AudioConfig.cfg", "[Install]\r\nInstallFolderName=Aurivo\r\n");
  const ProfileFiles files = FilesOf(user.window);
  struct Case {
    std::u16string chosen;
    std::u16string saved;
  };
  // A name that contains .ini in lower case anywhere is kept, so a.ini.bak stays as it is; mine
  // gets the extension, and so does b.INI because the comparison is case-sensitive.
  for (const Case& c :
       {Case{home + u"\\mine", home + u"\\mine.ini"}, Case{home + u"\\a.ini.bak", home + u"\\a.ini.bak"},
        Case{home + u"\\b.INI", home + u"\\b.INI.ini"}}) {
    fixture_.host.dialogAnswers = {c.chosen};
    EXPECT_TRUE(SaveProfileWithDialog(user.context, files).ok());
    EXPECT_TRUE(user.folders.FileExists(c.saved)) << ToUtf8(c.saved);
    EXPECT_EQ(ReadLastProfilePath(fixture_.window.store, files.userConfig, files.programConfig), c.saved);
  }
  ASSERT_FALSE(fixture_.host.dialogs.empty());
  EXPECT_TRUE(fixture_.host.dialogs[0].save);
  EXPECT_EQ(fixture_.host.dialogs[0].filter, u"INI (*.ini)|*.ini");
  EXPECT_EQ(fixture_.host.dialogs[0].fileName, u"AudioSetting.ini");
  EXPECT_EQ(fixture_.host.dialogs[0].initialFolder, home + u"\\home\\Aurivo");

  // The path went to the user's file; the program folder's is untouched.
  EXPECT_EQ(ReadBytes(File("AudioConfig.cfg")), "[Install]\r\nInstallFolderName=Aurivo\r\n");
  EXPECT_EQ(files.userConfig, home + u"\\appdata\\Aurivo\\AudioConfig.cfg");
  // Each save replaces the remembered path, so the third one is left.
  EXPECT_EQ(ReadProfileValue(fixture_.window.store, files.userConfig, u"LastINI", u"Path"), home + u"\\b.INI.ini");

  // The load dialog starts in the last saved profile's folder.
  fixture_.host.dialogs.clear();
  fixture_.host.dialogAnswers = {std::nullopt};
  EXPECT_TRUE(LoadProfileWithDialog(user.context, files).ok());
  ASSERT_EQ(fixture_.host.dialogs.size(), 1u);
  EXPECT_EQ(fixture_.host.dialogs[0].initialFolder, home);

  // Without the device neither dialog opens.
  codec_.Unplug();
  fixture_.host.dialogs.clear();
  // Both calls still return ok: a missing device makes them do nothing, it is not reported as an
  // error.
  EXPECT_TRUE(SaveProfileWithDialog(user.context, files).ok());
  EXPECT_TRUE(LoadProfileWithDialog(user.context, files).ok());
  EXPECT_TRUE(fixture_.host.dialogs.empty());
}

// An install from before the path moved to the user's file kept it in the
// program folder's file: the load dialog still opens there until a save
// remembers a path of the user's own.
TEST_F(Profiles, AnOlderInstallsLastPathIsStillOffered) {
  UserWindow user(*this);
  const std::u16string home = FromFsPath(fixture_.dir.path());
  // The old path stands only in the program folder's file. Until a save gives the user's file a
  // path of its own, reading the last path falls back to this one.
  const std::string program = "[Install]\r\nInstallFolderName=Aurivo\r\n[LastINI]\r\nPath=D:\\Old\\Party.ini\r\n";
  fixture_.WriteFile("AudioConfig.cfg", program);
  const ProfileFiles files = FilesOf(user.window);
  fixture_.host.dialogAnswers = {std::nullopt};
  EXPECT_TRUE(LoadProfileWithDialog(user.context, files).ok());
  ASSERT_EQ(fixture_.host.dialogs.size(), 1u);
  EXPECT_EQ(fixture_.host.dialogs[0].initialFolder, u"D:\\Old");

  fixture_.host.dialogAnswers = {home + u"\\New\\mine.ini", std::nullopt};
  std::filesystem::create_directories(fixture_.dir.path() / "New");
  fixture_.host.dialogs.clear();
  EXPECT_TRUE(SaveProfileWithDialog(user.context, files).ok());
  EXPECT_TRUE(LoadProfileWithDialog(user.context, files).ok());
  ASSERT_EQ(fixture_.host.dialogs.size(), 2u);
  // The second dialog belongs to the load. The user's own path now goes before D:\Old, though the
  // old entry is still in the program folder's file.
  EXPECT_EQ(fixture_.host.dialogs[1].initialFolder, home + u"\\New");
  EXPECT_EQ(ReadBytes(File("AudioConfig.cfg")), program);
}

TEST_F(Profiles, TheLastProfileLivesUnderTheUsersConfiguration) {
  test::FakeFolders folders;
  folders.environment[u"APPDATA"] = FromFsPath(fixture_.dir.path()) + u"\\appdata";
  test::UiFixture& f = fixture_;
  SkinnedWindow window(*f.store, folders, *f.pictures, f.host);
  window.skin.geometry = f.window.skin.geometry;
  SoundContext context{*bus_, driver_, device_, settings_, window};
  EXPECT_TRUE(LoadLastProfile(context, FilesOf(window)).ok()) << "no file: nothing changes";
  // 5 goes to the file and 1 then replaces it in memory, so reading 5 at the end proves that the
  // load found the saved file.
  settings_.CurrentEffect = 5;
  SaveLastProfile(context, FilesOf(window));
  const std::u16string path = FromFsPath(fixture_.dir.path()) + u"\\appdata\\Aurivo\\LastProfile.ini";
  ASSERT_TRUE(folders.FileExists(path));
  settings_.CurrentEffect = 1;
  EXPECT_TRUE(LoadLastProfile(context, FilesOf(window)).ok());
  EXPECT_EQ(settings_.CurrentEffect, 5);
}

// Records how the profile functions are asked to write.
class RecordingStore final : public ProfileStore {
 public:
  explicit RecordingStore(ProfileStore& real) : real_(real) {}
  std::u16string ReadString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                            const std::u16string& defaultText, std::size_t capacity) override {
    return real_.ReadString(file, section, key, defaultText, capacity);
  }
  bool WriteString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                   const std::u16string& value) override {
    ++singleWrites;
    return real_.WriteString(file, section, key, value);
  }
  // The number of entries is noted before the call, so a transaction that fails is recorded as
  // well.
  bool WriteStrings(const std::u16string& file, std::span<const ProfileEntry> entries) override {
    transactions.push_back(entries.size());
    return real_.WriteStrings(file, entries);
  }
  int singleWrites = 0;
  std::vector<std::size_t> transactions;

 private:
  ProfileStore& real_;
};

// A save is one change of the file: all its keys in one transaction, never
// a key at a time; what a user added to the file stays.
TEST_F(Profiles, ASaveIsOneTransactionThatKeepsTheUsersOwnEntries) {
  // The file mixes a comment, a foreign section and an extra EQ key with an S1 that differs from
  // the one about to be saved, so both keeping and replacing are visible.
  fixture_.WriteFile("p.ini", "; my notes\r\n[Mine]\r\nkeep=this\r\n[EQ]\r\nS1=0x1,0x2,0x3,0x4,0x5,0\r\nextra=1\r\n");
  RecordingStore store(fixture_.window.store);
  settings_.CurrentEffect = 5;
  ASSERT_TRUE(SaveProfile(context_, store, File("p.ini")));
  EXPECT_EQ(store.singleWrites, 0);
  EXPECT_EQ(store.transactions, std::vector<std::size_t>{21});  // S1-S4, six 3D keys, the effect, 8 + 1 7.1, LED
  ProfileStore& real = fixture_.window.store;
  EXPECT_EQ(ReadProfileValue(real, File("p.ini"), u"Mine", u"keep"), u"this");
  EXPECT_EQ(ReadProfileValue(real, File("p.ini"), u"EQ", u"extra"), u"1");
  EXPECT_EQ(ReadProfileValue(real, File("p.ini"), u"EQ", u"S1"), u"0x400,0x400,0x400,0x400,0x400,0");
  EXPECT_EQ(ReadProfileValue(real, File("p.ini"), u"Effect", u"CurrentEffect"), u"5");
  // Searching backwards from position 0 can match only at the start of the text, so a result of 0
  // means the file still begins with the user's lines, comment included.
  EXPECT_EQ(ReadBytes(File("p.ini")).rfind("; my notes\r\n[Mine]\r\nkeep=this\r\n", 0), 0u);
}

// A profile that cannot be written stays byte for byte; the Save button
// says so, naming the file, and does not remember the path.
TEST_F(Profiles, AProfileThatCannotBeWrittenStaysAsItWasAndTheSaveButtonSaysSo) {
  namespace fs = std::filesystem;
  fixture_.WriteFile("AudioConfig.cfg", "[Install]\r\nInstallFolderName=Aurivo\r\n");
  const std::string before = "[EQ]\r\nS1=0x1,0x2,0x3,0x4,0x5,1\r\n";
  fixture_.WriteFile("locked.ini", before);
  const fs::path locked = fixture_.dir.path() / "locked.ini";
  fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  // The plain save reports failure through its false result; the dialog version below turns the
  // same failure into an Outcome with kFileWrite.
  EXPECT_FALSE(SaveProfile(context_, fixture_.window.store, File("locked.ini")));
  EXPECT_EQ(ReadBytes(File("locked.ini")), before);

  UserWindow user(*this);
  const ProfileFiles files = FilesOf(user.window);
  fixture_.host.dialogAnswers = {File("locked.ini")};
  const Outcome saved = SaveProfileWithDialog(user.context, files);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().kind, ErrorKind::kFileWrite);
  EXPECT_NE(saved.error().message.find(File("locked.ini")), std::u16string::npos) << ToUtf8(saved.error().message);
  EXPECT_EQ(ReadBytes(File("locked.ini")), before);
  // Neither configuration file has a path, so the result is empty; had the failed save stored its
  // path, it would show here.
  EXPECT_EQ(ReadLastProfilePath(fixture_.window.store, files.userConfig, files.programConfig), u"");
  // Write permission is given back for the clearing of the temporary folder, since some systems
  // refuse to delete a read-only file.
  fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace aurivo
