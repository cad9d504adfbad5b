// Picture files through our Pictures backend, with stb_image compiled into
// this target (StbImage.c) so the decoder is instrumented too. The first
// byte picks the name's extension (".png" or ".bmp"), the rest is the file.
// A picture that loads must hold exactly width x height x 4 bytes within
// the pixel limit; one that does not must leave the picture unchanged.
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "platform/stb/StbPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace aurivo;
  if (size == 0) return 0;
  const char* suffix = (data[0] & 1) != 0 ? "picture.png" : "picture.bmp";
  const std::u16string path = fuzz::WriteScratchFile(data + 1, size - 1, suffix);
  StbPictures pictures;
  Picture picture;
  picture.width = -7;
  const std::uint32_t result = pictures.Load(path, picture);
  if (result != kPictureOk) {
    if (picture.width != -7 || !picture.rgba.empty()) std::abort();
    return 0;
  }
  if (picture.width <= 0 || picture.height <= 0) std::abort();
  const std::int64_t pixels = std::int64_t{picture.width} * picture.height;
  if (pixels > kMaxPicturePixels || picture.rgba.size() != static_cast<std::size_t>(pixels) * 4) std::abort();
  return 0;
}
