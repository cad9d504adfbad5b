// The program's windows and messages as the Windows test drivers reach
// them from outside: by window class and caption, by owning process, and
// through the exit message every copy listens for.
#pragma once

#include <windows.h>

namespace aurivo::driver {

// The main window's class and caption.
inline constexpr wchar_t kMainWindowClass[] = L"TAudioMainForm";
inline constexpr wchar_t kMainWindowCaption[] = L"AurivoApp";
// The About window's class.
inline constexpr wchar_t kAboutWindowClass[] = L"TAboutForm";
// The registered message that closes every running copy.
inline constexpr wchar_t kExitMessageName[] = L"WM_KestraAPP_EXIT";

enum class Visibility { kAny, kVisibleOnly };

// The first top-level window of the process pid with the class (and the
// caption, when one is given), visible or not as asked; nullptr when
// there is none.
HWND FindProcessWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption = nullptr,
                       Visibility visibility = Visibility::kAny);

// The exit message, broadcast to all top-level windows.
void BroadcastExitMessage();

}  // namespace aurivo::driver
