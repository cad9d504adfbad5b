// The simulated codec: a faithful stand-in for the USB device wherever
// none is plugged in (tests, demos, --simulate).
//
// It has the codec's 16-bit register space with its power-on values, one
// current address, ten control bits, the vendor HID interface with its
// report protocol, the kernel driver's device object with its four control
// requests, and the audio device by which the program recognises it. It
// can be plugged and unplugged, told to fail a later report or request,
// and it logs every exchange on the wire:
//
//   hid open / hid close          an interface handle of the codec
//   hid out 00 60 29 01 10        an output report the codec accepted
//   hid in 00 00 e4 00 00         an input report as delivered
//   drv 00223140 00 00 ...        a driver request the driver accepted
//   drv open-failed               the driver's device object did not open
//
// A report or request that fails never reached the device and is not
// logged.
//
// Power-on register values (everything else reads 0x00):
//   0x100 DspControl  0x01  processing (bit 2) off
//   0x120..0x127      0x00, 0x04 pairs: bands 1-4 at code 1024 (flat)
//   0x128 EqBandLow5  0x00
//   0x129 EqControl   0xE4  band 5 high nibble 4, Flag5, Flag6, Bypass set
//   0x18A D3Control   0x05  FBM on, bit 2 set, 3D off
//   0x18B D3Left      0xA3  alpha 10, beta 3
//   0x18C D3Right     0xA3
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/api/AudioDevices.h"
#include "platform/api/DriverPort.h"
#include "platform/api/HidBus.h"

namespace aurivo::sim {

inline constexpr std::uint16_t kVendorId = 0x0A1B;
inline constexpr std::uint16_t kProductId = 0x00C2;
inline constexpr char16_t kHardwareId[] = u"USB\\VID_0A1B&PID_00C2&REV_0100&MI_00";
inline constexpr char16_t kHidInterfacePath[] =
    u"\\\\?\\HID#VID_0A1B&PID_00C2&MI_03#7&2b3c4d5e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
inline constexpr char16_t kAudioInterfacePath[] =
    u"\\\\?\\USB#VID_0A1B&PID_00C2&MI_00#6&1a2b3c4d&0&0000#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global";

// Another HID interface on the bus (another device, or a second interface
// with the codec's IDs that is not the codec).
struct OtherHidInterface {
  std::u16string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  bool opens = true;
  bool attributesReadable = true;
};

class SimCodec {
 public:
  SimCodec();

  // Presence: the HID interface, the audio device and the driver object
  // appear and disappear together. A codec plugged in again has lost its
  // power: it starts from its power-on registers and control bits.
  void Plug();
  void Unplug() { plugged_ = false; }
  bool plugged() const { return plugged_; }
  // A plugged codec whose HID interface refuses to open (as one the user
  // has no access rights to): every open fails until it is allowed again.
  void SetHidLocked(bool locked) { hidLocked_ = locked; }
  bool hidLocked() const { return hidLocked_; }

  // Report lengths the interface's capabilities give (0: unavailable).
  void SetReportLengths(std::uint16_t outputLength, std::uint16_t inputLength);

  // Fault injection: the nth open of the codec's HID interface, output
  // report, input report or driver request from now on fails (n = 1 is the
  // next one).
  void FailHidOpen(unsigned nth) { failHidOpen_ = nth; }
  void FailOutputReport(unsigned nth) { failOutput_ = nth; }
  void FailInputReport(unsigned nth) { failInput_ = nth; }
  void FailDriverRequest(unsigned nth) { failDriver_ = nth; }
  // The length the wire log had when the last injected fault struck: the
  // entry at that index is the first one after it.
  std::size_t faultLogIndex() const { return faultLogIndex_; }
  bool faultTaken() const { return faultTaken_; }

  // How many of each exchange were attempted (failed ones included), and
  // the handles open now.
  struct Attempts {
    unsigned hidOpens = 0;
    unsigned outputReports = 0;
    unsigned inputReports = 0;
    unsigned driverRequests = 0;
  };
  const Attempts& attempts() const { return attempts_; }
  Attempts& attempts() { return attempts_; }
  int openHidHandles() const { return openHidHandles_; }
  int openDriverHandles() const { return openDriverHandles_; }
  void HandleOpened(bool hid) { ++(hid ? openHidHandles_ : openDriverHandles_); }
  void HandleClosed(bool hid) { --(hid ? openHidHandles_ : openDriverHandles_); }
  // The value exchange is answered with no data.
  void SetValueExchangeReturnsNoData(bool noData) { valueExchangeNoData_ = noData; }

  // Other interfaces on the bus, enumerated before (front) or after the codec.
  std::vector<OtherHidInterface> interfacesBefore;
  std::vector<OtherHidInterface> interfacesAfter;
  // Other audio devices' first hardware IDs, enumerated before the codec.
  std::vector<std::u16string> otherAudioDevices;

  // Device state.
  std::uint8_t Register(std::uint16_t address) const { return registers_[address]; }
  void SetRegister(std::uint16_t address, std::uint8_t value) { registers_[address] = value; }
  std::uint16_t currentAddress() const { return address_; }
  const std::array<std::uint8_t, 10>& controlBits() const { return controlBits_; }
  void SetControlBits(const std::array<std::uint8_t, 10>& bits) { controlBits_ = bits; }

  // Driver state.
  std::uint32_t roomEffect() const { return roomEffect_; }
  std::uint32_t virtualEnable() const { return virtualEnable_; }
  const std::array<float, 16>& speakerValues() const { return speakerValues_; }
  std::uint32_t driverState() const { return driverState_; }
  std::uint32_t driverValue(std::uint16_t index) const { return driverValues_[index % driverValues_.size()]; }

  // The wire log, one line per event.
  const std::vector<std::string>& wireLog() const { return log_; }
  void ClearWireLog() { log_.clear(); }

  // The platform services backed by this codec.
  std::unique_ptr<HidBus> MakeHidBus();
  std::unique_ptr<DriverPort> MakeDriverPort();
  std::unique_ptr<AudioDevices> MakeAudioDevices();

  // Called by the simulated services.
  void Log(std::string line) { log_.push_back(std::move(line)); }
  bool TakeHidOpenFault() { return Take(failHidOpen_); }
  bool TakeOutputFault() { return Take(failOutput_); }
  bool TakeInputFault() { return Take(failInput_); }
  bool TakeDriverFault() { return Take(failDriver_); }
  std::uint16_t outputLength() const { return outputLength_; }
  std::uint16_t inputLength() const { return inputLength_; }
  // Applies one output report the codec accepted.
  void ReceiveOutputReport(std::span<const std::uint8_t> report);
  // Fills an input report; false when the codec has nothing to answer.
  void FillInputReport(std::span<std::uint8_t> report) const;
  // Handles one driver request; false when refused.
  bool ReceiveDriverRequest(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                            std::uint32_t& bytesReturned);

 private:
  bool Take(unsigned& countdown) {
    if (countdown == 0 || --countdown != 0) return false;
    faultTaken_ = true;
    faultLogIndex_ = log_.size();
    return true;
  }

  bool plugged_ = false;
  void PowerOn();

  std::array<std::uint8_t, 0x10000> registers_{};
  std::uint16_t address_ = 0;
  std::array<std::uint8_t, 10> controlBits_{};
  // What the next input report carries: a register, or the control bits.
  bool answerControlBits_ = false;
  std::uint16_t outputLength_ = 5;
  std::uint16_t inputLength_ = 5;
  bool hidLocked_ = false;
  unsigned failHidOpen_ = 0;
  unsigned failOutput_ = 0;
  unsigned failInput_ = 0;
  unsigned failDriver_ = 0;
  bool valueExchangeNoData_ = false;
  bool faultTaken_ = false;
  std::size_t faultLogIndex_ = 0;
  Attempts attempts_;
  int openHidHandles_ = 0;
  int openDriverHandles_ = 0;

  std::uint32_t roomEffect_ = 0;
  std::uint32_t virtualEnable_ = 0;
  std::array<float, 16> speakerValues_{};
  std::uint32_t driverState_ = 1;
  std::array<std::uint32_t, 16> driverValues_{};

  std::vector<std::string> log_;
};

// Formats bytes as two lower-case hex digits separated by single spaces.
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace aurivo::sim
