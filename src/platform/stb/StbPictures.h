// Pictures decoded with stb_image (Windows bitmaps and PNG).
#pragma once

#include "platform/api/Pictures.h"

namespace aurivo {

class StbPictures final : public Pictures {
 public:
  // Reads the file only when it is a regular file of a size a picture
  // within the pixel limit can have, then decodes it.
  std::uint32_t Load(const std::u16string& path, Picture& picture) override;
  // Decodes the bytes of a file of format, as Load does once it has read it.
  static std::uint32_t Decode(PictureFormat format, std::string_view bytes, Picture& picture);
};

}  // namespace aurivo
