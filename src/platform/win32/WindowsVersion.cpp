/*
 * Takes the system's version record from the first source that answers and reduces it to a small
 * class number; when none answers, the default record carries answered = false through to class 0.
 */
#include "platform/win32/WindowsVersion.h"

#include <windows.h>

#include "platform/api/WindowHost.h"

namespace aurivo {

OsVersion QueryOsVersion() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
    // Through the generic function pointer type, which every function
    // pointer may be converted to and back.
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOEXW info{};
    // The size must be set before the call, as it tells Windows which record layout it may fill;
    // the two fallbacks below do the same.
    info.dwOSVersionInfoSize = sizeof(info);
    if (rtlGetVersion != nullptr && rtlGetVersion(&info) == 0) {
      return OsVersion{true, info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion};
    }
  }
  OSVERSIONINFOEXW extended{};
  extended.dwOSVersionInfoSize = sizeof(extended);
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) {
    return OsVersion{true, extended.dwPlatformId, extended.dwMajorVersion, extended.dwMinorVersion};
  }
  OSVERSIONINFOW plain{};
  plain.dwOSVersionInfoSize = sizeof(plain);
  if (GetVersionExW(&plain)) return OsVersion{true, plain.dwPlatformId, plain.dwMajorVersion, plain.dwMinorVersion};
  return OsVersion{};
}

std::uint8_t ClassifyWindowsVersion(const OsVersion& version) {
  if (!version.answered) return 0;
  if (version.platformId == VER_PLATFORM_WIN32_WINDOWS && version.major == 4) {
    if (version.minor == 10) return 1;
    if (version.minor == 90) return 3;
    return 0;
  }
  if (version.platformId == VER_PLATFORM_WIN32_NT) {
    // The minor number plays no part from 6 on: 6.1 and 10.0 both give kSystemVersionCurrent,
    // while 5.2 matches none of these lines and falls to the final 0.
    if (version.major >= 6) return kSystemVersionCurrent;
    if (version.major == 5 && version.minor == 0) return 2;
    if (version.major == 5 && version.minor == 1) return 4;
  }
  return 0;
}

}  // namespace aurivo
