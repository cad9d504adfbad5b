/*
 * Builds the skin's paths and loads its pictures through a cache shared by the window's controls.
 * LoadPictureInto first checks that the cache belongs to the current skin folder, then serves the
 * picture from it or decodes the file, charges its pixels to the budget and looks for a
 * double-density sibling. The control is touched only after the 1x picture has been accepted.
 */
#include "skin/SkinnedWindow.h"

#include <string>

#include "base/FilePath.h"
#include "base/WideText.h"
#include "settings/AppConfig.h"

namespace aurivo {

std::u16string SkinnedWindow::CurrentSkinFolder() const {
  return programFolder + SkinFolderName + u"\\" + currentSkin + u"\\";
}

std::u16string SkinnedWindow::ProgramConfig() const { return ProgramConfigPath(programFolder); }

namespace {

std::u16string PictureFileName(const std::u16string& path) {
  const std::size_t separator = FindLastSeparator(path);
  return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

// File names match without regard to case, as on Windows.
std::u16string CacheKey(const std::u16string& path) {
  // Only A to Z are folded, and both slash forms become one, so "Skin/BG.bmp" and "skin\bg.bmp"
  // share an entry.
  std::u16string key = path;
  for (char16_t& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c == u'/') c = u'\\';
  }
  return key;
}

// "folder\name@2x.ext" for "folder\name.ext".
std::u16string DoubleDensityPath(const std::u16string& path) {
  const std::size_t separator = FindLastSeparator(path);
  const std::size_t dot = path.rfind(u'.');
  // A dot before the last separator belongs to a folder: "v1.2\back" becomes "v1.2\back@2x"
  // instead of being split inside the folder name.
  if (dot == std::u16string::npos || (separator != std::u16string::npos && dot < separator)) return path + u"@2x";
  return path.substr(0, dot) + u"@2x" + path.substr(dot);
}

// The double-density sibling of a picture just loaded, or none: missing,
// unreadable, not exactly twice the size, or past the budget, the 1x
// picture serves alone; not read at all for a host that draws only at
// 100 %.
std::shared_ptr<const Picture> LoadDoubleDensity(SkinnedWindow& window, const std::u16string& path,
                                                 const Picture& single) {
  SkinPictures& cache = window.skinPictures;
  if (!window.host.UsesDoubleDensityPictures()) return nullptr;
  auto picture = std::make_shared<Picture>();
  if (window.pictures.Load(DoubleDensityPath(path), *picture) != kPictureOk) return nullptr;
  // Widened before doubling, so that large sizes cannot overflow a narrower type. A 100 by 50
  // picture accepts only a 200 by 100 sibling.
  if (std::int64_t{picture->width} != 2 * std::int64_t{single.width} ||
      std::int64_t{picture->height} != 2 * std::int64_t{single.height}) {
    return nullptr;
  }
  const std::int64_t pixels = std::int64_t{picture->width} * picture->height;
  if (cache.pixels + pixels > cache.budget) return nullptr;
  cache.pixels += pixels;
  return picture;
}

}  // namespace

Outcome LoadPictureInto(SkinnedWindow& window, const std::u16string& path, Control& image) {
  SkinPictures& cache = window.skinPictures;
  const std::u16string folder = window.CurrentSkinFolder();
  if (cache.folder != folder) {
    // Another skin: its pictures start a new budget. Controls keep the
    // pictures they show until they are given others.
    cache.byPath.clear();
    cache.pixels = 0;
    cache.folder = folder;
  }
  const std::u16string key = CacheKey(path);
  // A hit costs no budget, as the pixels were counted when the file was decoded.
  if (auto found = cache.byPath.find(key); found != cache.byPath.end()) {
    SetPicture(image, found->second.picture, found->second.picture2x);
    image.pictureFile = PictureFileName(path);
    return {};
  }

  auto picture = std::make_shared<Picture>();
  const std::uint32_t result = window.pictures.Load(path, *picture);
  if (result != kPictureOk) {
    std::u16string reason;
    switch (result) {
      case kPictureUnknownExtension: reason = u"unknown picture file extension"; break;
      case kPictureCannotOpen: reason = u"cannot open the file"; break;
      case kPictureTooLarge: reason = u"the picture is too large"; break;
      default: reason = u"not a valid picture"; break;
    }
    return PlatformError{ErrorKind::kPictureLoad, u"Cannot load the picture " + path + u": " + reason};
  }
  const std::int64_t pixels = std::int64_t{picture->width} * picture->height;
  // Refused before anything is stored, so the count stays unchanged and a later call for the same
  // file decodes it again.
  if (cache.pixels + pixels > cache.budget) {
    return PlatformError{ErrorKind::kPictureLoad, u"Cannot load the picture " + path +
                                                      u": the skin's pictures together are too large (more than " +
                                                      WidenAscii(std::to_string(cache.budget)) + u" pixels)"};
  }
  // Charged before the sibling is tried, which therefore gets only what is left: 100 by 50 adds
  // 5000 here and its sibling needs 20000 more.
  cache.pixels += pixels;
  std::shared_ptr<const Picture> picture2x = LoadDoubleDensity(window, path, *picture);
  // The cache takes its copies before the pointers are moved from; the other order could store
  // empty ones.
  cache.byPath.emplace(key, SkinPicture{picture, picture2x});
  SetPicture(image, std::move(picture), std::move(picture2x));
  image.pictureFile = PictureFileName(path);
  return {};
}

}  // namespace aurivo
