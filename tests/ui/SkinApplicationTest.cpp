// Putting skin entries on pictures, applying a whole skin in the state of
// the settings, and shaping the window from a region file.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/FilePath.h"
#include "base/WideText.h"

#include "skin/PictureButtons.h"
#include "skin/SkinApplication.h"
#include "ui/UiTestSupport.h"

namespace aurivo {
namespace {

// The colour of a picture control's picture (0xRRGGBB of its first pixel);
// kBuiltIn while it shows its built-in picture.
constexpr std::uint32_t kBuiltIn = 0xFF000000;
// The result holds red, green and blue in its low 24 bits and leaves alpha out, so no pixel can
// equal kBuiltIn, whose top byte is set. A first pixel of 255, 0, 0 gives 0xFF0000.
std::uint32_t ColorOf(const Control& image) {
  // This check also keeps the reads of p[0] to p[2] in range: a picture object with no pixels
  // counts as the built-in one.
  if (!image.picture || image.picture->rgba.size() < 3) return kBuiltIn;
  const auto& p = image.picture->rgba;
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// Builds a skin entry as if read from a skin file. The numbers stand for left, top, width and
// height in that order, and the list may stop early. A negative number marks a value as not given,
// so {-1, -1, 50} sets only the width; zero counts as given.
SkinPictureEntry Entry(const char16_t* file, std::initializer_list<int> numbers = {}) {
  SkinPictureEntry entry;
  entry.fileName = file;
  // An empty list has no element to read, so each line below tests the count before it looks at
  // its number.
  const int* n = numbers.begin();
  const std::size_t given = numbers.size();
  if (given > 0 && n[0] >= 0) entry.left = n[0], entry.hasLeft = 1;
  if (given > 1 && n[1] >= 0) entry.top = n[1], entry.hasTop = 1;
  if (given > 2 && n[2] >= 0) entry.width = n[2], entry.hasWidth = 1;
  if (given > 3 && n[3] >= 0) entry.height = n[3], entry.hasHeight = 1;
  return entry;
}

// Gives each test a skin folder "Test" with two pictures that differ in both colour and size, so a
// test can tell from either one which file a control took.
class SkinApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_.WriteFile("Skins/Test/red.bmp", test::SolidBitmap(30, 20, 0xFF0000));
    fixture_.WriteFile("Skins/Test/green.bmp", test::SolidBitmap(12, 8, 0x00FF00));
  }
  // Looks the control up at each call, so a test may replace the window's whole form in between
  // without keeping a reference into the old one.
  Control& Close() { return fixture_.window[MainControl::CloseImage]; }

  test::UiFixture fixture_;
};

// Counts the decodes the window asks of the real picture backend.
class CountingPictures final : public Pictures {
 public:
  // Keeps only a reference, so the real backend must outlive this object.
  explicit CountingPictures(Pictures& real) : real_(real) {}
  std::uint32_t Load(const std::u16string& path, Picture& picture) override {
    // Counted before the call is passed on, so a load that fails, such as the one for a sibling
    // that is not there, counts as well.
    ++loads;
    return real_.Load(path, picture);
  }
  int loads = 0;

 private:
  Pictures& real_;
};

TEST_F(SkinApplication, EachPictureFileIsDecodedOnceAndShared) {
  CountingPictures counting(*fixture_.pictures);
  // The counter is declared before the window, so it is destroyed after the window that was built
  // on it. The store, folders and host are still those of the fixture.
  SkinnedWindow window(*fixture_.store, *fixture_.folders, counting, fixture_.host);
  // These three values must lead to the folder SetUp wrote to: the program folder, then Skins,
  // then Test.
  window.programFolder = fixture_.ProgramFolder();
  window.SkinFolderName = u"Skins";
  window.currentSkin = u"Test";
  const MainControl controls[] = {MainControl::CloseImage, MainControl::MinimizeImage, MainControl::LogoImage,
                                  MainControl::EQS1Image,  MainControl::EQS2Image,     MainControl::EQS3Image,
                                  MainControl::EQS4Image,  MainControl::LEDImage};
  for (MainControl control : controls) {
    ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"red.bmp"), window[control]).ok());
  }
  // The name's letter case does not make it another file.
  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"RED.bmp"), window[MainControl::Menu1Image]).ok());
  // Two reads: the file, and its double-density sibling looked for once.
  EXPECT_EQ(counting.loads, 2);
  // Compares the pointers, not the pixels: every control must hold the very same picture object.
  for (MainControl control : controls) EXPECT_EQ(window[control].picture, window[MainControl::CloseImage].picture);
  // The control keeps the file name as its entry spells it, even though the picture was decoded
  // under the other spelling.
  EXPECT_EQ(window[MainControl::Menu1Image].pictureFile, u"RED.bmp");

  // Another skin decodes its own files.
  fixture_.WriteFile("Skins/Other/red.bmp", test::SolidBitmap(30, 20, 0x0000FF));
  // Setting the name is all the test does to change skins; the red.bmp already decoded for Test
  // must not be handed out for Other.
  window.currentSkin = u"Other";
  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"red.bmp"), window[MainControl::CloseImage]).ok());
  // Two more than before: Other's red.bmp and the look for its sibling, which does not exist.
  EXPECT_EQ(counting.loads, 4);
  EXPECT_EQ(ColorOf(window[MainControl::CloseImage]), 0x0000FFu);
  EXPECT_EQ(ColorOf(window[MainControl::LogoImage]), 0xFF0000u) << "the old skin's picture stays until replaced";
}

// Past the skin's pixel budget a picture is refused with a message naming
// it, and the control keeps what it showed; the next skin starts afresh.
TEST_F(SkinApplication, PicturesBeyondTheSkinsBudgetAreRefused) {
  SkinnedWindow& window = fixture_.window;
  // The budget is 600 + 96 - 1 = 695 pixels. Red takes 600 and leaves 95, one fewer than the 96
  // green needs.
  window.skinPictures.budget = 30 * 20 + 12 * 8 - 1;  // red fits, red and green do not
  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"red.bmp"), Close()).ok());
  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"red.bmp"), window[MainControl::LogoImage]).ok()) << "shared, free";
  // A control that has no skin picture yet, so the check further down can see that the refusal
  // left its built-in one in place.
  const Outcome refused = ApplyPictureEntry(window, Entry(u"green.bmp"), window[MainControl::LEDImage]);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::kPictureLoad);
  EXPECT_EQ(refused.error().message, u"Cannot load the picture " + window.CurrentSkinFolder() +
                                         u"green.bmp: the skin's pictures together are too large (more than 695 "
                                         u"pixels)");
  EXPECT_EQ(ColorOf(window[MainControl::LEDImage]), kBuiltIn);

  fixture_.WriteFile("Skins/Other/green.bmp", test::SolidBitmap(12, 8, 0x00FF00));
  window.currentSkin = u"Other";
  EXPECT_TRUE(ApplyPictureEntry(window, Entry(u"green.bmp"), window[MainControl::LEDImage]).ok());
}

// A picture's "name@2x.ext" sibling of exactly twice its size is its
// double-density form, decoded once with it and counted in the budget; a
// missing, broken or wrong-sized sibling, or one past the budget, is
// passed over and the picture serves alone.
TEST_F(SkinApplication, ADoubleDensitySiblingComesWithItsPicture) {
  // Four cases side by side: red's sibling is exactly double, green's cannot be decoded, blue's is
  // 20 x 21 where 20 x 20 is needed, and gray has none.
  fixture_.WriteFile("Skins/Test/red@2x.bmp", test::SolidBitmap(60, 40, 0x800000));
  fixture_.WriteFile("Skins/Test/green@2x.bmp", "BM not a bitmap");
  fixture_.WriteFile("Skins/Test/blue.bmp", test::SolidBitmap(10, 10, 0x0000FF));
  fixture_.WriteFile("Skins/Test/blue@2x.bmp", test::SolidBitmap(20, 21, 0x000080));
  fixture_.WriteFile("Skins/Test/gray.bmp", test::SolidBitmap(4, 4, 0x808080));
  CountingPictures counting(*fixture_.pictures);
  SkinnedWindow window(*fixture_.store, *fixture_.folders, counting, fixture_.host);
  window.programFolder = fixture_.ProgramFolder();
  window.SkinFolderName = u"Skins";
  window.currentSkin = u"Test";
  Control& close = window[MainControl::CloseImage];
  Control& logo = window[MainControl::LogoImage];

  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"red.bmp"), close).ok());
  ASSERT_NE(close.picture2x, nullptr);
  EXPECT_EQ((std::array{close.picture2x->width, close.picture2x->height}), (std::array{60, 40}));
  // The sibling's red is 0x80 and the 1x picture's is 0xFF, so this tells that the right file was
  // decoded.
  EXPECT_EQ(close.picture2x->rgba[0], 0x80);
  EXPECT_EQ((std::array{close.Width, close.Height}), (std::array{30, 20})) << "sized by the 1x picture";
  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"Red.BMP"), logo).ok());
  EXPECT_EQ(logo.picture2x, close.picture2x) << "shared like the picture";
  // One load for red.bmp and one for its sibling; the second control, with the name in other
  // letter case, added none.
  EXPECT_EQ(counting.loads, 2);
  EXPECT_EQ(window.skinPictures.pixels, 30 * 20 + 60 * 40);

  // Broken, wrong-sized or missing: the 1x picture alone, a control's old
  // double-density picture gone with its old picture.
  for (const char16_t* file : {u"green.bmp", u"blue.bmp", u"gray.bmp"}) {
    SCOPED_TRACE(ToUtf8(file));
    ASSERT_TRUE(ApplyPictureEntry(window, Entry(file), logo).ok());
    ASSERT_NE(logo.picture, nullptr);
    // The logo control held red's double-density picture when the loop began, so a null pointer
    // here means it was cleared, not merely never set.
    EXPECT_EQ(logo.picture2x, nullptr);
  }
  // 600 + 2400 for red and its sibling, then 96, 100 and 16 for the three single pictures, 3212 in
  // all. The siblings that were passed over add nothing.
  EXPECT_EQ(window.skinPictures.pixels, 30 * 20 + 60 * 40 + 12 * 8 + 10 * 10 + 4 * 4);
  const int loads = counting.loads;
  // Goes to another control on purpose: the shared picture must also remember that it has no
  // usable sibling.
  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"blue.bmp"), close).ok());
  EXPECT_EQ(counting.loads, loads) << "a passed-over sibling is not read again";
  EXPECT_EQ(close.picture2x, nullptr);

  // Past the budget the sibling is passed over, the picture still loads.
  window.currentSkin = u"Other";
  fixture_.WriteFile("Skins/Other/red.bmp", test::SolidBitmap(30, 20, 0xFF0000));
  fixture_.WriteFile("Skins/Other/red@2x.bmp", test::SolidBitmap(60, 40, 0x800000));
  // 2999 pixels: the picture's 600 fit, but its sibling's 2400 would bring the total to 3000, one
  // too many.
  window.skinPictures.budget = 30 * 20 + 60 * 40 - 1;
  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"red.bmp"), close).ok());
  EXPECT_NE(close.picture, nullptr);
  EXPECT_EQ(close.picture2x, nullptr);
  // The total started over with the new skin: it holds only Other's 600 pixels, not the 3212
  // counted for Test.
  EXPECT_EQ(window.skinPictures.pixels, 30 * 20);

  // A host that draws only at 100 % does not have the siblings read.
  window.currentSkin = u"Test";
  fixture_.host.doubleDensityPictures = false;
  const int before = counting.loads;
  ASSERT_TRUE(ApplyPictureEntry(window, Entry(u"red.bmp"), close).ok());
  // Back in Test, red.bmp is decoded once more, as the pictures of a skin that was left are not
  // kept. A look for the sibling would have made it two loads.
  EXPECT_EQ(counting.loads, before + 1);
  EXPECT_EQ(close.picture2x, nullptr);
}

TEST_F(SkinApplication, ApplyPictureEntryPlacesAndSizes) {
  struct Case {
    const char* what;
    SkinPictureEntry entry;
    bool visible;
    std::array<int, 4> bounds;
    std::uint32_t color;
  };
  // The close button starts at (745, 58), 27 x 27, with a built-in picture.
  const Case cases[] = {
      {"file name only: place kept, natural size", Entry(u"red.bmp"), true, {745, 58, 30, 20}, 0xFF0000},
      {"full entry: stretched", Entry(u"red.bmp", {5, 6, 40, 41}), true, {5, 6, 40, 41}, 0xFF0000},
      {"width only: height kept", Entry(u"red.bmp", {-1, -1, 50}), true, {745, 58, 50, 27}, 0xFF0000},
      {"no file name: hidden and still moved", Entry(u"", {10, 11}), false, {10, 11, 27, 27}, kBuiltIn},
      {"(null): hidden", Entry(u"(null)", {-1, -1, 3, 4}), false, {745, 58, 3, 4}, kBuiltIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::UiFixture& f = fixture_;
    // A new form for each case, so the place, size, visibility and picture set by the case before
    // do not carry over.
    f.window.form = BuildMainForm();
    ASSERT_TRUE(ApplyPictureEntry(f.window, c.entry, Close()).ok());
    EXPECT_EQ(Close().Visible, c.visible);
    // The natural size is used only when the entry gives neither width nor height. A width of 50
    // alone gives 50 x 27, with the height the button had, not the 20 of the picture.
    EXPECT_EQ((std::array{Close().Left, Close().Top, Close().Width, Close().Height}), c.bounds);
    EXPECT_EQ(ColorOf(Close()), c.color);
  }
}

TEST_F(SkinApplication, ANaturalSizeFollowsTheNextPicture) {
  ASSERT_TRUE(ApplyPictureEntry(fixture_.window, Entry(u"red.bmp"), Close()).ok());
  ASSERT_TRUE(ApplyPictureEntry(fixture_.window, Entry(u"green.bmp"), Close()).ok());
  // The 30 x 20 taken from the first picture must not count as a size the skin asked for, or green
  // would be stretched to it.
  EXPECT_EQ((std::array{Close().Width, Close().Height}), (std::array{12, 8}));
}

TEST_F(SkinApplication, APictureThatCannotBeLoadedEndsTheOperation) {
  ASSERT_TRUE(ApplyPictureEntry(fixture_.window, Entry(u"red.bmp"), Close()).ok());
  fixture_.WriteFile("Skins/Test/broken.png", "not a picture");
  // Three ways to fail: a file that does not exist, one whose bytes are no picture, and an
  // extension the backend does not take.
  for (const char16_t* file : {u"missing.bmp", u"broken.png", u"red.gif"}) {
    // The numbers 1 to 4 differ from the control's present bounds, so a place or size applied in
    // spite of the failure would show.
    const Outcome outcome = ApplyPictureEntry(fixture_.window, Entry(file, {1, 2, 3, 4}), Close());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, ErrorKind::kPictureLoad);
    EXPECT_NE(outcome.error().message.find(file), std::u16string::npos);
    // Nothing after the load ran: place, size and picture are as before.
    EXPECT_EQ((std::array{Close().Left, Close().Top, Close().Width, Close().Height}), (std::array{745, 58, 30, 20}));
    EXPECT_EQ(ColorOf(Close()), 0xFF0000u);
  }
}

// Builds region data: a header of eight 32-bit numbers, 32 bytes in all, followed by four numbers
// for each rectangle. The count is written as passed, not taken from the list, so a test can make
// the header disagree with what follows.
std::string RegionFile(std::int32_t size, std::int32_t type, std::int32_t count, std::int32_t right,
                       std::int32_t bottom, const std::vector<RegionRect>& rects) {
  std::string bytes;
  // Writes the lowest byte first. The shift is done on the unsigned value, so -1 becomes four 0xFF
  // bytes.
  auto put = [&](std::int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
  };
  put(size);
  put(type);
  put(count);
  // The size of the rectangles in bytes, 16 for each: a count of 2 gives 32.
  put(count * 16);
  // The bounding box starts at 0, 0; only its right and bottom edges are chosen by the caller.
  put(0);
  put(0);
  put(right);
  put(bottom);
  for (const RegionRect& r : rects) {
    put(r.left);
    put(r.top);
    put(r.right);
    put(r.bottom);
  }
  return bytes;
}

TEST(RegionData, ParsesTheWindowsLayoutAndRejectsAnythingElse) {
  const std::vector<RegionRect> rects{{2, 0, 798, 1}, {0, 1, 800, 500}};
  const std::string good = RegionFile(32, 1, 2, 800, 500, rects);
  const auto parsed = ParseRegionData(good);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, rects);

  // Empty rectangles are dropped; extra bytes after the rectangles are fine.
  const auto withEmpty =
      ParseRegionData(RegionFile(32, 1, 3, 800, 500, {{5, 5, 5, 9}, {0, 0, 10, 10}, {9, 9, 1, 1}}) + "xx");
  ASSERT_TRUE(withEmpty.has_value());
  // The first rectangle has no width, as left and right are both 5, and the last one ends before
  // it starts; only the middle one covers an area.
  EXPECT_EQ(*withEmpty, (std::vector<RegionRect>{{0, 0, 10, 10}}));

  struct Case {
    const char* what;
    std::string bytes;
  };
  // The good data is 64 bytes, 32 of header and 2 x 16 of rectangles, so one byte less cuts into
  // the second rectangle. The count of -1 is 4294967295 when taken as unsigned, far more than the
  // file holds.
  const Case rejected[] = {
      {"empty", ""},
      {"short header", good.substr(0, 31)},
      {"header size", RegionFile(40, 1, 2, 800, 500, rects)},
      {"type", RegionFile(32, 2, 2, 800, 500, rects)},
      {"more rectangles than bytes", good.substr(0, good.size() - 1)},
      {"huge count", RegionFile(32, 1, -1, 800, 500, rects)},
      {"no rectangle", RegionFile(32, 1, 0, 800, 500, {})},
      {"only empty rectangles", RegionFile(32, 1, 1, 800, 500, {{3, 3, 3, 3}})},
  };
  for (const Case& c : rejected) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ParseRegionData(c.bytes).has_value());
  }
}

TEST_F(SkinApplication, WindowRegionShapesTheWindowAtTheBackgroundSize) {
  // The background differs from the 800 x 500 in the region's header on purpose. Its entry gives a
  // place but no size, so the control takes the natural 760 x 480, and the checks below show that
  // the window follows the control and not the region.
  fixture_.WriteFile("Skins/Test/back.bmp", test::SolidBitmap(760, 480, 0x202020));
  ASSERT_TRUE(
      ApplyPictureEntry(fixture_.window, Entry(u"back.bmp", {0, 0}), fixture_.window[MainControl::MainFormImage]).ok());
  const std::vector<RegionRect> rects{{4, 0, 796, 4}, {0, 4, 800, 500}};
  fixture_.WriteFile("Skins/Test/MainForm_Frame.rgn", RegionFile(32, 1, 2, 800, 500, rects));
  ASSERT_TRUE(ApplyWindowRegion(fixture_.window, RegionFilePath(fixture_.window)).ok());
  EXPECT_EQ(fixture_.host.region, rects);
  EXPECT_EQ((std::array{fixture_.host.clientWidth, fixture_.host.clientHeight}), (std::array{760, 480}));
  EXPECT_EQ((std::array{fixture_.window.form.ClientWidth, fixture_.window.form.ClientHeight}), (std::array{760, 480}));

  // Region data that does not parse leaves the window rectangular.
  fixture_.WriteFile("Skins/Test/MainForm_Frame.rgn", "garbage");
  ASSERT_TRUE(ApplyWindowRegion(fixture_.window, RegionFilePath(fixture_.window)).ok());
  EXPECT_TRUE(fixture_.host.region.empty());
  // The second call is the one that took the outline away: the host is told of an empty region,
  // rather than left with the old one.
  EXPECT_EQ(fixture_.host.regionCalls, 2);

  const Outcome missing = ApplyWindowRegion(fixture_.window, fixture_.window.CurrentSkinFolder() + u"none.rgn");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::kFileOpen);
  // A file that cannot be opened is an error, unlike one that does not parse, and the host is not
  // called for it.
  EXPECT_EQ(fixture_.host.regionCalls, 2);
}

#ifndef _WIN32
// A region file that is a FIFO or a device is refused at once, naming it,
// instead of waiting for a writer (or reading for ever).
TEST_F(SkinApplication, ARegionFileThatIsNotARegularFileIsRefused) {
  const std::u16string fifo = fixture_.window.CurrentSkinFolder() + u"MainForm_Frame.rgn";
  // mkfifo fails if the path exists. It is free here because this fixture's SetUp writes no region
  // file, while it does create the folder.
  ASSERT_EQ(::mkfifo(ToFsPath(fifo).c_str(), 0600), 0);
  for (const std::u16string& path : {fifo, std::u16string(u"/dev/zero")}) {
    const Outcome refused = ApplyWindowRegion(fixture_.window, path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::kFileOpen);
    EXPECT_EQ(refused.error().message, u"Cannot open file \"" + path + u"\": it is not a regular file");
  }
  EXPECT_EQ(fixture_.host.regionCalls, 0);
}
#endif

// Adds a whole small skin to the folder. Each file is a solid bitmap in a colour of its own, so
// the colour a control shows names the file and with it the entry that was chosen.
class ApplySkinTest : public SkinApplication {
 protected:
  void SetUp() override {
    // An override replaces the base SetUp, so it has to be called by hand.
    SkinApplication::SetUp();
    // alpha-indep.bmp exists twice, in the skin folder and in "3D", with different colours, so a
    // test can tell which folder a picture came from.
    const std::pair<const char*, std::uint32_t> pictures[] = {
        {"led-up.bmp", 0x100000},       {"led-down.bmp", 0x200000},       {"bath-up.bmp", 0x000010},
        {"bath-down.bmp", 0x000020},    {"stone-up.bmp", 0x000030},       {"stone-down.bmp", 0x000040},
        {"pic-bath.bmp", 0x000050},     {"pic-none.bmp", 0x000060},       {"progress.bmp", 0x000070},
        {"alpha-indep.bmp", 0x001000},  {"3D/alpha-indep.bmp", 0x002000}, {"3D/alpha-dep.bmp", 0x003000},
        {"3D/alpha-inv.bmp", 0x004000}, {"back.bmp", 0x050505},
    };
    for (const auto& [name, color] : pictures) {
      fixture_.WriteFile(std::string("Skins/Test/") + name, test::SolidBitmap(10, 10, color));
    }
    // An entry is a file name followed by left, top, width and height, of which the last ones may
    // be left out. CloseImage has no entry here, and a test below counts on that.
    fixture_.WriteFile(
        "Skins/Test/SkinSetting.ini",
        "[Main]\r\nMainFormImage=back.bmp,0,0\r\nLedImageUp=led-up.bmp\r\nLedImageDown=led-down.bmp\r\n"
        "[EQ]\r\nEQSlider=84,120\r\n"
        "[3D]\r\nD3AlphaIndepImage=alpha-indep.bmp,150,150\r\nD3AlphaDepImage=alpha-dep.bmp\r\n"
        "D3AlphaInvImage=alpha-inv.bmp\r\n"
        "[Effect]\r\nEffectButtonBathroomImageUp=bath-up.bmp\r\nEffectButtonBathroomImageDown=bath-down.bmp\r\n"
        "EffectButtonStoneGalleryImageUp=stone-up.bmp\r\n"
        "EffectButtonStoneGalleryImageDown=stone-down.bmp\r\n"
        "EffectPicNonImage=pic-none.bmp\r\nEffectPicBathroomImage=pic-bath.bmp\r\n"
        "[Mic]\r\nMicSlider=90,150\r\nMicProgressLength=203\r\nMicProgressImage=progress.bmp,22,243,203,17\r\n"
        "[Virtual7ch1]\r\nVirtualCenter=190,200,100\r\n");
    fixture_.WriteFile("Skins/Test/MainForm_Frame.rgn", RegionFile(32, 1, 1, 10, 10, {{0, 0, 10, 10}}));
    // ApplySkin works from the entries in window.skin, so they must be loaded before a test calls
    // it.
    ASSERT_TRUE(LoadSkinDescription(*fixture_.store, fixture_.window.CurrentSkinFolder() + u"SkinSetting.ini", 0,
                                    fixture_.window.skin)
                    .ok());
  }
  Control& operator[](MainControl id) { return fixture_.window[id]; }
};

TEST_F(ApplySkinTest, EachControlShowsTheEntryOfItsState) {
  fixture_.WriteFile("AudioConfig.cfg", "[Skin]\r\nRegionCut=0\r\n");
  ShownSettings settings;
  settings.CurrentEffect = 3;
  settings.LedOn = 0;
  fixture_.window.currentPage = 2;  // the Effect page, so its pictures show
  ASSERT_TRUE(ApplySkin(fixture_.window, settings).ok());
  // With LedOn at 0 the Up entry is used; the Down picture would give 0x200000.
  EXPECT_EQ(ColorOf((*this)[MainControl::LEDImage]), 0x100000u);
  // The Bathroom effect is Tag 18, the picture named after StoneGallery.
  EXPECT_EQ(ColorOf((*this)[MainControl::EffectButtonStoneGalleryImage]), 0x000020u);
  // The names cross over here too: this control takes the StoneGallery entry, and as its effect is
  // not the current one it shows the Up picture.
  EXPECT_EQ(ColorOf((*this)[MainControl::EffectButtonBathroomImage]), 0x000030u);
  EXPECT_EQ(ColorOf((*this)[MainControl::EffectPicImage]), 0x000050u);
  EXPECT_TRUE((*this)[MainControl::EffectPicImage].Visible);
  // The level bar starts empty; its stored entry says so from now on.
  EXPECT_EQ((*this)[MainControl::MicProgressImage].Width, 0);
  // The 203 read from the skin file is replaced by 0. The width still counts as given, so zero
  // means an empty bar and not the picture's natural 10 pixels.
  EXPECT_EQ(fixture_.window.skin[SkinKey::MicProgressImage].width, 0);
  EXPECT_EQ(fixture_.window.skin[SkinKey::MicProgressImage].hasWidth, 1);
  // Controls without an entry are hidden; controls the skin has no key
  // for keep the layout.
  EXPECT_FALSE((*this)[MainControl::CloseImage].Visible);
  EXPECT_TRUE((*this)[MainControl::Bevel2].Visible);
  EXPECT_FALSE((*this)[MainControl::SyncImage].Visible);
  // RegionCut 0: no outline.
  EXPECT_EQ(fixture_.host.regionCalls, 0);
}

TEST_F(ApplySkinTest, CouplingModePicturesFollowTheirModes) {
  struct Case {
    int mode;
    std::uint32_t color;
  };
  // Modes -1 and 0 both show the Indep picture, and from the skin folder: the one in "3D" would
  // give 0x002000. Modes 1 and 2 take the Dep and Inv pictures, which exist only in "3D".
  for (const Case& c : {Case{-1, 0x001000}, Case{0, 0x001000}, Case{1, 0x003000}, Case{2, 0x004000}}) {
    SCOPED_TRACE(c.mode);
    fixture_.window.AlphaMode = c.mode;
    ASSERT_TRUE(ApplySkin(fixture_.window, ShownSettings{}).ok());
    EXPECT_EQ(ColorOf((*this)[MainControl::D3AlphaImage]), c.color);
    // Only the Indep entry gives a place, so in modes 1 and 2 the control must have been placed by
    // it before or after its picture was chosen.
    EXPECT_EQ((*this)[MainControl::D3AlphaImage].Left, 150);
    // Applying a skin shows the present mode and must not step it on.
    EXPECT_EQ(fixture_.window.AlphaMode, c.mode);
  }
}

TEST_F(ApplySkinTest, RegionCutIsReadLeniently) {
  struct Case {
    const char* value;
    int regionCalls;
  };
  // Text without a number reads as 0 and leaves the window uncut. In " 2x" the leading space and
  // the trailing letter are passed over, and 2, like any value here other than 0, cuts it.
  for (const Case& c : {Case{"abc", 0}, Case{"", 0}, Case{"1", 1}, Case{" 2x", 1}}) {
    SCOPED_TRACE(c.value);
    // The host lives through all the cases, so its count is set back to judge each one alone.
    fixture_.host.regionCalls = 0;
    fixture_.WriteFile("AudioConfig.cfg", std::string("[Skin]\r\nRegionCut=") + c.value + "\r\n");
    ASSERT_TRUE(ApplySkin(fixture_.window, ShownSettings{}).ok());
    EXPECT_EQ(fixture_.host.regionCalls, c.regionCalls);
  }
}

}  // namespace
}  // namespace aurivo
