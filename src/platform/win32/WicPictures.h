// Pictures decoded with the Windows Imaging Component (Windows bitmaps and
// PNG), converted by it straight into the picture's byte order.
#pragma once

#include <cstdint>

#include "platform/api/Pictures.h"

struct IWICImagingFactory;

namespace aurivo {

class WicPictures final : public Pictures {
 public:
  // Joins COM on this thread and makes the imaging factory, both for the
  // lifetime of the object; without them every load is refused.
  WicPictures();
  ~WicPictures() override;
  WicPictures(const WicPictures&) = delete;
  WicPictures& operator=(const WicPictures&) = delete;

  std::uint32_t Load(const std::u16string& path, Picture& picture) override;

 private:
  bool comJoined_ = false;
  IWICImagingFactory* factory_ = nullptr;
};

}  // namespace aurivo
