/*
 * Answers questions about folders, files and environment variables through Win32 calls, turning
 * the caller's UTF-16 strings into wide strings on the way in and back on the way out. A failed
 * lookup comes back as an empty string, false or an empty list, so callers test for that. The
 * WOW64 functions are looked up in kernel32 by name at run time, and SystemDirectory first asks
 * IsWow64Process, then keeps redirection off while it reads the path.
 */
#include "platform/win32/Win32Folders.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "base/WideText.h"
#include "platform/win32/WideApi.h"

namespace aurivo {

using win32::FromWide;
using win32::Wide;

namespace {

// Finds a kernel32 function by name; nullptr when this Windows lacks it.
template <typename Function>
Function FindKernelFunction(const char* name) {
  // GetModuleHandleW adds no reference to the module, so there is nothing to release afterwards.
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

// Closes a FindFirstFileW handle.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    // FindFirstFileW reports failure as INVALID_HANDLE_VALUE, not as null, so that is the value
    // that must not be closed.
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Turns file-system redirection off for a 32-bit process on 64-bit Windows
// while alive; does nothing elsewhere or when the system lacks the calls.
class RedirectionOff {
 public:
  explicit RedirectionOff(bool wow64) {
    if (!wow64) return;
    using Disable = BOOL(WINAPI*)(PVOID*);
    if (auto disable = FindKernelFunction<Disable>("Wow64DisableWow64FsRedirection")) {
      // The old value means something only when the call succeeded; otherwise active_ stays false
      // and the destructor reverts nothing. Redirection is a per-thread setting, so the object
      // must die on the thread that made it.
      active_ = disable(&oldValue_) != FALSE;
    }
  }
  ~RedirectionOff() {
    if (!active_) return;
    using Revert = BOOL(WINAPI*)(PVOID);
    if (auto revert = FindKernelFunction<Revert>("Wow64RevertWow64FsRedirection")) revert(oldValue_);
  }
  RedirectionOff(const RedirectionOff&) = delete;
  RedirectionOff& operator=(const RedirectionOff&) = delete;

 private:
  PVOID oldValue_ = nullptr;
  bool active_ = false;
};

}  // namespace

std::u16string Win32Folders::ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A path that does not fit is cut and the buffer size is returned, so a length equal to the
    // size means try again: 260 characters, then 520, then 1040.
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string Win32Folders::EnvironmentVariable(const std::u16string& name) {
  // Without a buffer the call returns the size including the terminator: a 7-character value gives
  // 8 here and 7 from the second call. A variable that is unset and one that is empty both end as
  // an empty string.
  const DWORD needed = GetEnvironmentVariableW(Wide(name), nullptr, 0);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetEnvironmentVariableW(Wide(name), buffer.data(), needed);
  // If the value grew between the two calls, the second returns the larger size it needs, which
  // fails this test.
  return length < needed ? FromWide(buffer.data(), length) : std::u16string();
}

std::u16string Win32Folders::SpecialFolderPath(SpecialFolder folder) {
  wchar_t buffer[MAX_PATH] = {};
  switch (folder) {
    case SpecialFolder::kProgramFiles:
      // This call returns an HRESULT, the two below a BOOL, hence the different tests.
      if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
      break;
    case SpecialFolder::kSystem:
      if (!SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_SYSTEM, TRUE)) return {};
      break;
    case SpecialFolder::kSystemX86:
      if (!SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_SYSTEMX86, TRUE)) return {};
      break;
  }
  std::u16string path = FromWide(buffer);
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  return path;
}

std::u16string Win32Folders::SystemDirectory() {
  RedirectionOff redirection(IsWow64Process());
  wchar_t buffer[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
  // When the buffer is too small the return value is the size needed, so MAX_PATH or more means
  // nothing usable was written.
  return length == 0 || length >= MAX_PATH ? std::u16string() : FromWide(buffer, length);
}

bool Win32Folders::IsWow64Process() {
  using IsWow64 = BOOL(WINAPI*)(HANDLE, PBOOL);
  auto isWow64 = FindKernelFunction<IsWow64>("IsWow64Process");
  BOOL result = FALSE;
  return isWow64 != nullptr && isWow64(GetCurrentProcess(), &result) && result == TRUE;
}

bool Win32Folders::CreateFolder(const std::u16string& path) {
  // SHCreateDirectoryExW creates the missing parents as well.
  const int result = SHCreateDirectoryExW(nullptr, Wide(path), nullptr);
  return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || FolderExists(path);
}

bool Win32Folders::FileExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32Folders::FolderExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::u16string> Win32Folders::SubFolders(const std::u16string& path) {
  std::vector<std::u16string> names;
  std::u16string pattern = path;
  // "C:\Skins" becomes "C:\Skins\*", while a path that already ends in a separator gets only the
  // star.
  if (!pattern.empty() && pattern.back() != u'\\' && pattern.back() != u'/') pattern += u"\\";
  pattern += u"*";
  WIN32_FIND_DATAW data{};
  FindHandle find(FindFirstFileW(Wide(pattern), &data));
  if (find.get() == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled data with the first entry, so the body runs before the next
  // one is fetched.
  do {
    const std::u16string name = FromWide(data.cFileName);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != u"." && name != u"..") {
      names.push_back(name);
    }
  } while (FindNextFileW(find.get(), &data));
  SortIgnoreCase(names);
  return names;
}

}  // namespace aurivo
