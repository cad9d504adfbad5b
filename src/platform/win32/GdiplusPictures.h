// Pictures decoded with GDI+ (Windows bitmaps and PNG).
#pragma once

#include <cstdint>

#include "platform/api/Pictures.h"

namespace aurivo {

class GdiplusPictures final : public Pictures {
 public:
  // Starts GDI+ for the lifetime of the object.
  GdiplusPictures();
  ~GdiplusPictures() override;
  GdiplusPictures(const GdiplusPictures&) = delete;
  GdiplusPictures& operator=(const GdiplusPictures&) = delete;

  std::uint32_t Load(const std::u16string& path, Picture& picture) override;

 private:
  std::uintptr_t token_ = 0;
  bool started_ = false;
};

}  // namespace aurivo
