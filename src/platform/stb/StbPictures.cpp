#include "platform/stb/StbPictures.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

#include "base/RegularFile.h"

namespace aurivo {

namespace {

// A bitmap of the largest accepted size with four bytes per pixel, and
// some room for headers; a larger file cannot hold an accepted picture.
constexpr std::uintmax_t kMaxFileBytes = static_cast<std::uintmax_t>(kMaxPicturePixels) * 4 + (1u << 20);

std::uint32_t LittleEndian(std::string_view bytes, std::size_t offset, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)])} << (8 * i);
  }
  return value;
}

// stb_image reads past the end of a short bitmap as zeros; a bitmap whose
// uncompressed pixel rows do not fit in the file is refused instead, as
// the Windows decoder refuses it.
bool BitmapRowsFit(std::string_view bytes) {
  constexpr std::size_t kHeaders = 14 + 20;  // file header, start of the info header
  if (bytes.size() < kHeaders) return false;
  const std::uint32_t compression = LittleEndian(bytes, 30, 4);
  if (compression != 0 && compression != 3) return true;  // compressed: stb decides
  const std::uint64_t offset = LittleEndian(bytes, 10, 4);
  const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
  const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
  const std::uint64_t bits = LittleEndian(bytes, 28, 2);
  if (width <= 0 || height == 0) return false;
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t rows = height < 0 ? 0 - static_cast<std::int64_t>(height) : static_cast<std::uint64_t>(height);
  return offset + rowBytes * rows <= bytes.size();
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

// A PNG's chunks as stb_image needs them to be before it decodes: every
// chunk's data within the file (stb would otherwise grow its buffer to the
// length a chunk claims, up to gigabytes for a file of a few hundred bytes)
// and a first image-data chunk that is not empty (stb would offset a null
// pointer, undefined behaviour). Both were found by fuzzing. A file that
// ends between chunks is left to stb to refuse.
bool PngChunksFit(std::string_view bytes) {
  std::size_t at = 8;  // past the signature
  bool imageDataSeen = false;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t length = BigEndian32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (length > bytes.size() - at - 8) return false;
    if (type == "IDAT") {
      if (!imageDataSeen && length == 0) return false;
      imageDataSeen = true;
    }
    if (type == "IEND") return true;
    at += 8 + std::size_t{length} + 4;  // length and type, data, CRC
  }
  return true;
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::uint32_t StbPictures::Load(const std::u16string& path, Picture& picture) {
  const PictureFormat format = PictureFormatOf(path);
  if (format == PictureFormat::kUnknown) return kPictureUnknownExtension;

  std::string bytes;
  static_assert(kMaxFileBytes <= static_cast<std::uintmax_t>(INT_MAX), "stb takes the length as an int");
  switch (ReadRegularFile(path, kMaxFileBytes, bytes)) {
    case FileRead::kRead: break;
    case FileRead::kTooLarge: return kPictureTooLarge;
    case FileRead::kMissing:
    case FileRead::kNotRegular:
    case FileRead::kFailed: return kPictureCannotOpen;
  }
  return Decode(format, bytes, picture);
}

std::uint32_t StbPictures::Decode(PictureFormat format, std::string_view bytes, Picture& picture) {
  if (bytes.size() > kMaxFileBytes) return kPictureTooLarge;
  if (!HasPictureSignature(format, bytes)) return kPictureInvalid;
  if (format == PictureFormat::kBmp && !BitmapRowsFit(bytes)) return kPictureInvalid;
  if (format == PictureFormat::kPng && !PngChunksFit(bytes)) return kPictureInvalid;

  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0 || width <= 0 || height <= 0) {
    return kPictureInvalid;
  }
  if (static_cast<std::int64_t>(width) * height > kMaxPicturePixels) return kPictureTooLarge;

  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4));
  if (!pixels) return kPictureInvalid;
  const std::size_t byteCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(pixels.get(), pixels.get() + byteCount);
  return kPictureOk;
}

}  // namespace aurivo
