// The HID report-descriptor parser on arbitrary descriptors, as a device
// (or anything behind a hidraw node) may hand them over. Besides running
// clean, a result must not change when an End Collection item (a main
// item that declares no report) follows the descriptor.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/linux/ReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> descriptor(data, size);
  const std::optional<aurivo::ReportLengths> lengths = aurivo::ParseReportLengths(descriptor);
  if (!lengths) return 0;
  std::vector<std::uint8_t> closed(descriptor.begin(), descriptor.end());
  closed.push_back(0xC0);
  const std::optional<aurivo::ReportLengths> again = aurivo::ParseReportLengths(closed);
  if (!again || again->output != lengths->output || again->input != lengths->input) std::abort();
  return 0;
}
