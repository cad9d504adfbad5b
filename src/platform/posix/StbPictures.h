// Pictures decoded with stb_image (Windows bitmaps and PNG).
#pragma once

#include "platform/api/Pictures.h"

namespace aurivo {

class StbPictures final : public Pictures {
 public:
  std::uint32_t Load(const std::u16string& path, Picture& picture) override;
};

}  // namespace aurivo
