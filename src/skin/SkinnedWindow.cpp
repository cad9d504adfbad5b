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
  std::u16string key = path;
  for (char16_t& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c == u'/') c = u'\\';
  }
  return key;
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
  if (auto found = cache.byPath.find(key); found != cache.byPath.end()) {
    SetPicture(image, found->second);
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
  if (cache.pixels + pixels > cache.budget) {
    return PlatformError{ErrorKind::kPictureLoad, u"Cannot load the picture " + path +
                                                      u": the skin's pictures together are too large (more than " +
                                                      WidenAscii(std::to_string(cache.budget)) + u" pixels)"};
  }
  cache.pixels += pixels;
  cache.byPath.emplace(key, picture);
  SetPicture(image, std::move(picture));
  image.pictureFile = PictureFileName(path);
  return {};
}

}  // namespace aurivo
