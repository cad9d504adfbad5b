#include "platform/win32/Win32ProfileStore.h"

#include <windows.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/FilePath.h"
#include "base/RegularFile.h"
#include "platform/win32/WideApi.h"

namespace aurivo {

using win32::FromWide;
using win32::Wide;

namespace {

// Something other than a regular file at path (a folder; under Wine a FIFO
// of the Unix side, which would make the profile functions wait for a
// writer for ever): the profile functions are not let near it.
bool IsOtherThanAFile(const std::u16string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(ToFsPath(path), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

// A read-only file is never written, whatever rights the process has
// (an administrator, or root under Wine, could write it anyway).
bool IsReadOnly(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Held files larger than this are read key by key as usual.
constexpr std::uintmax_t kMaxHeldFileBytes = 4u << 20;

// Text whose reading the shared INI model gives exactly as the profile
// functions do: UTF-16 little-endian with its mark, or bytes 1..127 only
// (the same characters in every code page). A NUL stops the profile
// functions' reading of a line, so text holding one is left to them.
bool HasKnownEncoding(const std::string& bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    if (bytes.size() % 2 != 0) return false;
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
      if (bytes[i] == '\0' && bytes[i + 1] == '\0') return false;
    }
    return true;
  }
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value == 0 || value >= 0x80) return false;
  }
  return true;
}

}  // namespace

void Win32ProfileStore::HoldFile(const std::u16string& file) {
  held_.emplace();
  held_->path = file;
}

void Win32ProfileStore::ReleaseFile() { held_.reset(); }

void Win32ProfileStore::ReadHeldFile(HeldFile& held) {
  held.read = true;
  held.usable = false;
  held.document = {};
  // The profile functions look for a bare file name in the system folder.
  if (!ToFsPath(held.path).is_absolute()) return;
  std::string bytes;
  switch (ReadRegularFile(held.path, kMaxHeldFileBytes, bytes)) {
    case FileRead::kMissing: held.usable = true; return;  // every key reads as its default
    case FileRead::kRead:
      if (!HasKnownEncoding(bytes)) return;
      held.document = ini_text::Decode(bytes);
      held.usable = true;
      return;
    default: return;
  }
}

std::u16string Win32ProfileStore::ReadString(const std::u16string& file, const std::u16string& section,
                                             const std::u16string& key, const std::u16string& defaultText,
                                             std::size_t capacity) {
  if (capacity == 0) return {};
  if (held_ && held_->path == file) {
    if (!held_->read) ReadHeldFile(*held_);
    if (held_->usable) {
      if (std::optional<std::u16string> found = ini_text::Find(held_->document, section, key)) {
        if (found->size() > capacity - 1) found->resize(capacity - 1);
        return *found;
      }
      if (defaultText.empty()) return {};
    }
  }
  if (IsOtherThanAFile(file)) return defaultText.substr(0, capacity - 1);
  std::vector<wchar_t> buffer(capacity, L'\0');
  const DWORD length = GetPrivateProfileStringW(Wide(section), Wide(key), Wide(defaultText), buffer.data(),
                                                static_cast<DWORD>(capacity), Wide(file));
  return FromWide(buffer.data(), length);
}

bool Win32ProfileStore::WriteString(const std::u16string& file, const std::u16string& section,
                                    const std::u16string& key, const std::u16string& value) {
  // The reads after a write see it.
  if (held_) held_->read = false;
  if (IsOtherThanAFile(file) || IsReadOnly(file)) return false;
  return WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(file)) != FALSE;
}

bool Win32ProfileStore::WriteStrings(const std::u16string& file, std::span<const ProfileEntry> entries) {
  if (held_) held_->read = false;
  if (IsOtherThanAFile(file) || IsReadOnly(file)) return false;
  const std::u16string copy = file + u".saving";
  // A copy an interrupted save left behind goes first.
  SetFileAttributesW(Wide(copy), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(Wide(copy));
  // The copy starts as the file (every other section and key kept); a
  // read-only file gives a read-only copy, which refuses the writes below.
  if (GetFileAttributesW(Wide(file)) != INVALID_FILE_ATTRIBUTES && !CopyFileW(Wide(file), Wide(copy), FALSE)) {
    return false;
  }
  bool written = true;
  for (const ProfileEntry& entry : entries) {
    if (WritePrivateProfileStringW(Wide(entry.section), Wide(entry.key), Wide(entry.value), Wide(copy)) == FALSE) {
      written = false;
      break;
    }
  }
  // Hands any values the system still holds for the copy to the disk.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(copy));
  if (written && MoveFileExW(Wide(copy), Wide(file), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
    return true;
  }
  SetFileAttributesW(Wide(copy), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(Wide(copy));
  return false;
}

}  // namespace aurivo
