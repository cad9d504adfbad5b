// The HID class: the present HID interfaces, and one opened interface.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace aurivo {

// One opened HID interface. Destroying it closes the handle.
class HidDevice {
 public:
  virtual ~HidDevice() = default;

  // Vendor and product ID; false when the attributes cannot be read.
  virtual bool Attributes(std::uint16_t& vendorId, std::uint16_t& productId) = 0;
  // Output and input report byte lengths (report ID byte included) from
  // the capabilities; both 0 when the capabilities are unavailable.
  virtual void ReportLengths(std::uint16_t& outputLength, std::uint16_t& inputLength) = 0;
  // Sends one output report (the whole buffer); false when not accepted.
  virtual bool SetOutputReport(std::span<const std::uint8_t> report) = 0;
  // Fills buffer with one input report (byte 0 carries the report ID the
  // caller put there); false when none is delivered.
  virtual bool GetInputReport(std::span<std::uint8_t> buffer) = 0;
};

class HidBus {
 public:
  virtual ~HidBus() = default;

  // Device paths of the present HID interfaces, in enumeration order
  // (interfaces whose path cannot be read are left out).
  virtual std::vector<std::u16string> PresentInterfaces() = 0;
  // Opens an interface for reading and writing, shared for reading and
  // writing, overlapped; nullptr when it does not open.
  virtual std::unique_ptr<HidDevice> Open(const std::u16string& path) = 0;
  // The device path the system's arrival and removal notices give the
  // interface at path (a present one), so that a notice can be told to
  // name this very interface and not another with the same IDs. Where
  // the notices carry the interface path itself, that path.
  virtual std::u16string NoticePath(const std::u16string& path) { return path; }
};

}  // namespace aurivo
