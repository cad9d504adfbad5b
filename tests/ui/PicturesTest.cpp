// The picture backend, stb_image behind our own file checks, on the system
// the tests run on (under Wine for the Windows cross build).
#include <gtest/gtest.h>

#include <filesystem>

#include "base/WideText.h"
#include "platform/api/Backends.h"
#include "support/TempDir.h"

namespace aurivo {
namespace {

using test::TempDir;

const std::u16string kPngFixture = FromUtf8(AURIVO_UI_FIXTURES "/rgba3x2.png");

// A 24-bit bottom-up bitmap; pixels are given top row first as 0xRRGGBB.
std::string Bitmap24(int width, int height, const std::vector<std::uint32_t>& pixels) {
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  std::string file = "BM";
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
  put(54 + pixelBytes, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(pixelBytes, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);  // colours used
  put(0, 4);  // important colours
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = pixels[static_cast<std::size_t>(y * width + x)];
      put(rgb & 0xFF, 1);
      put((rgb >> 8) & 0xFF, 1);
      put((rgb >> 16) & 0xFF, 1);
    }
    for (int pad = width * 3; pad < rowBytes; ++pad) file.push_back('\x7f');
  }
  return file;
}

std::vector<std::uint8_t> Rgba(std::initializer_list<int> bytes) {
  std::vector<std::uint8_t> out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

TEST(Pictures, LoadsPngWithItsAlpha) {
  auto pictures = MakePictures();
  Picture picture;
  ASSERT_EQ(pictures->Load(kPngFixture, picture), kPictureOk);
  ASSERT_EQ(picture.width, 3);
  ASSERT_EQ(picture.height, 2);
  ASSERT_EQ(picture.rgba.size(), 24u);
  // The last pixel is fully transparent: only its alpha is fixed.
  picture.rgba.resize(20);
  EXPECT_EQ(picture.rgba, Rgba({255, 0,   0,   255, 0,  255, 0,  255, 0, 0, 255, 255,  //
                                255, 255, 255, 128, 10, 20,  30, 255}));
  Picture again;
  ASSERT_EQ(pictures->Load(kPngFixture, again), kPictureOk);
  EXPECT_EQ(again.rgba[23], 0);
}

TEST(Pictures, LoadsBottomUpBitmapWithPaddedRows) {
  TempDir dir;
  const std::u16string file =
      dir.Write("Pad.BMP", Bitmap24(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000}));
  auto pictures = MakePictures();
  Picture picture;
  ASSERT_EQ(pictures->Load(file, picture), kPictureOk);
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.rgba, Rgba({255, 0,  0,  255, 0,   255, 0,   255, 0, 0, 255, 255,  //
                                16,  32, 48, 255, 255, 255, 255, 255, 0, 0, 0,   255}));
}

TEST(Pictures, RefusesWhatIsNotAPictureOfItsExtension) {
  TempDir dir;
  const std::string png = test::ReadBytes(kPngFixture);
  std::filesystem::create_directory(dir.path() / "folder.png");
  struct Case {
    const char* name;
    bool written;
    std::string content;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"picture.gif", true, png, kPictureUnknownExtension},
      {"noextension", true, png, kPictureUnknownExtension},
      {"missing.png", false, "", kPictureCannotOpen},
      {"folder.png", false, "", kPictureCannotOpen},
      {"png-named.bmp", true, png, kPictureInvalid},
      {"bitmap-named.png", true, Bitmap24(1, 1, {0}), kPictureInvalid},
      {"empty.png", true, "", kPictureInvalid},
      {"cut.png", true, png.substr(0, 40), kPictureInvalid},
      {"cut.bmp", true, Bitmap24(4, 4, std::vector<std::uint32_t>(16, 0)).substr(0, 60), kPictureInvalid},
  };
  auto pictures = MakePictures();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = c.written ? dir.Write(c.name, c.content) : dir.File(c.name);
    Picture picture{7, 9, {1, 2, 3}};
    EXPECT_EQ(pictures->Load(path, picture), c.result);
    EXPECT_EQ(picture.width, 7);
    EXPECT_EQ(picture.rgba.size(), 3u);
  }
}

// PNG chunks stb_image mishandles (found by fuzz_pictures) are refused
// first: an empty first image-data chunk (a null pointer offset) and a
// chunk that claims more data than the file holds (a buffer grown to the
// claimed length, 2 GiB here).
TEST(Pictures, RefusesPngChunksTheDecoderMishandles) {
  TempDir dir;
  const std::string png = test::ReadBytes(kPngFixture);
  const std::size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  std::string emptyFirst = png;
  emptyFirst.insert(idat - 4, std::string("\x00\x00\x00\x00IDAT\x35\xAF\x06\x1E", 12));  // with its CRC
  std::string overlong = png;
  overlong.replace(idat - 4, 4, std::string("\x80\x00\x00\x00", 4));
  auto pictures = MakePictures();
  for (const std::string& bytes : {emptyFirst, overlong}) {
    Picture picture{7, 9, {1, 2, 3}};
    EXPECT_EQ(pictures->Load(dir.Write("chunks.png", bytes), picture), kPictureInvalid);
    EXPECT_EQ(picture.width, 7);
  }
}

TEST(Pictures, RefusesAHeaderThatClaimsAHugePicture) {
  TempDir dir;
  // A PNG whose header claims 60000 x 60000 pixels, with no data after it.
  std::string png = test::ReadBytes(kPngFixture).substr(0, 33);
  png.replace(16, 8, std::string("\x00\x00\xEA\x60\x00\x00\xEA\x60", 8));
  auto pictures = MakePictures();
  Picture picture{7, 9, {1, 2, 3}};
  EXPECT_NE(pictures->Load(dir.Write("huge.png", png), picture), kPictureOk);
  EXPECT_EQ(picture.width, 7);
}

}  // namespace
}  // namespace aurivo
