/*
 * Switches microphone listening in two halves that share no state beyond the ListenSwitch passed
 * in. SetListenProperties builds one value, then picks endpoints by searching their hardware
 * identity for both IDs as text. RestartAudioService comes afterwards and waits for a full stop
 * before it starts the service again.
 */
#include "sound/Listen.h"

#include <cstdio>

#include "base/WideText.h"

namespace aurivo {

namespace {

// Not padded with zeros: 0x0A1B becomes "a1b", which the case-sensitive search still finds inside
// "0a1b".
std::u16string LowerHex(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
  return WidenAscii(text);
}

// Found at a position after the very start.
bool OccursAfterStart(const std::u16string& text, const std::u16string& part) {
  const std::size_t at = text.find(part);
  return at != std::u16string::npos && at > 0;
}

}  // namespace

std::array<std::uint8_t, 16> ListenPropertyValue(bool on) {
  std::array<std::uint8_t, 16> value{};
  value[0] = 0x0B;  // VT_BOOL
  value[4] = 0x01;
  if (on) {
    value[8] = 0xFF;
    value[9] = 0xFF;
  }
  return value;
}

unsigned SetListenProperties(ListenSwitch& system, bool on, std::uint16_t vendorId, std::uint16_t productId) {
  const std::u16string vendor = LowerHex(vendorId);
  const std::u16string product = LowerHex(productId);
  const auto value = ListenPropertyValue(on);
  unsigned written = 0;
  for (const std::u16string& key : system.CaptureEndpointKeys()) {
    std::u16string identity;
    if (!system.ReadHardwareIdentity(key, identity)) continue;
    if (!OccursAfterStart(identity, vendor) || !OccursAfterStart(identity, product)) continue;
    if (system.WriteListenProperties(key, value)) ++written;
  }
  return written;
}

std::uint32_t RestartAudioService(ListenSwitch& system) {
  std::unique_ptr<AudioService> service = system.OpenAudioService();
  if (!service) return 3;
  std::uint32_t result = 0;
  if (service->Query() == ServiceStatus::kRunning) {
    if (!service->RequestStop()) return 1;
    // Counts as timed out unless a query below sees the stop; the pauses can block the caller for
    // about 100 seconds.
    result = 2;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      if (service->Query() == ServiceStatus::kStopped) {
        result = 0;
        break;
      }
      system.Pause(100);
    }
  }
  // A service that was not running arrives with 0 and is simply started; a timed-out stop keeps
  // its 2.
  if (result == 0 && !service->Start()) result = 3;
  return result;
}

}  // namespace aurivo
