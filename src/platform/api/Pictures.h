// Picture files: Windows bitmaps and PNG, decoded into a picture that no
// window toolkit owns, so the core can keep it and any host can draw it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace aurivo {

// A decoded picture at its natural size: width x height pixels, rows top
// to bottom, four bytes per pixel in the order red, green, blue, alpha
// (alpha not premultiplied; 255 is opaque).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Results name the step that failed.
enum PictureResult : std::uint32_t {
  kPictureOk = 0,
  kPictureUnknownExtension = 1,  // the file name ends in neither ".bmp" nor ".png"
  kPictureCannotOpen = 2,        // the file is missing or cannot be read
  kPictureInvalid = 3,           // the content is not a picture of the format its extension names
  kPictureTooLarge = 4,          // the picture exceeds kMaxPicturePixels
};

// Largest picture accepted, in pixels (width x height), so a hostile file
// cannot make the program reserve gigabytes.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 25;

// The format a file name's extension names.
enum class PictureFormat { kUnknown, kBmp, kPng };

inline PictureFormat PictureFormatOf(std::u16string_view path) {
  if (path.size() < 4) return PictureFormat::kUnknown;
  std::u16string extension(path.substr(path.size() - 4));
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  if (extension == u".bmp") return PictureFormat::kBmp;
  if (extension == u".png") return PictureFormat::kPng;
  return PictureFormat::kUnknown;
}

// True when bytes begin like a file of format ("BM" for a bitmap, the
// eight-byte PNG signature).
inline bool HasPictureSignature(PictureFormat format, std::string_view bytes) {
  switch (format) {
    case PictureFormat::kBmp: return bytes.substr(0, 2) == "BM";
    case PictureFormat::kPng: return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
    case PictureFormat::kUnknown: return false;
  }
  return false;
}

class Pictures {
 public:
  virtual ~Pictures() = default;

  // Loads the file at path; the format follows the extension (".bmp" or
  // ".png", any letter case) and the content must be of that format. On
  // failure picture is left unchanged.
  virtual std::uint32_t Load(const std::u16string& path, Picture& picture) = 0;
};

}  // namespace aurivo
