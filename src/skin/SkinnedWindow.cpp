#include "skin/SkinnedWindow.h"

#include "base/FilePath.h"
#include "settings/AppConfig.h"

namespace aurivo {

std::u16string SkinnedWindow::CurrentSkinFolder() const {
  return programFolder + SkinFolderName + u"\\" + currentSkin + u"\\";
}

std::u16string SkinnedWindow::ProgramConfig() const { return ProgramConfigPath(programFolder); }

Outcome LoadPictureInto(SkinnedWindow& window, const std::u16string& path, Control& image) {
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
  SetPicture(image, std::move(picture));
  const std::size_t separator = FindLastSeparator(path);
  image.pictureFile = separator == std::u16string::npos ? path : path.substr(separator + 1);
  return {};
}

}  // namespace aurivo
