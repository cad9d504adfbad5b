// "Listen to this device" for the device's microphone: the endpoints'
// listen properties in the registry, then a restart of the audio service
// so that it reads them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/api/ListenSwitch.h"

namespace aurivo {

// The 16-byte property value: a VT_BOOL that is true (0xFFFF) or false.
std::array<std::uint8_t, 16> ListenPropertyValue(bool on);

// Writes the value to every capture endpoint whose hardware identity holds
// the vendor and product IDs ("%x") after its first character. Returns the
// number of endpoints written.
unsigned SetListenProperties(ListenSwitch& system, bool on, std::uint16_t vendorId, std::uint16_t productId);

// Stops the audio service when it runs (up to 1000 status queries 100 ms
// apart), then starts it. 0 done, 1 stop refused, 2 not stopped in time,
// 3 start refused.
std::uint32_t RestartAudioService(ListenSwitch& system);

}  // namespace aurivo
