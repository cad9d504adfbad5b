/*
 * Converts wide text to UTF-8, maps paths between drive Z: and their Linux form, and reads INI
 * values.
 */
#include "driver-support/DriverText.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace aurivo::driver {

std::string Utf8(const std::wstring& text) {
  // WideCharToMultiByte fails for a length of 0.
  if (text.empty()) return {};
  // The first call only measures the bytes needed; with an explicit length no closing NUL is
  // counted.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
  return result;
}

std::string DisplayPath(const std::wstring& path) {
  if (path.size() >= 3 && (path[0] == L'Z' || path[0] == L'z') && path[1] == L':' && path[2] == L'\\') {
    // Keeps the backslash after the colon as the leading slash: Z:\a\b becomes /a/b.
    std::wstring unixPath = path.substr(2);
    std::replace(unixPath.begin(), unixPath.end(), L'\\', L'/');
    return Utf8(unixPath);
  }
  return Utf8(path);
}

std::wstring FromUserPath(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return path;
  std::wstring windowsPath = L"Z:" + path;
  std::replace(windowsPath.begin(), windowsPath.end(), L'/', L'\\');
  return windowsPath;
}

std::wstring ProfileValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  // Holds 1023 characters and the NUL; a longer value is cut.
  wchar_t buffer[1024] = {};
  GetPrivateProfileStringW(section, key, L"", buffer, static_cast<DWORD>(std::size(buffer)), file.c_str());
  return buffer;
}

}  // namespace aurivo::driver
