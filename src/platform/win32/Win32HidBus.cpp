/*
 * Lists the HID interfaces present on the machine and opens one of them for attribute and report
 * calls. PresentInterfaces yields device paths without opening any device, and Open takes such a
 * path and returns a device that owns its handle until destroyed. Failures show as an empty list,
 * null, false or zero lengths.
 */
#include "platform/win32/Win32HidBus.h"

#include <windows.h>
#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <vector>

#include "platform/win32/WideApi.h"
#include "platform/win32/Win32Handles.h"

namespace aurivo {

using win32::DeviceInfoSet;
using win32::FileHandle;
using win32::FromWide;
using win32::Wide;

namespace {

class Win32HidDevice final : public HidDevice {
 public:
  explicit Win32HidDevice(HANDLE handle) : handle_(handle) {}

  bool Attributes(std::uint16_t& vendorId, std::uint16_t& productId) override {
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    // On failure the caller's two variables are left untouched.
    if (!HidD_GetAttributes(handle_.get(), &attributes)) return false;
    vendorId = attributes.VendorID;
    productId = attributes.ProductID;
    return true;
  }

  void ReportLengths(std::uint16_t& outputLength, std::uint16_t& inputLength) override {
    // Zeroed first, so that both early returns below report lengths of 0.
    outputLength = 0;
    inputLength = 0;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(handle_.get(), &preparsed)) return;
    HIDP_CAPS caps{};
    const NTSTATUS status = HidP_GetCaps(preparsed, &caps);
    // Freed before the status is checked, so the failure path releases it too; caps holds its own
    // values.
    HidD_FreePreparsedData(preparsed);
    if (status != HIDP_STATUS_SUCCESS) return;
    // These byte counts include the leading report ID byte, so a report with 64 bytes of data has
    // a length of 65.
    outputLength = caps.OutputReportByteLength;
    inputLength = caps.InputReportByteLength;
  }

  bool SetOutputReport(std::span<const std::uint8_t> report) override {
    // The call does not change the buffer; its prototype is not const.
    std::vector<std::uint8_t> copy(report.begin(), report.end());
    return HidD_SetOutputReport(handle_.get(), copy.data(), static_cast<ULONG>(copy.size())) != FALSE;
  }

  bool GetInputReport(std::span<std::uint8_t> buffer) override {
    // The first byte of the buffer must hold the wanted report ID on entry.
    return HidD_GetInputReport(handle_.get(), buffer.data(), static_cast<ULONG>(buffer.size())) != FALSE;
  }

 private:
  FileHandle handle_;
};

}  // namespace

std::vector<std::u16string> Win32HidBus::PresentInterfaces() {
  std::vector<std::u16string> paths;
  GUID hidGuid{};
  HidD_GetHidGuid(&hidGuid);
  DeviceInfoSet set(SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  if (!set.valid()) return paths;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof(interfaceData);
    if (!SetupDiEnumDeviceInterfaces(set.get(), nullptr, &hidGuid, index, &interfaceData)) break;
    DWORD size = 0;
    // This call is expected to fail: with no buffer it only stores the size needed, which varies
    // with the path's length.
    SetupDiGetDeviceInterfaceDetailW(set.get(), &interfaceData, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    std::vector<std::uint8_t> storage(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    // cbSize takes the fixed size of the structure, not the size of the allocation; the path runs
    // on past it in storage.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set.get(), &interfaceData, detail, size, nullptr, nullptr)) continue;
    paths.push_back(FromWide(detail->DevicePath));
  }
  return paths;
}

std::unique_ptr<HidDevice> Win32HidBus::Open(const std::u16string& path) {
  // Sharing both ways lets the open succeed while another program holds the device open with
  // compatible sharing.
  HANDLE handle = CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32HidDevice>(handle);
}

}  // namespace aurivo
