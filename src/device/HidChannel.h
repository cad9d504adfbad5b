// The HID register channel: the report format of the codec's vendor
// interface and its five commands. It keeps nothing between calls; every
// command sequence opens the device, issues its accesses, ends with the
// idle report and closes the handle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/api/HidBus.h"

namespace aurivo {

// Ten flags, each 0 or 1.
using ControlBits = std::array<std::uint8_t, 10>;

// Report bytes every command fills: report ID and bytes 1 to 4.
inline constexpr std::uint16_t kCommandReportBytes = 5;

// Command codes (byte 4) and the command class (byte 1).
inline constexpr std::uint8_t kCommandClass = 0x60;
inline constexpr std::uint8_t kSetAddress = 0x10;
inline constexpr std::uint8_t kWriteData = 0x20;
inline constexpr std::uint8_t kReadBits = 0x30;
inline constexpr std::uint8_t kWriteBits = 0x3C;

// The first present HID interface that opens and carries both IDs, in
// enumeration order; nullptr when there is none. openedPath, when given,
// receives the interface's path.
std::unique_ptr<HidDevice> OpenHidDevice(HidBus& bus, std::uint16_t vendorId, std::uint16_t productId,
                                         std::u16string* openedPath = nullptr);

// Report lengths from the capabilities; 0 when unavailable.
std::uint16_t GetOutputReportLength(HidDevice& device);
std::uint16_t GetInputReportLength(HidDevice& device);

// set-address, then write-data. 1: no usable output report (none, or
// shorter than 5 bytes); 2: set-address refused; 3: write-data refused.
std::uint32_t WriteCodecRegister(HidDevice& device, std::uint16_t address, std::uint8_t value);

// set-address, then an input report whose byte 2 is the value. 1: no
// usable output report; 2: set-address refused; 3: no usable input report
// (none, or too short to carry the value); 4: input report not delivered.
// value is left unchanged on failure.
std::uint32_t ReadCodecRegister(HidDevice& device, std::uint16_t address, std::uint8_t& value);

// One write-bits report. 1: no output report; 2: output report 4 bytes or
// shorter; 3: report refused.
std::uint32_t WriteControlBits(HidDevice& device, const ControlBits& bits);

// read-bits, then an input report. 1: no output report; 2: output report
// 4 bytes or shorter; 3: report refused; 4: no input report; 5: input
// report 4 bytes or shorter; 6: input report not delivered. bits are left
// unchanged on failure.
std::uint32_t ReadControlBits(HidDevice& device, ControlBits& bits);

// One all-zero report. 1: no usable output report; 2: report refused.
std::uint32_t SendIdleReport(HidDevice& device);

}  // namespace aurivo
