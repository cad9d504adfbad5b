#include "base/FilePath.h"

namespace aurivo {

std::size_t FindLastSeparator(std::u16string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i - 1;
  }
  return std::u16string_view::npos;
}

std::filesystem::path ToFsPath(std::u16string_view path) {
  std::u16string text(path);
  if constexpr (std::filesystem::path::preferred_separator == '/') {
    for (char16_t& c : text) {
      if (c == u'\\') c = u'/';
    }
  }
  return std::filesystem::path(text);
}

std::u16string FromFsPath(const std::filesystem::path& path) { return path.u16string(); }

}  // namespace aurivo
