// Helpers for the skinned-window tests: the headless host, which measures
// text by a fixed rule and records what it was asked, bitmap files written on the
// spot, and a window wired to the real profile store, folders and
// picture backend over a temporary program folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Backends.h"
#include "platform/api/WindowHost.h"
#include "platform/null/NullWindowHost.h"
#include "skin/SkinnedWindow.h"
#include "support/TempDir.h"

namespace aurivo::test {

// The headless host with its own desktop, counting outline changes and
// answering icon loads with iconResult.
struct FakeHostDesktop {
  NullSystem desktop;
};

class FakeHost final : private FakeHostDesktop, public NullWindowHost {
 public:
  FakeHost() : NullWindowHost(desktop) {}

  void SetWindowRegion(const std::vector<RegionRect>& rects) override {
    NullWindowHost::SetWindowRegion(rects);
    ++regionCalls;
  }
  std::uint32_t SetApplicationIcon(const std::u16string& path) override {
    applicationIcon = path;
    return iconResult;
  }
  std::uint32_t SetTrayIcon(const std::u16string& path) override {
    trayIcon = path;
    return iconResult;
  }

  int regionCalls = 0;
  std::uint32_t iconResult = 0;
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
