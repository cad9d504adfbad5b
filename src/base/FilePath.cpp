#include "base/FilePath.h"

#include <string>
#include <type_traits>

#include "base/WideText.h"

namespace aurivo {

namespace {

// Windows keeps paths in UTF-16, POSIX systems in bytes (UTF-8 here).
constexpr bool kWideNativePaths = std::filesystem::path::preferred_separator == '\\';

// A template, so that only the branch of the system's own string type is
// compiled.
template <typename Native>
std::u16string FromNativePath(const Native& native) {
  if constexpr (std::is_same_v<typename Native::value_type, char>) {
    return FromUtf8KeepingBytes(native);
  } else {
    return std::u16string(native.begin(), native.end());
  }
}

}  // namespace

std::size_t FindLastSeparator(std::u16string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i - 1;
  }
  return std::u16string_view::npos;
}

// The conversions are done here rather than by std::filesystem, which
// throws on text that is not well formed: a lone surrogate in a name a file
// gave (a skin's picture name), or a POSIX file name that is not UTF-8.
std::filesystem::path ToFsPath(std::u16string_view path) {
  if constexpr (kWideNativePaths) {
    // The system's own UTF-16, taken as it is.
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
  }
  // UTF-8, backslashes as slashes. A lone surrogate U+DC80..U+DCFF is a
  // byte FromFsPath kept (FromUtf8KeepingBytes) and becomes that byte
  // again; any other lone surrogate becomes U+FFFD.
  std::string narrow;
  narrow.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
      narrow += ToUtf8(path.substr(i, 2));
      ++i;
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      narrow.push_back(static_cast<char>(unit - 0xDC00));
    } else {
      narrow += ToUtf8(std::u16string_view(unit == u'\\' ? u"/" : &path[i], 1));
    }
  }
  return std::filesystem::path(std::move(narrow));
}

std::u16string FromFsPath(const std::filesystem::path& path) { return FromNativePath(path.native()); }

}  // namespace aurivo
