/*
 * Finds a process's top-level window and broadcasts the exit message.
 */
#include "driver-support/DriverWindows.h"

namespace aurivo::driver {

HWND FindProcessWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption, Visibility visibility) {
  HWND window = nullptr;
  // Each search goes on behind the last window found, passing over other processes' windows of the
  // same class.
  while ((window = FindWindowExW(nullptr, window, windowClass, caption)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == pid && (visibility == Visibility::kAny || IsWindowVisible(window))) return window;
  }
  return nullptr;
}

void BroadcastExitMessage() { PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(kExitMessageName), 0, 0); }

}  // namespace aurivo::driver
