/*
 * Drives the codec by packing commands into HID output reports and taking answers from input
 * reports. A register access has two steps, setting the address and then writing the data or
 * fetching a report, so another command sent to the device in between could disturb it. The
 * register, bit and idle functions check the report length before sending, because SendCommand
 * fills fixed positions without a check. They return 0 on success, and otherwise a number telling
 * which step failed.
 */
#include "device/HidChannel.h"

#include <vector>

namespace aurivo {

namespace {

// A fresh, zeroed output report of the device's length carrying one command.
bool SendCommand(HidDevice& device, std::uint16_t length, std::uint8_t commandClass, std::uint8_t operand1,
                 std::uint8_t operand2, std::uint8_t code) {
  // length must be at least 5, since byte 4 is written below. Byte 0, the place of the report ID,
  // stays zero.
  std::vector<std::uint8_t> report(length, 0);
  report[1] = commandClass;
  report[2] = operand1;
  report[3] = operand2;
  report[4] = code;
  return device.SetOutputReport(report);
}

bool SendSetAddress(HidDevice& device, std::uint16_t length, std::uint16_t address) {
  // The low byte goes first: address 0x1234 is sent as operands 0x34 and 0x12.
  return SendCommand(device, length, kCommandClass, static_cast<std::uint8_t>(address & 0xFF),
                     static_cast<std::uint8_t>(address >> 8), kSetAddress);
}

}  // namespace

std::unique_ptr<HidDevice> OpenHidDevice(HidBus& bus, std::uint16_t vendorId, std::uint16_t productId,
                                         std::u16string* openedPath) {
  for (const std::u16string& path : bus.PresentInterfaces()) {
    std::unique_ptr<HidDevice> device = bus.Open(path);
    // An interface that does not open is passed over instead of ending the search. One that opens
    // with other IDs is closed at the end of its turn.
    if (!device) continue;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    if (device->Attributes(vendor, product) && vendor == vendorId && product == productId) {
      // Written only on a match, so a caller that reuses its string has to clear it first, as
      // OpenDevice does.
      if (openedPath != nullptr) *openedPath = path;
      return device;
    }
  }
  return nullptr;
}

std::uint16_t GetOutputReportLength(HidDevice& device) {
  // Starts at 0 so that, if the call leaves it untouched, the callers see a length too short to
  // use.
  std::uint16_t output = 0;
  std::uint16_t input = 0;
  device.ReportLengths(output, input);
  return output;
}

std::uint16_t GetInputReportLength(HidDevice& device) {
  std::uint16_t output = 0;
  std::uint16_t input = 0;
  device.ReportLengths(output, input);
  return input;
}

std::uint32_t WriteCodecRegister(HidDevice& device, std::uint16_t address, std::uint8_t value) {
  const std::uint16_t length = GetOutputReportLength(device);
  if (length < kCommandReportBytes) return 1;
  if (!SendSetAddress(device, length, address)) return 2;
  // When this step fails, the address has already been set on the device; nothing undoes it.
  if (!SendCommand(device, length, kCommandClass, value, 0x01, kWriteData)) return 3;
  return 0;
}

std::uint32_t ReadCodecRegister(HidDevice& device, std::uint16_t address, std::uint8_t& value) {
  const std::uint16_t length = GetOutputReportLength(device);
  if (length < kCommandReportBytes) return 1;
  if (!SendSetAddress(device, length, address)) return 2;
  // The value arrives in byte 2; a shorter report could not carry it.
  const std::uint16_t inputLength = GetInputReportLength(device);
  if (inputLength < 3) return 3;
  std::vector<std::uint8_t> report(inputLength, 0);
  // No separate read command is needed: the report is fetched right after the address is set. The
  // caller's value changes only when this succeeds.
  if (!device.GetInputReport(report)) return 4;
  value = report[2];
  return 0;
}

std::uint32_t WriteControlBits(HidDevice& device, const ControlBits& bits) {
  const std::uint16_t length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (length <= 4) return 2;
  std::uint8_t low = 0;
  // Any non-zero entry counts as a set bit, and entry i goes to bit i: entries 0 and 3 give 0x09.
  for (int i = 0; i < 8; ++i) low = static_cast<std::uint8_t>(low | ((bits[i] != 0 ? 1 : 0) << i));
  // The ninth and tenth entries do not fit in the operand byte, so they ride in the two lowest
  // bits of the command code. kWriteBits must keep those two bits clear.
  const auto code = static_cast<std::uint8_t>(kWriteBits | (bits[8] != 0 ? 0x01 : 0) | (bits[9] != 0 ? 0x02 : 0));
  if (!SendCommand(device, length, kCommandClass, low, 0xFF, code)) return 3;
  return 0;
}

std::uint32_t ReadControlBits(HidDevice& device, ControlBits& bits) {
  const std::uint16_t length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (length <= 4) return 2;
  if (!SendCommand(device, length, kCommandClass, 0x00, 0x00, kReadBits)) return 3;
  const std::uint16_t inputLength = GetInputReportLength(device);
  if (inputLength == 0) return 4;
  if (inputLength <= 4) return 5;
  std::vector<std::uint8_t> report(inputLength, 0);
  if (!device.GetInputReport(report)) return 6;
  // Undoes the packing of WriteControlBits, so 0x09 sets entries 0 and 3. The last two entries
  // come back in byte 3 of the report, not in a command code.
  for (int i = 0; i < 8; ++i) bits[i] = (report[2] >> i) & 1;
  bits[8] = report[3] & 1;
  bits[9] = (report[3] >> 1) & 1;
  return 0;
}

std::uint32_t SendIdleReport(HidDevice& device) {
  const std::uint16_t length = GetOutputReportLength(device);
  if (length < kCommandReportBytes) return 1;
  // The whole report is zero, the class byte included, unlike the other commands, which carry
  // kCommandClass.
  if (!SendCommand(device, length, 0, 0, 0, 0)) return 2;
  return 0;
}

}  // namespace aurivo
