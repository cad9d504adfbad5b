// Report lengths from a HID report descriptor, counted the way the Windows
// HID capabilities count them, so the HID channel sees the same lengths on
// both systems.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace aurivo {

struct ReportLengths {
  // Bytes of the largest output and input report, plus one for the report
  // ID byte (sent as 0 when the device numbers no reports); 0 when the
  // descriptor declares no report of that kind.
  std::uint16_t output = 0;
  std::uint16_t input = 0;
};

// Walks the descriptor's items, summing Report Size times Report Count of
// every Input and Output item per report ID. Nothing when the descriptor
// is malformed: a truncated item, a report ID of 0, a Pop without a Push,
// pushes nested too deep, or a report too large for a 16-bit length.
std::optional<ReportLengths> ParseReportLengths(std::span<const std::uint8_t> descriptor);

}  // namespace aurivo
