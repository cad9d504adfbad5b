/*
 * Lists the capture endpoints in the registry, reads the text that identifies an endpoint's
 * hardware, writes its two listen values and controls the Windows audio service. Registry calls
 * open a key, use it and close it before returning, so the object keeps nothing between them.
 * OpenAudioService instead hands out an object that owns its handles, through which the caller
 * queries, stops and starts the service. Failures are reported without their error codes.
 */
#include "platform/win32/Win32ListenSwitch.h"

#include <windows.h>

#include "platform/win32/WideApi.h"

namespace aurivo {

using win32::FromWide;
using win32::Wide;

namespace {

constexpr wchar_t kCaptureKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Capture";
constexpr wchar_t kIdentityValue[] = L"{233164c8-1b2c-4c7d-bc68-b671687a2567},1";
constexpr wchar_t kListenValue1[] = L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},1";
constexpr wchar_t kListenValue4[] = L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},4";

// Closes the key when it leaves scope, on early returns too. A failed open leaves a null handle,
// so callers test get() before using it.
class RegistryKey {
 public:
  RegistryKey(HKEY parent, const wchar_t* path, REGSAM access) {
    // KEY_WOW64_64KEY matters to a 32-bit build, whose SOFTWARE paths would otherwise be
    // redirected to the 32-bit view.
    if (RegOpenKeyExW(parent, path, 0, access | KEY_WOW64_64KEY, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ServiceHandle() {
    if (handle_ != nullptr) CloseServiceHandle(handle_);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE get() const { return handle_; }

 private:
  SC_HANDLE handle_;
};

std::wstring PropertiesPath(const std::u16string& endpointKey) {
  return std::wstring(Wide(endpointKey)) + L"\\Properties";
}

class Win32AudioService final : public AudioService {
 public:
  Win32AudioService(SC_HANDLE manager, SC_HANDLE service) : manager_(manager), service_(service) {}

  ServiceStatus Query() override {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service_.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status),
                              &needed)) {
      return ServiceStatus::kUnknown;
    }
    if (status.dwCurrentState == SERVICE_RUNNING) return ServiceStatus::kRunning;
    if (status.dwCurrentState == SERVICE_STOPPED) return ServiceStatus::kStopped;
    // Pending and paused states end up here, so kOther is neither a finished start nor a finished
    // stop.
    return ServiceStatus::kOther;
  }
  bool RequestStop() override {
    SERVICE_STATUS status{};
    // True means the stop was accepted, not that it is complete; Query tells when the service has
    // stopped. Windows refuses the request while dependent services are running.
    return ControlService(service_.get(), SERVICE_CONTROL_STOP, &status) != FALSE;
  }
  bool Start() override { return StartServiceW(service_.get(), 0, nullptr) != FALSE; }

 private:
  // Members are destroyed in reverse order, so the service handle closes before the manager it was
  // opened from.
  ServiceHandle manager_;
  ServiceHandle service_;
};

}  // namespace

std::vector<std::u16string> Win32ListenSwitch::CaptureEndpointKeys() {
  std::vector<std::u16string> keys;
  RegistryKey capture(HKEY_LOCAL_MACHINE, kCaptureKey, KEY_ENUMERATE_SUB_KEYS);
  if (capture.get() == nullptr) return keys;
  for (DWORD index = 0;; ++index) {
    wchar_t name[261] = {};
    // RegEnumKeyExW overwrites length with the length of the name, so it starts again at the full
    // buffer size for each index.
    DWORD length = 261;
    const LONG result = RegEnumKeyExW(capture.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    keys.push_back(FromWide(name, length));
  }
  return keys;
}

bool Win32ListenSwitch::ReadHardwareIdentity(const std::u16string& endpointKey, std::u16string& identity) {
  const std::wstring path = std::wstring(kCaptureKey) + L"\\" + PropertiesPath(endpointKey);
  RegistryKey properties(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ);
  if (properties.get() == nullptr) return false;
  // 260 bytes, as the value is read; a longer value does not fit.
  wchar_t buffer[131] = {};
  DWORD size = 260;
  DWORD type = 0;
  if (RegQueryValueExW(properties.get(), kIdentityValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  // A registry string may lack its final NUL. The 260 bytes fill at most 130 of the 131
  // characters, and wcsnlen stops at a NUL or at the size read.
  identity = FromWide(buffer, wcsnlen(buffer, size / sizeof(wchar_t)));
  return true;
}

bool Win32ListenSwitch::WriteListenProperties(const std::u16string& endpointKey,
                                              const std::array<std::uint8_t, 16>& value) {
  const std::wstring path = std::wstring(kCaptureKey) + L"\\" + PropertiesPath(endpointKey);
  RegistryKey properties(HKEY_LOCAL_MACHINE, path.c_str(), KEY_SET_VALUE);
  if (properties.get() == nullptr) return false;
  // The second value is tried even when this one fails, so a false result can still mean that one
  // was written.
  const bool first = RegSetValueExW(properties.get(), kListenValue1, 0, REG_BINARY, value.data(),
                                    static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
  const bool second = RegSetValueExW(properties.get(), kListenValue4, 0, REG_BINARY, value.data(),
                                     static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
  RegFlushKey(properties.get());
  return first && second;
}

std::unique_ptr<AudioService> Win32ListenSwitch::OpenAudioService() {
  // Full access to the service manager needs administrator rights; without them the result is
  // nullptr.
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (manager == nullptr) return nullptr;
  SC_HANDLE service = OpenServiceW(manager, L"audiosrv", SERVICE_ALL_ACCESS);
  if (service == nullptr) {
    CloseServiceHandle(manager);
    return nullptr;
  }
  return std::make_unique<Win32AudioService>(manager, service);
}

void Win32ListenSwitch::Pause(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace aurivo
