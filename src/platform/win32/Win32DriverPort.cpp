/*
 * Opens a driver's device by path and sends it control requests through the returned object, which
 * keeps the handle. Requests are synchronous: Control returns once the driver has finished.
 */
#include "platform/win32/Win32DriverPort.h"

#include <windows.h>

#include "platform/win32/WideApi.h"
#include "platform/win32/Win32Handles.h"

namespace aurivo {

namespace {

class Win32DriverDevice final : public DriverDevice {
 public:
  explicit Win32DriverDevice(HANDLE handle) : handle_(handle) {}

  bool Control(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
               std::uint32_t& bytesReturned) override {
    // Without an OVERLAPPED structure, DeviceIoControl requires a place for this count.
    DWORD returned = 0;
    // Buffered requests do not write the input buffer; the prototype is not const.
    const BOOL ok = DeviceIoControl(handle_.get(), code, const_cast<std::uint8_t*>(input.data()),
                                    static_cast<DWORD>(input.size()), output.empty() ? nullptr : output.data(),
                                    static_cast<DWORD>(output.size()), &returned, nullptr);
    // Set on failure as well, so the count alone does not show success.
    bytesReturned = returned;
    return ok != FALSE;
  }

 private:
  win32::FileHandle handle_;
};

}  // namespace

std::unique_ptr<DriverDevice> Win32DriverPort::Open(const std::u16string& path) {
  HANDLE handle = CreateFileW(win32::Wide(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  // CreateFileW reports failure with this value, not null, so a null test would miss it.
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32DriverDevice>(handle);
}

}  // namespace aurivo
