// Putting a loaded skin on the main window: every picture control gets the
// entry that matches the present settings, and the borderless window takes
// its outline from the skin's region file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/SkinnedWindow.h"

namespace aurivo {

// One picture control the skin fills and the entry the settings choose
// for it (nullptr: none, as for the effect picture when the effect is not
// 1..5). threeDPage marks the 3D page's pictures, which page switching
// leaves alone.
struct ChosenPicture {
  MainControl control;
  const SkinPictureEntry* entry;
  bool threeDPage;
};

// Every picture control of the main window the skin fills, in the order of
// the skin file, with its chosen entry: the Up entry for momentary buttons,
// Down or Up by the setting for two-state and radio buttons (radio buttons
// by Tag: the button with Tag 15 + n shows effect n), the selected effect's
// illustration, the Indep pictures for the 3D coupling modes.
std::vector<ChosenPicture> ChoosePictureEntries(const SkinDescription& skin, const ShownSettings& settings);

// True for the picture controls that page switching shows and hides:
// every skinned picture of the main window but the 3D page's.
bool FollowsPageSwitching(const SkinnedWindow& window, const Control& image);

// Puts every chosen entry on its control (see ApplyPictureEntry), with the
// level bar's stored entry forced to width 0 so the meter starts empty,
// and the 3D coupling-mode pictures showing their present modes (Dep and
// Inv from the skin's "3D" sub-folder). Then, when RegionCut of the
// program configuration is a non-zero number, the window takes the
// current skin's outline ("MainForm_Frame.rgn").
Outcome ApplySkin(SkinnedWindow& window, const ShownSettings& settings);

// The rectangles of a region file: the Windows RGNDATA layout (32-byte
// header of size 32, type 1, count n, then n rectangles of four 32-bit
// little-endian values). Empty rectangles are dropped. Data that is short,
// of another layout, names more rectangles than it holds, or holds no
// rectangle with an area is rejected (nullopt).
std::optional<std::vector<RegionRect>> ParseRegionData(std::string_view bytes);

// Shapes the window from the region file at path: the outline goes to the
// host (none when the data is rejected: the window stays rectangular) and
// the client area takes the background picture's natural size. A file
// that cannot be opened is the file error.
Outcome ApplyWindowRegion(SkinnedWindow& window, const std::u16string& path);

// The current skin's region file.
std::u16string RegionFilePath(const SkinnedWindow& window);

}  // namespace aurivo
