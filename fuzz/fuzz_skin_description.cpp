// LoadSkinDescription on arbitrary "SkinSetting.ini" files through the real
// profile store, with the old-layout flag taken from the input's length
// (odd: old layout), since each load reads the file once per key. Every
// entry must keep its widths. The same bytes also go to ParsePictureValue
// as one comma list, so long items reach it too (the profile store cuts
// values at 255 characters): the old layout may only move the given places
// of a page section, left by 392 and top by 104, saturating.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "FuzzFile.h"
#include "platform/posix/IniProfileStore.h"
#include "settings/ProfileValues.h"
#include "skin/SkinDescription.h"

namespace {

using namespace aurivo;

std::int32_t Shifted(std::int32_t value, int by) {
  const long long moved = static_cast<long long>(value) + by;
  return moved > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(moved);
}

void CheckEntry(const SkinPictureEntry& entry) {
  if (entry.fileName.size() > kSkinFileNameChars) std::abort();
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
