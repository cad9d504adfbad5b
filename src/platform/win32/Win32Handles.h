// Owners of the Windows handles the backends open.
#pragma once

#include <windows.h>
#include <setupapi.h>

#include <memory>
#include <type_traits>

namespace aurivo::win32 {

// A kernel object handle (file, device), closed on destruction.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  // CreateFileW fails with INVALID_HANDLE_VALUE, other kernel calls with null; both count as no
  // handle and are not closed.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A SetupAPI device-information set, destroyed on destruction.
class DeviceInfoSet {
 public:
  explicit DeviceInfoSet(HDEVINFO set) : set_(set) {}
  ~DeviceInfoSet() {
    if (valid()) SetupDiDestroyDeviceInfoList(set_);
  }
  // A copy would destroy the same set twice; deleting the copy operations also rules out moving.
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
  bool valid() const { return set_ != INVALID_HANDLE_VALUE; }
  HDEVINFO get() const { return set_; }

 private:
  HDEVINFO set_;
};

// Owners of the GDI and USER handles the window host makes.
struct GdiObjectDeleter {
  // Taking void* lets one deleter serve brushes, fonts and bitmaps. An object must no longer be
  // selected into a device context when this runs, or DeleteObject fails.
  void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
// unique_ptr wants the pointed-to type, so the pointer is stripped from the handle type and get()
// gives the handle type back.
template <typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

struct MemoryDcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

struct WindowDeleter {
  // DestroyWindow works only on the thread that created the window, so the owner must be destroyed
  // there.
  void operator()(HWND window) const { DestroyWindow(window); }
};
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

struct DeviceNotificationDeleter {
  // HDEVNOTIFY is itself a plain void pointer, which is why the owner below is a unique_ptr to
  // void.
  void operator()(void* notification) const { UnregisterDeviceNotification(static_cast<HDEVNOTIFY>(notification)); }
};
using DeviceNotificationHandle = std::unique_ptr<void, DeviceNotificationDeleter>;

}  // namespace aurivo::win32
