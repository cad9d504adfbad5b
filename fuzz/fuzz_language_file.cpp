// LoadLanguageFile on arbitrary "Language.ini" files through the real
// profile store, with the old-layout flag taken from the input's length
// (odd: old layout), since each load reads the file once per key. Every
// record must keep its widths. The same bytes also go to ParseLabelSpec as
// one comma list, so long fields reach it too (the profile store cuts
// values at 255 characters): places and sizes stay in their ranges, and
// the old layout may only move the given places of a page key, left by
// 392 and top by 104, held to the coordinate range.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/FilePath.h"
#include "lang/Language.h"
#include "platform/posix/IniProfileStore.h"
#include "settings/ProfileValues.h"
#include "ui/ValueRanges.h"

namespace {

using namespace aurivo;

// The loader composes root + folder + "\Language.ini", so the input goes
// to "Language.ini" in this process's scratch language folder "Fuzz";
// returns the root with a trailing backslash, as the program composes it.
std::u16string WriteScratchLanguage(const std::uint8_t* data, std::size_t size) {
  const auto root = std::filesystem::temp_directory_path() / ("aurivo-fuzz-" + std::to_string(::getpid()) + "-lang");
  std::filesystem::create_directories(root / "Fuzz");
  std::ofstream out(root / "Fuzz" / "Language.ini", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return FromFsPath(root) + u"\\";
}

// A place moved by the old layout's offset, held to the coordinate range.
std::int32_t Shifted(std::int32_t value, int by) { return ClampCoordinate(std::int64_t{value} + by); }

bool Within(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

void CheckRecord(const LABEL_TEXT_DEFINE& record) {
  if (record.text.size() > kLabelTextChars || record.fontName.size() > kLabelFontNameChars) std::abort();
  if (!Within(record.left, kMinCoordinate, kMaxCoordinate) || !Within(record.top, kMinCoordinate, kMaxCoordinate) ||
      !Within(record.width, kMinExtent, kMaxExtent) || !Within(record.height, kMinExtent, kMaxExtent) ||
      !Within(record.fontSize, kMinFontPoints, kMaxFontPoints)) {
    std::abort();
  }
  if (record.hasFontName != (record.fontName.empty() ? 0 : 1)) std::abort();
}

// old is current moved by the old layout's offsets where the key's default
// page is not 0 and the place is given; everything else is equal.
void CheckOldLayout(const LABEL_TEXT_DEFINE& current, const LABEL_TEXT_DEFINE& old, int defaultPage) {
  const bool moved = defaultPage != 0;
  if (old.text != current.text || old.colorUp != current.colorUp || old.colorDown != current.colorDown ||
      old.fontName != current.fontName || old.fontSize != current.fontSize || old.width != current.width ||
      old.height != current.height || old.page != current.page || old.hasLeft != current.hasLeft ||
      old.hasTop != current.hasTop) {
    std::abort();
  }
  if (old.left != (moved && current.hasLeft ? Shifted(current.left, 392) : current.left)) std::abort();
  if (old.top != (moved && current.hasTop ? Shifted(current.top, 104) : current.top)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string root = WriteScratchLanguage(data, size);
  IniProfileStore store;
  CLanguage language;
  LoadLanguageFile(store, root, u"Fuzz", static_cast<int>(size % 2), language);
  if (language.global().fontName.size() > kLabelFontNameChars) std::abort();
  if (!Within(language.global().fontSize, kMinFontPoints, kMaxFontPoints)) std::abort();
  for (std::size_t i = 0; i < kLabelKeyCount; ++i) CheckRecord(language[static_cast<LabelKey>(i)]);

  // The whole input as one value, of a key of page 0 and of a page key.
  std::u16string text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(data[i]);
  std::array<std::u16string, 10> fields;
  const std::size_t count = SplitCommaList(text, fields);
  for (int defaultPage : {0, 3}) {
    LABEL_TEXT_DEFINE current;
    LABEL_TEXT_DEFINE old;
    ParseLabelSpec(current, fields, count, defaultPage, 0);
    ParseLabelSpec(old, fields, count, defaultPage, 1);
    CheckRecord(current);
    CheckOldLayout(current, old, defaultPage);
  }
  return 0;
}
