/*
 * Builds what the skin tests run on: bitmap bytes made in memory and a temporary program folder
 * with a window wired to it. The constructor points the window at the skin "Test" and creates its
 * folders, after which tests add files through WriteFile and load them by paths that start with
 * ProgramFolder.
 */
#include "ui/UiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/FilePath.h"
#include "base/WideText.h"

namespace aurivo::test {

std::string SolidBitmap(int width, int height, std::uint32_t rgb) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 2 needs 6 bytes and takes 8.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
  std::string file;
  auto put16 = [&](std::uint32_t v) {
    file.push_back(static_cast<char>(v & 0xFF));
    file.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  file += "BM";
  // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after them.
  put32(54 + pixelBytes);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  put16(1);
  put16(24);
  put32(0);
  put32(pixelBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      // Pixels are stored blue first, so the lowest byte of 0xRRGGBB leads.
      row.push_back(static_cast<char>(rgb & 0xFF));
      row.push_back(static_cast<char>((rgb >> 8) & 0xFF));
      row.push_back(static_cast<char>((rgb >> 16) & 0xFF));
    }
    row.resize(static_cast<std::size_t>(rowBytes), '\0');
    file += row;
  }
  return file;
}

// The window takes references to the backends, so the header must declare it after them: members
// are built in declaration order.
UiFixture::UiFixture() : window(*store, *folders, *pictures, host) {
  window.programFolder = ProgramFolder();
  window.SkinFolderName = u"Skins";
  window.LanguageFolderName = u"Languages";
  window.currentSkin = u"Test";
  AdjustAutoSizedLabels(window.form, host);
  std::filesystem::create_directories(dir.path() / "Skins" / "Test" / "3D");
  std::filesystem::create_directories(dir.path() / "Languages");
}

void UiFixture::WriteFile(std::string_view relative, std::string_view bytes) const {
  const std::filesystem::path path =
      dir.path() / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps line ends and bitmap bytes exactly as given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::u16string UiFixture::ProgramFolder() const { return FromFsPath(dir.path()) + u"\\"; }

std::u16string operator""_w(const char* text, std::size_t length) { return FromUtf8(std::string_view(text, length)); }

}  // namespace aurivo::test
