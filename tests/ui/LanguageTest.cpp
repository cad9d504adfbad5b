// Language files: the integer rules, the fields of one caption record, the
// global style and the language list.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/WideText.h"
#include "lang/Language.h"
#include "settings/ProfileValues.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

// Leading blanks, one sign and a hexadecimal prefix ($, x, X, 0x or 0X) are accepted; a trailing
// blank, a tab or a second sign is not. A decimal number must fit the signed range, while a
// hexadecimal one may fill all 32 bits: $FFFFFFFF is -1, but 2147483648 is refused.
TEST(LanguageInteger, FollowsTheClassLibraryRules) {
  struct Case {
    const char* text;
    bool valid;
    std::int32_t value;
  };
  const Case cases[] = {
      {"255", true, 255},
      {"  -12", true, -12},
      {"+7", true, 7},
      {"$FF", true, 255},
      {"xff", true, 255},
      {"X1A", true, 26},
      {"0x00F4F9A8", true, 0xF4F9A8},
      {"0XfF", true, 255},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"0", true, 0},
      {"007", true, 7},
      {"", false, 0},
      {" ", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"12a", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"$1G", false, 0},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"--1", false, 0},
      {"\t5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects 99, so finding it afterwards shows that a refused text leaves the output as
    // it was. A caller can therefore preload a default.
    std::int32_t value = 99;
    EXPECT_EQ(LanguageInteger(FromUtf8(c.text), value), c.valid);
    EXPECT_EQ(value, c.valid ? c.value : 99);
  }
}

// Splits one caption line and parses it into a record. The fields go by position: text, up colour,
// down colour, font name, font size, left, top, width, height, page. The count goes along because
// the array is ten long however short the line is.
LABEL_TEXT_DEFINE Parse(const char* value, int defaultPage, int oldVersion) {
  std::array<std::u16string, 10> fields;
  const std::size_t count = SplitCommaList(FromUtf8(value), fields);
  LABEL_TEXT_DEFINE record;
  ParseLabelSpec(record, fields, count, defaultPage, oldVersion);
  return record;
}

TEST(ParseLabelSpec, FillsGivenFieldsOnly) {
  const LABEL_TEXT_DEFINE full = Parse("S1,255,0,Tahoma,9,10,32,93,16", 1, 0);
  EXPECT_EQ(full.text, u"S1");
  EXPECT_EQ((std::array{full.colorUp, full.colorDown, full.fontSize, full.left, full.top, full.width, full.height,
                        full.page}),
            (std::array{255, 0, 9, 10, 32, 93, 16, 1}));
  EXPECT_EQ(full.fontName, u"Tahoma");
  // The flags tell a given zero from a missing field: colorDown is 0 here with its flag set, while
  // a field that was not given can also read 0, but with its flag clear.
  EXPECT_EQ((std::array{full.hasColorUp, full.hasColorDown, full.hasFontName, full.hasFontSize, full.hasLeft,
                        full.hasTop, full.hasWidth, full.hasHeight}),
            (std::array<std::uint8_t, 8>{1, 1, 1, 1, 1, 1, 1, 1}));

  const LABEL_TEXT_DEFINE textOnly = Parse("Speichern", 0, 0);
  EXPECT_EQ(textOnly.text, u"Speichern");
  EXPECT_EQ((std::array{textOnly.hasColorUp, textOnly.hasFontName, textOnly.hasFontSize, textOnly.hasLeft}),
            (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

  // An empty text with a place still gives the place (the label is hidden).
  const LABEL_TEXT_DEFINE noText = Parse(",,,,,10,20", 2, 0);
  EXPECT_EQ(noText.text, u"");
  EXPECT_EQ(noText.hasLeft, 1);
  EXPECT_EQ(noText.left, 10);

  // A field that breaks the integer rules counts as not given; the fields
  // after it are still read.
  const LABEL_TEXT_DEFINE bad = Parse("EQ,red,$FF00,,9pt,5", 0, 0);
  // "red" is refused, and so is "9pt", which is not cut down to 9. Between them $FF00 is read as
  // hexadecimal, and the 5 in the sixth field still becomes the left edge.
  EXPECT_EQ(bad.hasColorUp, 0);
  EXPECT_EQ(bad.colorUp, 0);
  EXPECT_EQ(bad.hasColorDown, 1);
  EXPECT_EQ(bad.colorDown, 0xFF00);
  EXPECT_EQ(bad.hasFontSize, 0);
  EXPECT_EQ(bad.hasLeft, 1);
  EXPECT_EQ(bad.left, 5);

  // Fields past the tenth are ignored; a long text keeps 127 characters.
  EXPECT_EQ(Parse("a,,,,,,,,,4,99", 1, 0).page, 4);
  EXPECT_EQ(Parse(std::string(140, 'w').c_str(), 0, 0).text, std::u16string(127, u'w'));
}

TEST(ParseLabelSpec, PageFieldAndOldLayout) {
  // Page 0 is a real page and wins over the default of 3; an empty or unreadable tenth field falls
  // back to the default.
  EXPECT_EQ(Parse("Tab,,,,,,,,,0", 3, 0).page, 0);
  EXPECT_EQ(Parse("Tab,,,,,,,,,3", 0, 0).page, 3);
  EXPECT_EQ(Parse("Tab,,,,,,,,,", 3, 0).page, 3);
  EXPECT_EQ(Parse("Tab,,,,,,,,,x", 3, 0).page, 3);

  // In the old layout a key whose default page is 3 has its place moved by 392 and 104: 10 becomes
  // 402 and 20 becomes 124. The move goes by the default page, not by the page field.
  const LABEL_TEXT_DEFINE mic = Parse("Boost,,,,,10,20", 3, 1);
  EXPECT_EQ(mic.left, 402);
  EXPECT_EQ(mic.top, 124);
  // A Main key keeps its place even when its page field names a page.
  const LABEL_TEXT_DEFINE main = Parse("Save,,,,,10,20,,,3", 0, 1);
  EXPECT_EQ(main.left, 10);
  EXPECT_EQ(main.top, 20);
  EXPECT_EQ(main.page, 3);
}

TEST(LanguageKeys, RecordOrderAndLabels) {
  EXPECT_EQ(kLabelKeyCount, 48u);
  EXPECT_EQ(std::u16string(InfoOf(LabelKey::LableEQ3DEnable).key), u"LableEQ3DEnable");
  EXPECT_EQ(InfoOf(LabelKey::LableEQ3DEnable).label, MainControl::EQ3DENLabel);
  EXPECT_EQ(InfoOf(LabelKey::LabelActive).label, MainControl::DeviceActiveLabel);
  EXPECT_EQ(InfoOf(LabelKey::LabelUnactive).label, MainControl::DeviceActiveLabel);
  // kCount is past the last control and marks a key without a label in the main window, so it has
  // to be tested for before a lookup with At.
  EXPECT_EQ(InfoOf(LabelKey::LabelAbout).label, MainControl::kCount);
  EXPECT_EQ(InfoOf(LabelKey::LabelWarning).label, MainControl::kCount);
  EXPECT_EQ(InfoOf(LabelKey::Label3DConnection).defaultPage, 5);
  EXPECT_EQ(std::u16string(InfoOf(LabelKey::Label7ch1Reset).section), u"Virtual7ch1");
}

// Writes the FF FE mark and then each unit low byte first: U+062D becomes 2D 06 and '[' becomes 5B
// 00. Those zero bytes are why the result has to stay a std::string; a C string would end at the
// first one.
std::string Utf16File(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

TEST(LoadLanguageFile, ReadsGlobalStyleAndEveryRecordFromAUtf16File) {
  test::UiFixture fixture;
  fixture.WriteFile("Languages/Arabic/Language.ini",
                    Utf16File(u"[GlobalFont]\r\nColorUp=255,0\r\nColorDown=\r\nFont=Tahoma\r\nFontSize=nine\r\n"
                              u"[Main]\r\nLabelMenu1=\u062D\u0641\u0638,$FFFFFF\r\n"
                              u"[Mic]\r\nLabelMicBoost=\u062A\u0639\u0632\u064A\u0632,,,,,10,20\r\n"));
  CLanguage language;
  // The stale text shows that a key the file lacks is cleared and does not keep a caption from
  // before the load.
  language[LabelKey::LabelMenu2].text = u"stale";
  LoadLanguageFile(*fixture.store, LanguageRootFolder(fixture.ProgramFolder(), u"Languages"), u"Arabic", 1, language);
  // -1 stands for a style value that is not set; the empty ColorDown and the word in FontSize both
  // give it. Of "255,0" the part before the comma is used.
  EXPECT_EQ(language.global().colorUp, 255);
  EXPECT_EQ(language.global().colorDown, -1);
  EXPECT_EQ(language.global().fontName, u"Tahoma");
  EXPECT_EQ(language.global().fontSize, -1);
  EXPECT_EQ(language[LabelKey::LabelMenu1].text, u"\u062D\u0641\u0638");
  EXPECT_EQ(language[LabelKey::LabelMenu1].colorUp, 0xFFFFFF);
  EXPECT_EQ(language[LabelKey::LabelMenu2].text, u"");
  EXPECT_EQ(language[LabelKey::LabelMenu2].page, 0);
  EXPECT_EQ(language[LabelKey::LabelMicBoost].left, 402);
  EXPECT_EQ(language[LabelKey::LabelMicBoost].page, 3);

  // A missing file leaves every record empty and the style unset.
  LoadLanguageFile(*fixture.store, LanguageRootFolder(fixture.ProgramFolder(), u"Languages"), u"Klingon", 0, language);
  EXPECT_EQ(language[LabelKey::LabelMenu1].text, u"");
  // The page comes from the key's default, not from the file, so even an empty record belongs to
  // its page.
  EXPECT_EQ(language[LabelKey::LabelMicBoost].page, 3);
  EXPECT_EQ(language.global().colorUp, -1);
  EXPECT_EQ(language.global().fontName, u"");
}

// Section "Menu" captions the tray menu; a key the file lacks or leaves
// empty keeps the English caption, and the next file starts afresh.
TEST(LoadLanguageFile, ReadsTheTrayMenuCaptionsOrKeepsEnglish) {
  test::UiFixture fixture;
  const std::u16string root = LanguageRootFolder(fixture.ProgramFolder(), u"Languages");
  fixture.WriteFile("Languages/German/Language.ini",
                    Utf16File(u"[Main]\r\nLabelMenu1=Sichern\r\n"
                              u"[Menu]\r\nLanguage=Sprache\r\nSkin=Design\r\nClose=Beenden\r\n"));
  // This file has no byte order mark, so plain byte text is read too. Skin is present but empty
  // and Close is absent, and both fall back to English.
  fixture.WriteFile("Languages/Partial/Language.ini", "[Menu]\r\nLanguage=Langue\r\nSkin=\r\n");
  fixture.WriteFile("Languages/Older/Language.ini", "[Main]\r\nLabelMenu1=Save\r\n");
  fixture.WriteFile("Languages/Long/Language.ini", "[Menu]\r\nClose=" + std::string(80, 'x') + "\r\n");
  struct Case {
    const char16_t* folder;
    TrayMenuCaptions expected;
  };
  const Case cases[] = {
      {u"German", {u"Sprache", u"Design", u"Beenden"}},
      {u"Partial", {u"Langue", u"Skin", u"Close"}},
      {u"Older", {u"Language", u"Skin", u"Close"}},
      {u"Missing", {u"Language", u"Skin", u"Close"}},
      {u"Long", {u"Language", u"Skin", std::u16string(kTrayMenuCaptionChars, u'x')}},
  };
  CLanguage language;
  for (const Case& c : cases) {
    // Loading German first means that a caption the second load fails to reset would show up as a
    // German word.
    LoadLanguageFile(*fixture.store, root, u"German", 0, language);  // what the next file replaces
    LoadLanguageFile(*fixture.store, root, c.folder, 0, language);
    EXPECT_EQ(language.trayMenu(), c.expected) << ToUtf8(c.folder);
  }
}

TEST(LanguageMenu, ListsFoldersWithCaptionsAndMarksTheCurrentOne) {
  test::UiFixture fixture;
  // Four folders give three entries, because the 21-character name is left out. The expected order
  // ignores case: by character code "Zulu" would come before "arabic".
  for (const char* name : {"Zulu", "arabic", "English", "AVeryLongLanguageName"}) {
    std::filesystem::create_directories(fixture.dir.path() / "Languages" / name);
  }
  // Zulu has no line in the map, so it is listed with an empty caption. A caption therefore cannot
  // identify a language; the list box keeps the folder names for that.
  fixture.WriteFile("AudioConfig.cfg", "[MultiLanguageFolderMap]\r\nEnglish=English\r\narabic=Arabic\r\n");
  const std::u16string root = LanguageRootFolder(fixture.ProgramFolder(), u"Languages");
  const std::u16string config = fixture.ProgramFolder() + u"AudioConfig.cfg";

  struct Case {
    std::u16string current;
    std::vector<bool> marks;
  };
  // The current folder is matched with its case: "english" is not "English", so the mark falls to
  // the first entry, just as it does for a folder that is gone.
  for (const Case& c : {Case{u"English", {false, true, false}}, Case{u"english", {true, false, false}},
                        Case{u"Gone", {true, false, false}}}) {
    std::vector<MenuItem> items;
    Control& listBox = At(fixture.window.form, MainControl::ListBoxLanguageMap);
    ASSERT_EQ(
        BuildLanguageMenu(*fixture.store, *fixture.folders, fixture.host, config, root, c.current, items, listBox), 3);
    EXPECT_EQ(listBox.Items, (std::vector<std::u16string>{u"arabic", u"English", u"Zulu"}));
    std::vector<std::u16string> captions;
    std::vector<bool> marks;
    for (const MenuItem& item : fixture.host.languageMenu) {
      captions.push_back(item.caption);
      marks.push_back(item.checked);
    }
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Arabic", u"English", u""}));
    EXPECT_EQ(marks, c.marks);
    // With no exact match the first listed language is the one to load.
    EXPECT_EQ(CheckedLanguageFolder(items, listBox), c.current == u"English" ? u"English" : u"arabic");
  }
}

TEST(LanguageMenu, AMissingRootIsAnEmptyList) {
  test::UiFixture fixture;
  // The leftover entry has to be removed, or a marked item would remain with no folder name in the
  // list box to go with it.
  std::vector<MenuItem> items{{u"stale", true}};
  Control& listBox = At(fixture.window.form, MainControl::ListBoxLanguageMap);
  EXPECT_EQ(BuildLanguageMenu(*fixture.store, *fixture.folders, fixture.host, fixture.ProgramFolder() + u"none.cfg",
                              fixture.ProgramFolder() + u"NoLanguages\\", u"English", items, listBox),
            0);
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(listBox.Items.empty());
  EXPECT_EQ(CheckedLanguageFolder(items, listBox), u"");
}

}  // namespace
}  // namespace aurivo
