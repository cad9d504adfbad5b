#include "platform/win32/Win32ProfileStore.h"

#include <windows.h>

#include <vector>

#include "platform/win32/WideApi.h"

namespace aurivo {

using win32::FromWide;
using win32::Wide;

std::u16string Win32ProfileStore::ReadString(const std::u16string& file, const std::u16string& section,
                                             const std::u16string& key, const std::u16string& defaultText,
                                             std::size_t capacity) {
  if (capacity == 0) return {};
  std::vector<wchar_t> buffer(capacity, L'\0');
  const DWORD length = GetPrivateProfileStringW(Wide(section), Wide(key), Wide(defaultText), buffer.data(),
                                                static_cast<DWORD>(capacity), Wide(file));
  return FromWide(buffer.data(), length);
}

bool Win32ProfileStore::WriteString(const std::u16string& file, const std::u16string& section,
                                    const std::u16string& key, const std::u16string& value) {
  return WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(file)) != FALSE;
}

}  // namespace aurivo
