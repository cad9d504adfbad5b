// The running Windows' version, asked once for both the window host (the
// version class the program keys its start-up rules and font factors on)
// and the microphone (Core Audio from Vista on, the mixer before).
#pragma once

#include <cstdint>

namespace aurivo {

// The operating system's version record, as the version query answers it.
struct OsVersion {
  bool answered = false;         // false: the query was refused
  std::uint32_t platformId = 0;  // VER_PLATFORM_WIN32_WINDOWS (1) or VER_PLATFORM_WIN32_NT (2)
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
};

// The kernel's own answer first (GetVersionEx answers what the program's
// manifest allows it to know), then GetVersionEx with the extended record,
// then with the plain one.
OsVersion QueryOsVersion();

// The version class: 0 unknown (NT 5.2 included), 1 the 9x family 4.10,
// 2 NT 5.0, 3 the 9x family 4.90, 4 NT 5.1, 6 NT 6 or later.
std::uint8_t ClassifyWindowsVersion(const OsVersion& version);

}  // namespace aurivo
