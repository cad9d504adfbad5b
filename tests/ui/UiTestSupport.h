// Helpers for the skinned-window tests: a host that measures text by a
// fixed rule and records what it was asked, bitmap files written on the
// spot, and a window wired to the real profile store, folders and
// picture backend over a temporary program folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Backends.h"
#include "platform/api/WindowHost.h"
#include "skin/SkinnedWindow.h"
#include "support/TempDir.h"

namespace aurivo::test {

class FakeHost final : public WindowHost {
 public:
  // Every character (a hot-key "&" excepted) is half the font's character
  // height wide; a line is the character height plus 3 pixels high.
  TextExtent MeasureText(const FontSpec& font, std::u16string_view text, int wrapWidth) override;
  int ScreenPixelsPerInch() override { return pixelsPerInch; }
  void SetWindowRegion(const std::vector<RegionRect>& rects) override {
    region = rects;
    ++regionCalls;
  }
  void SetClientSize(int width, int height) override {
    clientWidth = width;
    clientHeight = height;
  }
  std::uint32_t SetApplicationIcon(const std::u16string& path) override {
    applicationIcon = path;
    return iconResult;
  }
  std::uint32_t SetTrayIcon(const std::u16string& path) override {
    trayIcon = path;
    return iconResult;
  }
  void SetTrayMenu(TraySubmenu submenu, const std::vector<MenuItem>& items) override {
    (submenu == TraySubmenu::kSkin ? skinMenu : languageMenu) = items;
  }

  // Dialogs answer from dialogAnswers in order (nothing: cancelled) and
  // record what they were asked.
  bool ShowSaveDialog(const std::u16string& initialFolder, const std::u16string& filter,
                      const std::u16string& fileName, std::u16string& path) override {
    dialogs.push_back({u"save", initialFolder, filter, fileName});
    return Answer(path);
  }
  bool ShowOpenDialog(const std::u16string& initialFolder, const std::u16string& filter,
                      std::u16string& path) override {
    dialogs.push_back({u"open", initialFolder, filter, u""});
    return Answer(path);
  }
  struct DialogRequest {
    std::u16string kind, initialFolder, filter, fileName;
  };
  std::vector<DialogRequest> dialogs;
  std::vector<std::optional<std::u16string>> dialogAnswers;

  int pixelsPerInch = 96;
  std::vector<RegionRect> region;
  int regionCalls = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  std::u16string applicationIcon;
  std::u16string trayIcon;
  std::uint32_t iconResult = 0;
  std::vector<MenuItem> skinMenu;
  std::vector<MenuItem> languageMenu;

 private:
  bool Answer(std::u16string& path) {
    if (dialogAnswers.empty()) return false;
    const std::optional<std::u16string> answer = dialogAnswers.front();
    dialogAnswers.erase(dialogAnswers.begin());
    if (!answer) return false;
    path = *answer;
    return true;
  }
};

// A 24-bit bottom-up Windows bitmap of width x height filled with one
// colour (0xRRGGBB).
std::string SolidBitmap(int width, int height, std::uint32_t rgb);

// A program folder in a temporary directory with a skin root "Skins", a
// language root "Languages" and the real backends behind a SkinnedWindow.
class UiFixture {
 public:
  UiFixture();

  // Writes bytes to a path relative to the program folder ("/" separates
  // folders), creating folders as needed.
  void WriteFile(std::string_view relative, std::string_view bytes) const;
  std::u16string ProgramFolder() const;

  TempDir dir;
  FakeHost host;
  std::unique_ptr<ProfileStore> store = MakeProfileStore();
  std::unique_ptr<Folders> folders = MakeFolders();
  std::unique_ptr<Pictures> pictures = MakePictures();
  SkinnedWindow window;
};

std::u16string operator""_w(const char* text, std::size_t length);

}  // namespace aurivo::test
