// LoadSkinDescription on arbitrary "SkinSetting.ini" files through the real
// profile store, with the old-layout flag taken from the input's length
// (odd: old layout), since each load reads the file once per key. Every
// entry must keep its widths. The same bytes also go to ParsePictureValue
// as one comma list, so long items reach it too (the profile store cuts
// values at 255 characters): places and sizes stay in their ranges, and
// the old layout may only move the given places of a page section, left by
// 392 and top by 104, held to the coordinate range.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "platform/posix/IniProfileStore.h"
#include "settings/ProfileValues.h"
#include "skin/SkinDescription.h"
#include "ui/ValueRanges.h"

namespace {

using namespace aurivo;

// A place moved by the old layout's offset, held to the coordinate range.
std::int32_t Shifted(std::int32_t value, int by) { return ClampCoordinate(std::int64_t{value} + by); }

bool Within(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

void CheckEntry(const SkinPictureEntry& entry) {
  if (entry.fileName.size() > kSkinFileNameChars) std::abort();
  if (!Within(entry.left, kMinCoordinate, kMaxCoordinate) || !Within(entry.top, kMinCoordinate, kMaxCoordinate) ||
      !Within(entry.width, kMinExtent, kMaxExtent) || !Within(entry.height, kMinExtent, kMaxExtent)) {
    std::abort();
  }
  for (std::uint8_t given : {entry.hasLeft, entry.hasTop, entry.hasWidth, entry.hasHeight}) {
    if (given > 1) std::abort();
  }
}

// old is current moved by the old layout's offsets where the section is a
// page section and the place is given; everything else is equal.
void CheckOldLayout(const SkinPictureEntry& current, const SkinPictureEntry& old, int sectionPage) {
  const bool moved = sectionPage != 0;
  if (old.fileName != current.fileName || old.page != current.page || old.width != current.width ||
      old.height != current.height || old.hasLeft != current.hasLeft || old.hasTop != current.hasTop ||
      old.hasWidth != current.hasWidth || old.hasHeight != current.hasHeight) {
    std::abort();
  }
  if (old.left != (moved && current.hasLeft ? Shifted(current.left, 392) : current.left)) std::abort();
  if (old.top != (moved && current.hasTop ? Shifted(current.top, 104) : current.top)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(data, size, "skin");
  IniProfileStore store;
  SkinDescription skin;
  (void)LoadSkinDescription(store, path, static_cast<int>(size % 2), skin);
  for (const SkinPictureEntry& entry : skin.entries) CheckEntry(entry);
  const SkinGeometry& g = skin.geometry;
  for (std::int32_t place : {g.EqTrackTop, g.MicTrackTop, g.VirtualCenterX, g.VirtualCenterY}) {
    if (!Within(place, kMinCoordinate, kMaxCoordinate)) std::abort();
  }
  for (std::int32_t extent :
       {g.EqTrackLength, g.EqTrackLength3D, g.MicTrackLength, g.MicProgressLength, g.VirtualRadius}) {
    if (!Within(extent, kMinExtent, kMaxExtent)) std::abort();
  }

  // The whole input as one value, in a page section and in section Main.
  std::u16string text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(data[i]);
  std::array<std::u16string, 6> items;
  const std::size_t count = SplitCommaList(text, items);
  for (int sectionPage : {0, 4}) {
    SkinPictureEntry current;
    SkinPictureEntry old;
    ParsePictureValue(current, items, count, sectionPage, 0);
    ParsePictureValue(old, items, count, sectionPage, 1);
    CheckEntry(current);
    CheckOldLayout(current, old, sectionPage);
  }
  return 0;
}
