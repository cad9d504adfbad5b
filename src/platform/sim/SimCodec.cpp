/*
 * Plays the device end of the HID, driver and audio-device interfaces on the state of one
 * SimCodec. The bus and the driver port open handles that refer back to the codec, so the codec
 * has to outlive them. A handle for the codec counts the attempt, checks presence and injected
 * faults, and only then lets the codec act on the exchange. Reading a register takes two
 * exchanges: an output report selects the address, then an input report fetches what is there.
 */
#include "platform/sim/SimCodec.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace aurivo::sim {

namespace {

constexpr char16_t kDriverPath[] = u"\\\\.\\Class#AurivoExtension&0A1B&00C2";

// Reads four bytes, lowest first: 00 04 00 00 gives 1024. Each byte is widened before its shift,
// so a top byte of 0x80 or more does not run into the sign bit of an int. The caller makes sure
// that at + 3 is inside the span.
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

void PutU32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The codec's own HID interface, opened.
class CodecHidDevice final : public HidDevice {
 public:
  // Logging here rather than in the bus's Open means that a refused open leaves no line. The
  // destructor takes the handle count back down, which is why a handle cannot be copied.
  explicit CodecHidDevice(SimCodec& codec) : codec_(codec) {
    codec_.Log("hid open");
    codec_.HandleOpened(true);
  }
  ~CodecHidDevice() override {
    codec_.Log("hid close");
    codec_.HandleClosed(true);
  }
  CodecHidDevice(const CodecHidDevice&) = delete;
  CodecHidDevice& operator=(const CodecHidDevice&) = delete;

  bool Attributes(std::uint16_t& vendorId, std::uint16_t& productId) override {
    if (!codec_.plugged()) return false;
    vendorId = kVendorId;
    productId = kProductId;
    return true;
  }

  // An open handle outlives an unplug; from then on both lengths read 0, the value for
  // unavailable.
  void ReportLengths(std::uint16_t& outputLength, std::uint16_t& inputLength) override {
    const bool present = codec_.plugged();
    outputLength = present ? codec_.outputLength() : 0;
    inputLength = present ? codec_.inputLength() : 0;
  }

  bool SetOutputReport(std::span<const std::uint8_t> report) override {
    ++codec_.attempts().outputReports;
    // The order matters: the fault countdown moves only for a report that a plugged codec would
    // otherwise accept. After FailOutputReport(2), a report of the wrong length fails without
    // using up a count, though it is still counted as an attempt.
    if (!codec_.plugged() || report.size() != codec_.outputLength() || codec_.TakeOutputFault()) return false;
    codec_.Log("hid out " + HexBytes(report));
    codec_.ReceiveOutputReport(report);
    return true;
  }

  bool GetInputReport(std::span<std::uint8_t> buffer) override {
    ++codec_.attempts().inputReports;
    if (!codec_.plugged() || buffer.size() != codec_.inputLength() || codec_.TakeInputFault()) return false;
    // Filled before it is logged, so the log shows the delivered bytes. Bytes the codec does not
    // set keep what the caller's buffer held.
    codec_.FillInputReport(buffer);
    codec_.Log("hid in " + HexBytes(buffer));
    return true;
  }

 private:
  SimCodec& codec_;
};

// Any other interface on the bus: it has attributes, but no reports.
class OtherHidDevice final : public HidDevice {
 public:
  explicit OtherHidDevice(const OtherHidInterface& info) : info_(info) {}

  bool Attributes(std::uint16_t& vendorId, std::uint16_t& productId) override {
    if (!info_.attributesReadable) return false;
    vendorId = info_.vendorId;
    productId = info_.productId;
    return true;
  }
  void ReportLengths(std::uint16_t& outputLength, std::uint16_t& inputLength) override {
    outputLength = 0;
    inputLength = 0;
  }
  bool SetOutputReport(std::span<const std::uint8_t>) override { return false; }
  bool GetInputReport(std::span<std::uint8_t>) override { return false; }

 private:
  // A copy, so later changes to the codec's interface lists do not affect an open handle.
  OtherHidInterface info_;
};

class SimHidBus final : public HidBus {
 public:
  explicit SimHidBus(SimCodec& codec) : codec_(codec) {}

  std::vector<std::u16string> PresentInterfaces() override {
    std::vector<std::u16string> paths;
    for (const auto& other : codec_.interfacesBefore) paths.push_back(other.path);
    if (codec_.plugged()) paths.emplace_back(kHidInterfacePath);
    for (const auto& other : codec_.interfacesAfter) paths.push_back(other.path);
    return paths;
  }

  std::unique_ptr<HidDevice> Open(const std::u16string& path) override {
    if (path == kHidInterfacePath) {
      ++codec_.attempts().hidOpens;
      // While the codec is unplugged or locked, the injected open fault does not count down; it
      // waits for an open that could have succeeded.
      if (!codec_.plugged() || codec_.hidLocked() || codec_.TakeHidOpenFault()) return nullptr;
      return std::make_unique<CodecHidDevice>(codec_);
    }
    for (const auto* list : {&codec_.interfacesBefore, &codec_.interfacesAfter}) {
      for (const auto& other : *list) {
        if (other.path == path) return other.opens ? std::make_unique<OtherHidDevice>(other) : nullptr;
      }
    }
    return nullptr;
  }

 private:
  SimCodec& codec_;
};

class SimDriverDevice final : public DriverDevice {
 public:
  explicit SimDriverDevice(SimCodec& codec) : codec_(codec) { codec_.HandleOpened(false); }
  ~SimDriverDevice() override { codec_.HandleClosed(false); }
  SimDriverDevice(const SimDriverDevice&) = delete;
  SimDriverDevice& operator=(const SimDriverDevice&) = delete;

  bool Control(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
               std::uint32_t& bytesReturned) override {
    // Cleared first, so a request that fails reports no bytes.
    bytesReturned = 0;
    ++codec_.attempts().driverRequests;
    // The fault is taken before the request is examined, so even one with an unknown code uses up
    // a count.
    if (!codec_.plugged() || codec_.TakeDriverFault()) return false;
    return codec_.ReceiveDriverRequest(code, input, output, bytesReturned);
  }

 private:
  SimCodec& codec_;
};

class SimDriverPort final : public DriverPort {
 public:
  explicit SimDriverPort(SimCodec& codec) : codec_(codec) {}

  std::unique_ptr<DriverDevice> Open(const std::u16string& path) override {
    if (!codec_.plugged() || path != kDriverPath) {
      codec_.Log("drv open-failed");
      return nullptr;
    }
    return std::make_unique<SimDriverDevice>(codec_);
  }

 private:
  SimCodec& codec_;
};

class SimAudioDevices final : public AudioDevices {
 public:
  explicit SimAudioDevices(SimCodec& codec) : codec_(codec) {}

  std::vector<std::u16string> FirstHardwareIds() override {
    std::vector<std::u16string> ids = codec_.otherAudioDevices;
    if (codec_.plugged()) ids.emplace_back(kHardwareId);
    return ids;
  }

 private:
  SimCodec& codec_;
};

}  // namespace

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(bytes[i]));
    if (i > 0) out.push_back(' ');
    out += hex;
  }
  return out;
}

// Sets the registers but leaves the codec unplugged; nothing can open it until Plug is called.
SimCodec::SimCodec() { PowerOn(); }

void SimCodec::Plug() {
  // Plugging in a codec that is already plugged keeps its registers. The first Plug does reset
  // them, so values set with SetRegister before it are lost.
  if (!plugged_) PowerOn();
  plugged_ = true;
}

void SimCodec::PowerOn() {
  registers_.fill(0);
  address_ = 0;
  controlBits_ = {};
  registers_[0x100] = 0x01;
  // Each band has a low and a high byte: band 3 lands at 0x126 and 0x127, and 0x00, 0x04 reads as
  // 0x0400, or 1024.
  for (std::uint16_t band = 0; band < 4; ++band) {
    registers_[0x120 + 2 * band] = 0x00;
    registers_[0x121 + 2 * band] = 0x04;
  }
  registers_[0x128] = 0x00;
  registers_[0x129] = 0xE4;
  registers_[0x18A] = 0x05;
  registers_[0x18B] = 0xA3;
  registers_[0x18C] = 0xA3;
}

void SimCodec::SetReportLengths(std::uint16_t outputLength, std::uint16_t inputLength) {
  outputLength_ = outputLength;
  inputLength_ = inputLength;
}

void SimCodec::ReceiveOutputReport(std::span<const std::uint8_t> report) {
  if (report.size() < 5 || report[1] != 0x60) return;  // idle, or not a command
  switch (report[4]) {
    case 0x10:
      // 00 60 29 01 10 selects 0x0129. Selecting an address also turns input reports back from the
      // control bits to registers.
      address_ = static_cast<std::uint16_t>(report[2] | (report[3] << 8));
      answerControlBits_ = false;
      break;
    // The address stays where it is, so a following input report reads back the value just
    // written.
    case 0x20: registers_[address_] = report[2]; break;
    case 0x30: answerControlBits_ = true; break;
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x3F:
      // Bits 0 to 7 come from byte 2, bits 8 and 9 from the low two bits of the command itself: 00
      // 60 05 00 3E sets bits 0, 2 and 9 and clears the rest.
      for (int i = 0; i < 8; ++i) controlBits_[i] = (report[2] >> i) & 1;
      controlBits_[8] = report[4] & 1;
      controlBits_[9] = (report[4] >> 1) & 1;
      break;
    default: break;
  }
}

void SimCodec::FillInputReport(std::span<std::uint8_t> report) const {
  if (report.size() > 2) {
    if (answerControlBits_) {
      std::uint8_t low = 0;
      for (int i = 0; i < 8; ++i) low = static_cast<std::uint8_t>(low | (controlBits_[i] << i));
      report[2] = low;
      // Report lengths are configurable, so a three-byte report carries only the first eight bits.
      if (report.size() > 3) report[3] = static_cast<std::uint8_t>(controlBits_[8] | (controlBits_[9] << 1));
    } else {
      report[2] = registers_[address_];
    }
  }
}

bool SimCodec::ReceiveDriverRequest(std::uint32_t code, std::span<const std::uint8_t> input,
                                    std::span<std::uint8_t> output, std::uint32_t& bytesReturned) {
  // Input and output may share one buffer: take what is needed first.
  const std::vector<std::uint8_t> request(input.begin(), input.end());
  char codeText[12];
  std::snprintf(codeText, sizeof codeText, "%08X", static_cast<unsigned>(code));
  switch (code) {
    case kValueExchangeRequest: {
      if (request.size() != 8 || output.size() != 8) return false;
      const std::uint16_t index = static_cast<std::uint16_t>(request[2] | (request[3] << 8));
      Log(std::string("drv ") + codeText + " " + HexBytes(request));
      // Succeeds with bytesReturned still 0, and the stored value is not exchanged.
      if (valueExchangeNoData_) return true;
      // The driver answers with the value it keeps at that index and
      // keeps the one it was given.
      const std::uint32_t given = GetU32(request, 4);
      // The index wraps at 16, so 16 and 0 share a slot. The old value goes out before the new one
      // replaces it.
      PutU32(output, 4, driverValues_[index % driverValues_.size()]);
      driverValues_[index % driverValues_.size()] = given;
      bytesReturned = 8;
      return true;
    }
    case kRoomEffectRequest:
      // The size test comes first so that GetU32 stays inside the request; values 0 to 4 are
      // accepted.
      if (request.size() != 8 || GetU32(request, 4) > 4) return false;
      Log(std::string("drv ") + codeText + " " + HexBytes(request));
      roomEffect_ = GetU32(request, 4);
      bytesReturned = output.size() >= 8 ? 8 : 0;
      return true;
    case kSpeakerLayoutRequest:
      if (request.size() != kSpeakerLayoutBytes || !output.empty()) return false;
      Log(std::string("drv ") + codeText + " " + HexBytes(request));
      virtualEnable_ = GetU32(request, 4);
      for (std::size_t i = 0; i < speakerValues_.size(); ++i) {
        // The four bytes are taken as a float's bit pattern: 00 00 80 3F becomes 1.0. The last of
        // the 16 values occupies bytes 68 to 71.
        speakerValues_[i] = std::bit_cast<float>(GetU32(request, 8 + 4 * i));
      }
      return true;
    case kStateQueryRequest:
      if (request.size() != 8 || output.size() != 8) return false;
      Log(std::string("drv ") + codeText + " " + HexBytes(request));
      PutU32(output, 4, driverState_);
      bytesReturned = 8;
      return true;
    default: return false;
  }
}

std::unique_ptr<HidBus> SimCodec::MakeHidBus() { return std::make_unique<SimHidBus>(*this); }
std::unique_ptr<DriverPort> SimCodec::MakeDriverPort() { return std::make_unique<SimDriverPort>(*this); }
std::unique_ptr<AudioDevices> SimCodec::MakeAudioDevices() { return std::make_unique<SimAudioDevices>(*this); }

}  // namespace aurivo::sim
