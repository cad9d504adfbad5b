/*
 * Turns a bitmap or PNG file into tightly packed RGBA rows with GDI+. The extension, file type and
 * signature are tested before GDI+ sees the file, and the pixel limit before its pixels are
 * copied. The result is built in a local picture and moved to the caller at the end, so a failed
 * load leaves the caller's picture alone. The object keeps GDI+ running, so it must outlive its
 * calls to Load.
 */
#include "platform/win32/GdiplusPictures.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <fstream>
#include <memory>

#include "base/FilePath.h"
#include "platform/win32/WideApi.h"

namespace aurivo {

namespace {

struct ImageDeleter {
  void operator()(Gdiplus::GpImage* image) const { Gdiplus::DllExports::GdipDisposeImage(image); }
};
using ImageHandle = std::unique_ptr<Gdiplus::GpImage, ImageDeleter>;

// The first bytes of the file, for the signature test; false when it
// cannot be opened.
bool ReadFileStart(const std::u16string& path, std::string& bytes) {
  std::ifstream in(ToFsPath(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(8, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A shorter file keeps its true length: 3 bytes read give a string of 3, not 8 padded with
  // zeros.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

}  // namespace

GdiplusPictures::GdiplusPictures() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // A failed start is only noted here; Load then answers kPictureInvalid, and the destructor skips
  // the shutdown.
  started_ = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  token_ = token;
}

GdiplusPictures::~GdiplusPictures() {
  if (started_) Gdiplus::GdiplusShutdown(token_);
}

std::uint32_t GdiplusPictures::Load(const std::u16string& path, Picture& picture) {
  const PictureFormat format = PictureFormatOf(path);
  if (format == PictureFormat::kUnknown) return kPictureUnknownExtension;
  std::error_code error;
  // With the error argument a file system failure comes back as false instead of an exception.
  // Directories are turned away here too.
  if (!std::filesystem::is_regular_file(ToFsPath(path), error)) return kPictureCannotOpen;
  std::string start;
  if (!ReadFileStart(path, start)) return kPictureCannotOpen;
  if (!HasPictureSignature(format, start)) return kPictureInvalid;
  if (!started_) return kPictureInvalid;

  Gdiplus::GpBitmap* raw = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromFile(win32::Wide(path), &raw) != Gdiplus::Ok || raw == nullptr) {
    return kPictureInvalid;
  }
  // From here image owns the bitmap and frees it on every return; raw stays in use only as the
  // bitmap-typed pointer for locking.
  ImageHandle image(raw);
  UINT width = 0;
  UINT height = 0;
  if (Gdiplus::DllExports::GdipGetImageWidth(image.get(), &width) != Gdiplus::Ok ||
      Gdiplus::DllExports::GdipGetImageHeight(image.get(), &height) != Gdiplus::Ok || width == 0 || height == 0) {
    return kPictureInvalid;
  }
  // Widened to 64 bits first, as the product of two large sides can overflow 32.
  if (static_cast<std::int64_t>(width) * height > kMaxPicturePixels) return kPictureTooLarge;

  // 32 bits per pixel, alpha not premultiplied: bytes blue, green, red,
  // alpha in memory.
  const Gdiplus::Rect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  if (Gdiplus::DllExports::GdipBitmapLockBits(raw, &rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
      Gdiplus::Ok) {
    return kPictureInvalid;
  }
  Picture decoded;
  decoded.width = static_cast<int>(width);
  decoded.height = static_cast<int>(height);
  decoded.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  const auto* base = static_cast<const std::uint8_t*>(data.Scan0);
  for (UINT y = 0; y < height; ++y) {
    // Stride is the signed distance between source rows and may be negative or wider than the
    // pixels, so the offset is computed signed. The output rows have no gaps.
    const std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * data.Stride;
    std::uint8_t* out = decoded.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (UINT x = 0; x < width; ++x) {
      // Red and blue change places: 10, 20, 30, 255 in memory becomes 30, 20, 10, 255.
      out[4 * x + 0] = row[4 * x + 2];
      out[4 * x + 1] = row[4 * x + 1];
      out[4 * x + 2] = row[4 * x + 0];
      out[4 * x + 3] = row[4 * x + 3];
    }
  }
  Gdiplus::DllExports::GdipBitmapUnlockBits(raw, &data);
  picture = std::move(decoded);
  return kPictureOk;
}

}  // namespace aurivo
