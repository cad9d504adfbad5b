// Reading "SkinSetting.ini" and listing the installed skins.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "base/WideText.h"
#include "settings/ProfileValues.h"
#include "skin/SkinDescription.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

// One row of the parse table: the text after a key's equals sign, two numbers that steer the
// parse, and the entry it must give. The entry lists file name, left, top, width, height and page,
// then four flags telling which of the place and size items were given.
struct PictureCase {
  const char* value;
  // Page of an entry whose value has no sixth item. It also decides whether the old layout's move
  // applies, 0 meaning no move.
  int sectionPage;
  // When not 0, a given left grows by 392 and a given top by 104 outside page 0 sections, so 10,27
  // becomes 402,131.
  int oldVersion;
  SkinPictureEntry expected;
};

TEST(SkinDescription, ParsePictureValue) {
  const PictureCase cases[] = {
      // A file name alone keeps place and size unset.
      {"close.png", 0, 0, {u"close.png", 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"s1.png,10,27,93,28", 1, 0, {u"s1.png", 10, 27, 93, 28, 1, 1, 1, 1, 1}},
      // The old layout moves page controls, not those of page 0 sections,
      // and only the values given.
      {"s1.png,10,27", 1, 1, {u"s1.png", 402, 131, 0, 0, 1, 1, 1, 0, 0}},
      {"logo.png,56,128,,,2", 0, 1, {u"logo.png", 56, 128, 0, 0, 2, 1, 1, 0, 0}},
      {"a.png,,5", 3, 1, {u"a.png", 0, 109, 0, 0, 3, 0, 1, 0, 0}},
      // The page item replaces the section's page but not the offset test.
      {"a.png,1,2,3,4,0", 4, 1, {u"a.png", 393, 106, 3, 4, 0, 1, 1, 1, 1}},
      // Numbers are read the C library's way.
      {"a.png, 12px,-7,+8,abc", 0, 0, {u"a.png", 12, -7, 8, 0, 0, 1, 1, 1, 1}},
      // Places and sizes are held to the 16-bit ranges a window has.
      {"a.png,99999999999,-99999999999", 0, 0, {u"a.png", 32767, -32768, 0, 0, 0, 1, 1, 0, 0}},
      {"a.png,-40000,32767,2147483647,-2147483648", 0, 0, {u"a.png", -32768, 32767, 32767, -32768, 0, 1, 1, 1, 1}},
      // Items past the sixth are not read; an empty value gives nothing.
      {"a.png,1,2,3,4,5,6,7", 2, 0, {u"a.png", 1, 2, 3, 4, 5, 1, 1, 1, 1}},
      {"", 5, 0, {u"", 0, 0, 0, 0, 5, 0, 0, 0, 0}},
      {",3,4", 2, 0, {u"", 3, 4, 0, 0, 2, 1, 1, 0, 0}},
      // The old layout's move holds at the coordinate limit.
      {"a.png,2147483255,2147483600", 1, 1, {u"a.png", 32767, 32767, 0, 0, 1, 1, 1, 0, 0}},
      {"a.png,32500,32700", 1, 1, {u"a.png", 32767, 32767, 0, 0, 1, 1, 1, 0, 0}},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.value);
    // Items and entry are made anew for each row, so a short value cannot pass on what a longer
    // one left behind.
    std::array<std::u16string, 6> items;
    const std::size_t count = SplitCommaList(FromUtf8(c.value), items);
    SkinPictureEntry entry;
    ParsePictureValue(entry, items, count, c.sectionPage, c.oldVersion);
    EXPECT_EQ(entry.fileName, c.expected.fileName);
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators. The flags are compared apart from the numbers, so a failure shows which group
    // differs.
    EXPECT_EQ((std::array{entry.left, entry.top, entry.width, entry.height, entry.page}),
              (std::array{c.expected.left, c.expected.top, c.expected.width, c.expected.height, c.expected.page}));
    EXPECT_EQ((std::array{entry.hasLeft, entry.hasTop, entry.hasWidth, entry.hasHeight}),
              (std::array{c.expected.hasLeft, c.expected.hasTop, c.expected.hasWidth, c.expected.hasHeight}));
  }
}

TEST(SkinDescription, FileNameKeepsSixtyThreeCharacters) {
  // Only the first item is filled, and the count of 1 passed below says that no place, size or
  // page follows. The overlong name is cut to its first 63 characters.
  std::array<std::u16string, 6> items{std::u16string(70, u'n')};
  SkinPictureEntry entry;
  ParsePictureValue(entry, items, 1, 0, 0);
  EXPECT_EQ(entry.fileName, std::u16string(63, u'n'));
}

TEST(SkinDescription, KeyTableCoversEveryPictureKeyOnce) {
  EXPECT_EQ(kSkinKeyCount, 128u);
  // The table holds plain character pointers, so each is wrapped in a string to compare text and
  // not addresses.
  EXPECT_EQ(std::u16string(InfoOf(SkinKey::MainFormImage).key), u"MainFormImage");
  EXPECT_EQ(std::u16string(InfoOf(SkinKey::AboutLogoImage).section), u"About");
  // Two entries share the key text LogoImage, so the section is needed to tell them apart.
  EXPECT_EQ(std::u16string(InfoOf(SkinKey::AboutLogoImage).key), u"LogoImage");
  EXPECT_EQ(InfoOf(SkinKey::D3BetaInvImage).sectionPage, 5);
  EXPECT_EQ(InfoOf(SkinKey::VirtualSUBImage).sectionPage, 4);
  // The cast relies on the enumerators running from 0 without gaps; each index must lead to a row
  // with a key text.
  for (std::size_t i = 0; i < kSkinKeyCount; ++i) {
    ASSERT_NE(InfoOf(static_cast<SkinKey>(i)).key, nullptr) << i;
  }
}

// GoogleTest builds a new fixture object for each test, so each starts with its own program folder
// and a description no load has touched.
class SkinLoad : public ::testing::Test {
 protected:
  // Replaces the settings file of the skin "Test" and returns its path as the window spells it.
  // The two agree because UiFixture makes "Test" the current skin; a second call within a test
  // overwrites the first text.
  std::u16string Write(const std::string& text) {
    fixture_.WriteFile("Skins/Test/SkinSetting.ini", text);
    return fixture_.window.CurrentSkinFolder() + u"SkinSetting.ini";
  }
  test::UiFixture fixture_;
  SkinDescription skin_;
};

// Ends in the EQ section, so a test can add keys to it.
const char kGeometry[] =
    "[Mic]\r\nMicSlider=90,150\r\nMicProgressLength=203\r\n"
    "[Virtual7ch1]\r\nVirtualCenter=190,200,100\r\n[EQ]\r\nEQSlider=84,120\r\n";

TEST_F(SkinLoad, ReadsPicturesAndGeometry) {
  const std::u16string file =
      Write(std::string("[Main]\r\nCloseImageUp=close.png\r\n[About]\r\nLogoImage=about.png,1,2\r\n") + kGeometry +
            "EQS1ImageUp=s1.png,10,27\r\n");
  ASSERT_TRUE(LoadSkinDescription(*fixture_.store, file, 1, skin_).ok());
  EXPECT_EQ(skin_[SkinKey::CloseImageUp].fileName, u"close.png");
  EXPECT_EQ(skin_[SkinKey::EQS1ImageUp].left, 402);
  EXPECT_EQ(skin_[SkinKey::AboutLogoImage].left, 1);  // About is page 0
  // The LogoImage line stands under [About] and must not reach the entry of the same key in
  // another section.
  EXPECT_EQ(skin_[SkinKey::LogoImage].fileName, u"");
  const SkinGeometry& g = skin_.geometry;
  // With the old layout the tops become 84+104=188 and 90+104=194, and the centre 190+392=582 and
  // 200+104=304. Lengths and the radius are not moved. Both EQ track lengths come from the one
  // EQSlider line, and the previous radius is 0 because nothing was loaded before.
  EXPECT_EQ(
      (std::array{g.EqTrackTop, g.EqTrackLength, g.EqTrackLength3D, g.MicTrackTop, g.MicTrackLength,
                  g.MicProgressLength, g.VirtualCenterX, g.VirtualCenterY, g.VirtualRadius, g.PreviousVirtualRadius}),
      (std::array{188, 120, 120, 194, 150, 203, 582, 304, 100, 0}));
}

TEST_F(SkinLoad, EachLoadStartsFromClearedEntriesAndKeepsThePreviousRadius) {
  ASSERT_TRUE(LoadSkinDescription(*fixture_.store, Write(std::string("[Main]\r\nCloseImageUp=a.png,1\r\n") + kGeometry),
                                  0, skin_)
                  .ok());
  std::string second = kGeometry;
  // 11 is the length of "190,200,100"; the rest of the geometry stays valid, so the second load
  // can succeed.
  second.replace(second.find("190,200,100"), 11, "10,20,150");
  ASSERT_TRUE(LoadSkinDescription(*fixture_.store, Write(second), 0, skin_).ok());
  // The second file has no [Main] section, so an empty name here can only come from the load
  // clearing the entry.
  EXPECT_EQ(skin_[SkinKey::CloseImageUp].fileName, u"");
  EXPECT_EQ(skin_[SkinKey::CloseImageUp].hasLeft, 0);
  EXPECT_EQ(skin_.geometry.VirtualRadius, 150);
  // The radius of the first load, 100, is carried over when 150 replaces it, unlike the picture
  // entries.
  EXPECT_EQ(skin_.geometry.PreviousVirtualRadius, 100);
}

TEST_F(SkinLoad, ABrokenSpecialKeyStopsTheLoadThere) {
  struct Case {
    const char* eqSlider;  // the EQSlider line, "" for none
    const char* message;
  };
  // Special keys are stricter than picture values, where "12px" reads as 12: here the whole item
  // must be a decimal integer. A missing line fails on its first item and "84" alone on its
  // second, both as ''. "12O" ends in a letter, and "$54" is refused although it would be 84 in
  // hexadecimal.
  const Case cases[] = {
      {"", "'' is not a valid integer value"},
      {"EQSlider=84\r\n", "'' is not a valid integer value"},
      {"EQSlider=84,12O\r\n", "'12O' is not a valid integer value"},
      {"EQSlider=$54,120\r\n", "'$54' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eqSlider);
    const std::u16string file = Write(std::string("[Main]\r\nCloseImageUp=close.png\r\n[EQ]\r\n") + c.eqSlider +
                                      "EQ12000HzSliderImage=k.png\r\n[3D]\r\nBack_3DImage=b.png\r\n"
                                      "[Mic]\r\nMicSlider=90,150\r\nMicProgressLength=203\r\n"
                                      "[Virtual7ch1]\r\nVirtualCenter=1,2,3\r\n");
    // A new description for each case, so the names checked below cannot be left over from the
    // case before.
    SkinDescription skin;
    const Outcome outcome = LoadSkinDescription(*fixture_.store, file, 0, skin);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, ErrorKind::kIntegerConversion);
    // The second line names the key and the file, for the skin's author.
    EXPECT_EQ(outcome.error().message, FromUtf8(c.message) + u"\n(key EQSlider of section [EQ] in " + file + u")");
    // Keys before the special key are read, those after it are not.
    EXPECT_EQ(skin[SkinKey::CloseImageUp].fileName, u"close.png");
    // This key stands after EQSlider in the file and is read all the same: the loader's own key
    // order decides what comes before the stop, not the order of lines.
    EXPECT_EQ(skin[SkinKey::EQ12000HzSliderImage].fileName, u"k.png");
    EXPECT_EQ(skin[SkinKey::Back_3DImage].fileName, u"");
    // The MicSlider line is valid, so 0 shows that the load never got to it.
    EXPECT_EQ(skin.geometry.MicTrackLength, 0);
  }
}

// Slider tops and the circle's centre near the 32-bit limit are held to
// the coordinate range, lengths to the extent range, with or without the
// old layout's move.
TEST_F(SkinLoad, GeometryNearTheIntegerLimitIsHeldToItsRange) {
  struct Case {
    int oldVersion;
    std::array<std::int32_t, 8> expected;  // EqTrackTop, EqTrackLength, MicTrackTop, MicTrackLength,
                                           // MicProgressLength, VirtualCenterX, VirtualCenterY, VirtualRadius
  };
  // Both rows expect the same numbers, since a coordinate already held at 32767 stays there when
  // the move adds 392 or 104.
  const Case cases[] = {
      {0, {32767, 120, 32767, 150, 203, 32767, 32767, 100}},
      {1, {32767, 120, 32767, 150, 203, 32767, 32767, 100}},
  };
  const std::u16string file = FromUtf8(AURIVO_UI_FIXTURES "/SkinSettingAtIntLimits.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oldVersion);
    SkinDescription skin;
    ASSERT_TRUE(LoadSkinDescription(*fixture_.store, file, c.oldVersion, skin).ok());
    const SkinGeometry& g = skin.geometry;
    EXPECT_EQ((std::array{g.EqTrackTop, g.EqTrackLength, g.MicTrackTop, g.MicTrackLength, g.MicProgressLength,
                          g.VirtualCenterX, g.VirtualCenterY, g.VirtualRadius}),
              c.expected);
  }
}

TEST_F(SkinLoad, AMissingFileLeavesEveryEntryEmptyAndFailsAtTheFirstSpecialKey) {
  // A planted name shows that entries are cleared even when the load goes on to fail.
  skin_[SkinKey::CloseImageUp].fileName = u"old.png";
  const Outcome outcome =
      LoadSkinDescription(*fixture_.store, fixture_.window.CurrentSkinFolder() + u"Nothing.ini", 0, skin_);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(skin_[SkinKey::CloseImageUp].fileName, u"");
}

TEST(SkinMenu, ListsSkinsWithoutRegardToCaseAndTicksTheCurrentOne) {
  test::UiFixture fixture;
  const std::u16string root = SkinRootFolder(fixture.ProgramFolder(), u"Skins");
  // The fixture creates this skin itself; it would be a fourth menu item.
  std::filesystem::remove_all(fixture.dir.path() / "Skins" / "Test");
  // A plain character code order would give Blue, Copper, amber, so the expected order holds only
  // if case is ignored.
  for (const char* name : {"Blue", "amber", "Copper"})
    std::filesystem::create_directories(fixture.dir.path() / "Skins" / name);
  // A file beside the skin folders must not become a menu item.
  fixture.WriteFile("Skins/readme.txt", "not a skin");

  struct Case {
    std::u16string current;
    std::vector<bool> ticks;
  };
  // The tick, unlike the sorting, minds case: "Blue" ticks the second item, while "blue" matches
  // no folder and falls back to the first, as an empty name does.
  for (const Case& c :
       {Case{u"Blue", {false, true, false}}, Case{u"blue", {true, false, false}}, Case{u"", {true, false, false}}}) {
    std::vector<MenuItem> items;
    int count = -1;
    ASSERT_TRUE(BuildSkinMenu(*fixture.folders, fixture.host, root, c.current, items, count).ok());
    ASSERT_EQ(count, 3);
    std::vector<std::u16string> captions;
    std::vector<bool> ticks;
    // Reads the menu the host was handed, not the items returned to the caller.
    for (const MenuItem& item : fixture.host.skinMenu) {
      captions.push_back(item.caption);
      ticks.push_back(item.checked);
    }
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"amber", u"Blue", u"Copper"}));
    EXPECT_EQ(ticks, c.ticks);
  }
}

TEST(SkinMenu, EmptyRootGivesNoItemsAndAMissingRootIsAnError) {
  test::UiFixture fixture;
  std::filesystem::remove_all(fixture.dir.path() / "Skins" / "Test");
  // The stale item and the count of -1 show that both outputs are overwritten when there is
  // nothing to list.
  std::vector<MenuItem> items{{u"stale", true}};
  int count = -1;
  ASSERT_TRUE(BuildSkinMenu(*fixture.folders, fixture.host, SkinRootFolder(fixture.ProgramFolder(), u"Skins"), u"",
                            items, count)
                  .ok());
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(items.empty());

  const Outcome missing = BuildSkinMenu(*fixture.folders, fixture.host,
                                        SkinRootFolder(fixture.ProgramFolder(), u"NoSkins"), u"", items, count);
  ASSERT_FALSE(missing.ok());
  // A root that does not exist is told apart from an empty one, which succeeds with a count of 0.
  EXPECT_EQ(missing.error().kind, ErrorKind::kFolderMissing);
}

TEST(SkinIcons, ApplicationAndTrayIconComeFromOneFile) {
  test::FakeHost host;
  // The fake host only records the path and answers iconResult, so no icon file has to exist. Its
  // starting value 0 counts as success.
  ASSERT_TRUE(LoadApplicationIcons(host, u"C:\\Aurivo\\Aurivo.ico").ok());
  EXPECT_EQ(host.applicationIcon, u"C:\\Aurivo\\Aurivo.ico");
  EXPECT_EQ(host.trayIcon, u"C:\\Aurivo\\Aurivo.ico");
  // Any later icon call now answers 1, which must come back as a file-open error.
  host.iconResult = 1;
  const Outcome failed = LoadApplicationIcons(host, u"C:\\Aurivo\\Missing.ico");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, ErrorKind::kFileOpen);
}

}  // namespace
}  // namespace aurivo
